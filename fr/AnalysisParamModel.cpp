// fr/AnalysisParamModel.cpp — baffle size, phase delay and environment data of the analysis
// parameter dialogs.
#include "fr/AnalysisParamModel.h"

#include "core/MeterSettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "dsp/SpeedOfSound.h"
#include "ui/EditChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Turns the dialogs' edit texts into checked numbers and writes accepted numbers to the settings
// records. The read functions parse into locals and assign their outputs only after the last check
// has passed, so a refusal leaves the caller's values as they were. The store functions check
// nothing themselves and derive the baffle size or the speed of sound from the very values they
// store. The displayed and the stored speed both go through EnvironmentSoundSpeed, so they cannot
// follow different formulas.
float EquivalentBaffleSize(int boxForm, float widthCm, float heightCm) {
    // The exponent is the float 0.3333, which the corrections' tables were made with.
    const float exponent = 0.3333f;
    float a = widthCm;
    if (boxForm == kBoxRectangular) {
        if (heightCm > widthCm)
            a = widthCm * std::pow(heightCm / widthCm, exponent);
        else
            a = heightCm * std::pow(widthCm / heightCm, exponent);
    }
    // A rectangular 30 x 50 cm baffle gives 30 * 1.667^0.3333 = 35.57 cm, so 0.3557 m; swapping
    // the sides gives the same. The other forms ignore the height.
    return a / 100.0f;
}

const DiffrEqDialogConfig& KelvoDiffrEqConfig() {
    static const DiffrEqDialogConfig config = {224, 1328, 1235, 1258};
    return config;
}

const DiffrEqDialogConfig& TarviDiffrEqConfig() {
    static const DiffrEqDialogConfig config = {153, 1204, 1266, 1099};
    return config;
}

DiffrEqValues LoadDiffrEqValues(const BoxDiffractionSettings& settings) {
    DiffrEqValues v;
    // A stored form outside the enum goes to the nearest one, for example 7 to kBoxRectangular.
    // Width and height are taken as stored.
    v.BoxForm = std::clamp(settings.BoxForm, 0, 2);
    v.Width = settings.BaffleWidth;
    v.Height = settings.BaffleHeight;
    return v;
}

namespace {
bool ReadFloatEdit(const std::string& text, double low, double high, float* value, std::string* message) {
    double v = 0;
    if (!ReadNumberEdit(text, low, high, &v, message))
        return false;
    *value = static_cast<float>(v);
    return true;
}
}  // namespace

DiffrEqField ReadDiffrEqEdits(const std::string& width, const std::string& height, DiffrEqValues* values,
                              std::string* message) {
    float w = 0, h = 0;
    if (!ReadFloatEdit(width, 1, 1000, &w, message))
        return DiffrEqField::Width;
    // The height is checked whatever the box form, because this function is not told the form.
    if (!ReadFloatEdit(height, 1, 1000, &h, message))
        return DiffrEqField::Height;
    values->Width = w;
    values->Height = h;
    return DiffrEqField::None;
}

float StoreDiffrEqValues(const DiffrEqValues& values, BoxDiffractionSettings* settings) {
    settings->BoxForm = values.BoxForm;
    settings->BaffleWidth = values.Width;
    settings->BaffleHeight = values.Height;
    return EquivalentBaffleSize(values.BoxForm, values.Width, values.Height);
}

float StepPhaseDelay(float delayMs, int spinDelta) {
    // Only the sign of the delta counts, not its size: from 1.00 ms a delta of -5 gives 1.01 and a
    // delta of 5 gives 0.99.
    const float step = spinDelta < 0 ? kPhaseDelaySpinStepMs : -kPhaseDelaySpinStepMs;
    return std::clamp(delayMs + step, -kMaxPhaseDelayMs, kMaxPhaseDelayMs);
}

bool ReadPhaseDelayEdit(const std::string& text, float* delayMs, std::string* message) {
    return ReadFloatEdit(text, -kMaxPhaseDelayMs, kMaxPhaseDelayMs, delayMs, message);
}

double EnvironmentSoundSpeed(double temperatureC, double humidity) { return SpeedOfSound(temperatureC, humidity, 1.0); }

std::string SoundSpeedText(double temperatureC, double humidity) {
    char text[32];
    std::snprintf(text, sizeof text, "%6.2f", EnvironmentSoundSpeed(temperatureC, humidity));
    return text;
}

EnvironmentField ReadEnvironmentEdits(const std::string& temperature, const std::string& humidity,
                                      double* temperatureC, double* humidityPercent, std::string* message) {
    double t = 0, h = 0;
    if (!ReadNumberEdit(temperature, -273, 100, &t, message))
        return EnvironmentField::Temperature;
    if (!ReadNumberEdit(humidity, 0, 100, &h, message))
        return EnvironmentField::Humidity;
    *temperatureC = t;
    *humidityPercent = h;
    return EnvironmentField::None;
}

void StoreEnvironment(double temperatureC, double humidity, EnvironmentSettings* settings) {
    settings->Temperature = temperatureC;
    settings->Humidity = humidity;
    // Recomputed here so that the stored speed belongs to the temperature and humidity stored
    // beside it.
    settings->SoundSpeed = EnvironmentSoundSpeed(temperatureC, humidity);
}

std::string DialogNumberText(double value) {
    char text[64];
    // Six significant digits hide the noise of a float widened to double: 0.01f shows as 0.01 and
    // 30 has no trailing zeros.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}
