// audio/CalibrationDlgModel.cpp
#include "audio/CalibrationDlgModel.h"
#include "core/CalibrationRanges.h"

#include "audio/CalibrationFile.h"
#include "platform/UserMessages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

double CalibrationLevelFactor(int index)
{
    switch (index) {
    case 1: return 0.5;
    case 2: return std::pow(10.0, -0.45);
    case 3: return 0.25;
    case 4: return 0.1;
    default: return 1.0 / std::sqrt(2.0);
    }
}

double EstimateFullScaleOutput(double readingMv, bool readingIsPeak, int levelIndex)
{
    const double f = CalibrationLevelFactor(levelIndex);
    return readingIsPeak ? readingMv / f : std::sqrt(2.0) * readingMv / f;
}

CaptureLevels MeasureCapture(const float* samples, int count)
{
    CaptureLevels levels;
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        const float a = std::fabs(samples[i]);
        if (a > levels.Peak) levels.Peak = a;
        sum += samples[i] * samples[i];
    }
    levels.Rms = count > 0 ? std::sqrt(sum / static_cast<float>(count)) : 0.0f;
    return levels;
}

double EstimateFullScaleInput(double knownMv, bool knownIsPeak, double rms)
{
    const double peak = knownIsPeak ? knownMv : knownMv * std::sqrt(2.0);
    return peak / (std::sqrt(2.0) * rms);
}

double EstimateMicSensitivity(double rms, double levelDb, double inputFSmV, double gain)
{
    const double pressure = std::pow(10.0, levelDb / 20.0) * 0.00002;
    return rms * inputFSmV / gain / pressure;
}

std::string MicSensitivityText(double mvPerPa)
{
    // The decimals follow the leading digit of the value as a float holds it (six digits), so
    // that 0.0001f, stored a hair below 0.0001, does not gain a fourth digit.
    char text[64];
    int decimals = 2;
    std::snprintf(text, sizeof text, "%.6g", mvPerPa);
    const double held = std::strtod(text, nullptr);
    if (held > 0 && held < 1)
        decimals = 2 - static_cast<int>(std::floor(std::log10(held)));
    std::snprintf(text, sizeof text, "%.*f", decimals, mvPerPa);
    return text;
}

CalibrationModel::CalibrationModel(const DeviceSettings& d, const CalibrationSettings& c)
{
    RateIndex = c.SampleRate == 44100 ? 0 : 1;
    CalibratorLevel = c.ReferenceLevel;
    MicGain = d.ExtLeftGain;
    EstimatedOutput = CurrentOutput = d.LineOutFSmV;
    EstimatedLeft = CurrentLeft = d.LineInFSmV;
    EstimatedRight = CurrentRight = RightInputFullScaleMv(d.LineInFSmV, d.LRdiffdB);
    EstimatedDiff = CurrentDiff = d.LRdiffdB;
    EstimatedMic = CurrentMic = d.MicSens;
}

void CalibrationModel::EstimateOutput()
{
    EstimatedOutput = static_cast<float>(EstimateFullScaleOutput(VoltmeterMv, ReadingUnits == 1, LevelIndex));
}

bool CalibrationModel::HandleCapture(const float* samples, int count)
{
    const CaptureLevels levels = MeasureCapture(samples, count);
    if (levels.Peak > 0.99f) {
        ShowMessage(kCalibrationClipping, MessageKind::Warning);
        return false;
    }
    const double r = levels.Rms;
    if (r < 0.001 && !AskYesNo(kCalibrationLowLevel)) return false;
    // A silent capture gives no estimate at all: dividing by its zero RMS would store an
    // infinite full scale.
    if (r <= 0) return false;
    if (Mode == kMicEstimate) {
        const double fullScale = MicChannel == 1 ? CurrentRight : CurrentLeft;
        // Every record measured with the microphone stores this sensitivity, and its readers
        // take only what the setting does: one beyond it would be measured and then lost.
        const float estimate = static_cast<float>(EstimateMicSensitivity(r, CalibratorLevel, fullScale, MicGain));
        if (!CalibrationRangeOf(&CalibrationRecord::MicSens).Holds(estimate)) {
            ShowMessage(kCalibrationMicOutOfRange, MessageKind::Warning);
            return false;
        }
        EstimatedMic = estimate;
        return true;
    }
    const float fullScale = static_cast<float>(EstimateFullScaleInput(KnownInputMv, InputUnits == 1, r));
    const float left = InputChannel == 1 ? EstimatedLeft : fullScale;
    const float right = InputChannel == 1 ? fullScale : EstimatedRight;
    const float diff = static_cast<float>(20.0 * std::log10(static_cast<double>(left) / right));
    // OK stores the left full scale and the difference; the devices dialog refuses its own OK
    // when either lies outside its range (a quiet capture of a usual known voltage gives a full
    // scale of 10^6 mV and more). The right full scale that OK derives from them is an input's
    // full scale as well, held to the same range, though the difference alone would let it
    // reach 316 times the left's.
    // The right full scale shown is the one OK stores and every measurement derives from the
    // pair, to the last digit.
    const float derivedRight = RightInputFullScaleMv(left, diff);
    if (!kInputFullScaleRange.Holds(left) || !kInputFullScaleRange.Holds(right) ||
        !kInputFullScaleRange.Holds(derivedRight) || !kChannelDifferenceRange.Holds(diff)) {
        ShowMessage(kCalibrationInputOutOfRange, MessageKind::Warning);
        return false;
    }
    EstimatedLeft = left;
    EstimatedRight = derivedRight;
    EstimatedDiff = diff;
    return true;
}

void CalibrationModel::AcceptOutput()
{
    CurrentOutput = EstimatedOutput;
    // The known input follows the reading, so that a loop-back input estimate can use the
    // same sine at once.
    KnownInputMv = VoltmeterMv;
}

void CalibrationModel::AcceptInput()
{
    CurrentLeft = EstimatedLeft;
    CurrentRight = EstimatedRight;
    CurrentDiff = EstimatedDiff;
}

void CalibrationModel::AcceptMicSensitivity() { CurrentMic = EstimatedMic; }

void CalibrationModel::Store(DeviceSettings* d, CalibrationSettings* c) const
{
    c->ReferenceLevel = CalibratorLevel;
    c->SampleRate = WorkingRate();
    d->LineOutFSmV = CurrentOutput;
    d->LineInFSmV = CurrentLeft;
    d->LRdiffdB = CurrentDiff;
    d->RightLineInFSmV = RightInputFullScaleMv(CurrentLeft, CurrentDiff);
    d->MicSens = CurrentMic;
}
