// audio/CalibrationDlgModel.h — the calibration dialog's values and arithmetic (no wx):
// full-scale output from a voltmeter reading, full-scale inputs and microphone
// sensitivity from a captured 400 Hz sine, and what OK stores.
#pragma once

#include "core/SettingsRecords.h"

#include <string>

inline constexpr int kCalibrationCaptureLength = 524288;
inline constexpr float kCalibrationSineFrequency = 400;

inline constexpr const char* kCalibrationClipping = "Input near clipping\nPlease repeat the measurement!";
inline constexpr const char* kCalibrationLowLevel = "Input level < -60 dBFS\nContinue calibration anyway!";
inline constexpr const char* kCalibrationMicOutOfRange =
    "Estimated microphone sensitivity is out of range (0.0001 to 10000 mV/Pa)!\n"
    "Please check the input full scale, the gain and the calibrator level.";
inline constexpr const char* kCalibrationInputOutOfRange =
    "Estimated input full scale is out of range (1 to 100000 mV, L/R difference -50 to 50 dB)!\n"
    "Please check the known input voltage and the input level.";

// Output level factor of the level list: -3, -6, -9, -12, -20 dB.
double CalibrationLevelFactor(int index);
// Full-scale output (mV peak) from the voltmeter reading taken while the sine plays at
// level `levelIndex`; an rms reading is a peak of √2 times it.
double EstimateFullScaleOutput(double readingMv, bool readingIsPeak, int levelIndex);

// RMS and peak of a capture, the sum of squares accumulated in single precision.
struct CaptureLevels {
    float Peak = 0;
    float Rms = 0;
};
CaptureLevels MeasureCapture(const float* samples, int count);

// Full-scale input (mV peak) of a channel that captured a sine of knownMv at RMS `rms`.
double EstimateFullScaleInput(double knownMv, bool knownIsPeak, double rms);
// Microphone sensitivity in mV/Pa: a capture of RMS `rms` of a calibrator at levelDb SPL,
// through a channel of full scale inputFSmV and a preamplifier of gain `gain`.
double EstimateMicSensitivity(double rms, double levelDb, double inputFSmV, double gain);

// A microphone sensitivity as the dialog shows it: two decimals, and more below 1 mV/Pa so
// that three significant digits remain (0.000998 shows as such, not as "0.00").
std::string MicSensitivityText(double mvPerPa);

class CalibrationModel {
public:
    enum Mode { kInputEstimate = 0, kGenerator = 1, kMicEstimate = 2 };

    // Loads the members from the device settings and the calibration record.
    CalibrationModel(const DeviceSettings& devices, const CalibrationSettings& calibration);

    int WorkingRate() const { return RateIndex == 1 ? 48000 : 44100; }
    double OutputFactor() const { return CalibrationLevelFactor(LevelIndex); }

    // "Estimate Peak Output mV".
    void EstimateOutput();
    // A finished capture of the channel in use: steps from the clipping and level checks
    // to the estimates. Shows the clipping message or asks about a low level through the
    // user messages; false when no estimate was made. A microphone sensitivity, an input
    // full scale or a channel difference outside what the audio devices dialog takes is no
    // estimate either, and says so.
    bool HandleCapture(const float* samples, int count);

    void AcceptOutput();
    void AcceptInput();
    void AcceptMicSensitivity();
    // OK, after the controls passed their checks.
    void Store(DeviceSettings* devices, CalibrationSettings* calibration) const;

    // Members as the controls hold them.
    int RateIndex = 1;
    float CalibratorLevel = 94;
    int InputChannel = 0;
    int InputUnits = 0;      // 0 mV rms, 1 mV peak
    float KnownInputMv = 500;
    int ReadingUnits = 0;    // 0 mV rms, 1 mV peak
    float VoltmeterMv = 1000;
    int LevelIndex = 0;
    int MicChannel = 0;
    float MicGain = 1;
    int Mode = kGenerator;

    float EstimatedOutput = 0, CurrentOutput = 0;
    float EstimatedLeft = 0, CurrentLeft = 0;
    float EstimatedRight = 0, CurrentRight = 0;
    float EstimatedDiff = 0, CurrentDiff = 0;
    float EstimatedMic = 0, CurrentMic = 0;
};
