// fr/AnalysisParamModel.h — what the analysis parameter dialogs read, check and store, in
// numbers and texts: the box diffraction's baffle, the delay for phase estimation and the
// environment data with the speed of sound (no wx).
#pragma once

#include <string>

struct BoxDiffractionSettings;
struct EnvironmentSettings;
struct PirAnalysisSettings;

// ---- "LF Box Diffraction"

enum BoxForm : int { kBoxSpherical = 0, kBoxSquared = 1, kBoxRectangular = 2 };

// The equivalent baffle size in metres: for a rectangular baffle the width scaled by the
// side ratio's 0.3333 power (of the longer over the shorter side, from the shorter one),
// else the width.
float EquivalentBaffleSize(int boxForm, float widthCm, float heightCm);

// Kelvo's dialog 224, or Tarvi's dialog 153 with its own control numbers.
struct DiffrEqDialogConfig {
    int DialogId;
    int FormId;
    int WidthId;
    int HeightId;
};
const DiffrEqDialogConfig& KelvoDiffrEqConfig();
const DiffrEqDialogConfig& TarviDiffrEqConfig();

struct DiffrEqValues {
    int BoxForm = 0;
    float Width = 30;  // cm
    float Height = 50; // cm
};
DiffrEqValues LoadDiffrEqValues(const BoxDiffractionSettings& settings);
// The height edit is used only for a rectangular baffle.
inline bool HeightEnabled(int boxForm) { return boxForm == kBoxRectangular; }

enum class DiffrEqField { None, Width, Height };
// Reads the two edits (floats, 1 .. 1000 cm); the first bad one comes back with its message
// and `values` unchanged.
DiffrEqField ReadDiffrEqEdits(const std::string& width, const std::string& height, DiffrEqValues* values,
                              std::string* message);
// OK: into the settings, and the baffle size in metres for the caller.
float StoreDiffrEqValues(const DiffrEqValues& values, BoxDiffractionSettings* settings);

// ---- "Delay for phase estimation"

inline constexpr float kMaxPhaseDelayMs = 10000;
inline constexpr float kPhaseDelaySpinStepMs = 0.01f;
// One spin click: a negative delta adds a step, any other subtracts one; held within
// +-10000 ms.
float StepPhaseDelay(float delayMs, int spinDelta);
// The edit: a float within +-10000 ms; false with the refusal in `message`.
bool ReadPhaseDelayEdit(const std::string& text, float* delayMs, std::string* message);

// ---- "Environment data"

// The speed of sound shown for a temperature and humidity ("%6.2f" m/s).
double EnvironmentSoundSpeed(double temperatureC, double humidity);
std::string SoundSpeedText(double temperatureC, double humidity);

enum class EnvironmentField { None, Temperature, Humidity };
// Reads the edits: temperature -273 .. 100 C, humidity 0 .. 100 %; the first bad one comes
// back with its message and the values unchanged.
EnvironmentField ReadEnvironmentEdits(const std::string& temperature, const std::string& humidity,
                                      double* temperatureC, double* humidityPercent, std::string* message);
// OK: temperature, humidity and the speed computed from them.
void StoreEnvironment(double temperatureC, double humidity, EnvironmentSettings* settings);

// Numbers as the dialogs show them ("%.6g").
std::string DialogNumberText(double value);
