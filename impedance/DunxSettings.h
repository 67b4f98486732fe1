// impedance/DunxSettings.h — Dunx's process-wide settings records, their defaults and the
// small value tables its dialogs step through. All access is on the GUI thread.
#pragma once

#include "core/GraphColors.h"

#include <cstdint>
#include <string>

// Kelvo and Tarvi have records of the same names; Dunx's live in their own namespace.
namespace dunx {

struct ImpMeasurementSettings {
    int SteppedSineMode = 0;
    float ReferenceResistor = 100.0f;
    int FFTLength = 32768;
    int NumAverages = 100;
    int AvgType = 0;  // 0 none, 1 linear, 2 exponential
    int ExtraSkip = 1;
    int FrAveraging = 0;
    int RefChannel = 1;  // 0 left, 1 right
    int Spare = 2;
    int SampleRate = 48000;
    int DihterLevel = 16;
    int SwResolution = 24;
    float LowCutOffHz = 20.0f;
    float HighCutOffHz = 20000.0f;
    float IntgTime = 0.2f;
    float TransitTime = 0.1f;
    float IntraDelay = 0.1f;
    int StreamSampleFormat = 2;
};

struct ImpGeneratorSettings {
    float* buffer = nullptr;
    int GeneratorType = 5;  // 1 white, 2 pink, 3 PN white, 4 PN pink, 5 stepped sine, 6 multitone
    int channels = 2;
    int sampleRate = 48000;
    int sampleFormat = 2;
    int bufferCapacity = 262144;
    int sequenceLength = 32768;
    float GenLevel = 0.0f;
    float spare = 3.5f;
    float PinkCutOff = 100.0f;
    int toneCount = 0;
    int toneResolution = 48;
    float toneFrequencies[1000] = {};
    int toneBins[1000] = {};
    float lowFrequency = 10.0f;
    float highFrequency = 20000.0f;
    float sineFrequency = 400.0f;
    float SineGenLevel = -2.0f;
    int spare2 = 1;
};

struct ImpDeviceSettings {
    float LineInFSmVleft = 1000.0f;
    float LineInFSmVright = 1000.0f;
    float LineOutFSmV = 1000.0f;
    float spare1 = 0.0f;
    float LineProbeGainLeftt = 1.0f;
    float LineProbeGainRight = 1.0f;
    float spare2 = 1.0f;
    float spare3 = 5.0f;
    int spare4 = 0, spare5 = 0;
    int DeviceDriverType = 0;  // 0 ALSA devices, n > 0 the n-th sound server
    int WDMInpDeviceNum = 0;
    int WDMOutDeviceNum = 0;
    int AsioDeviceNum = 0;
    std::string AsioDeviceName;  // the chosen server by name; empty: chosen by number alone
    int AsioNumInpCh = 2;
    int AsioNumOutCh = 2;
    int AsioInpOffset = 0;
    int AsioOutOffset = 0;
    int WDMSampleFormat = 2;
    int sampleRate = 48000;
};

struct TspSettings {
    float TspResistor = 4.0f;
    float TspDiameter = 15.0f;
    float TspMass = 10.0f;
    float TspFixedMass = 10.0f;
    float TspVol = 10.0f;
    int InductionModel = 0;
    int EstInduction = 1;
    int TspUseNlsMethod = 1;
    int EstimateRe = 0;
    int TspMountedInIB = 0;
    int TspConstantCmsMethod = 0;
};

struct CableCompSettings {
    double CableR = 0.0;
    double CableL = 0.0;  // henry
    int enabled = 0;
};

struct ZPlotSettings {
    float ZPlotFrHigh = 20000.0f;
    float ZPlotFrLow = 20.0f;
    int autoFit = 0;
    float ZPlotImpMax = 50.0f;
    float ZPlotImpMin = 0.0f;
    int ZPlotViewPhase = 1;
};

struct GraphColors {
    ColorRef plot1, plot2, merge, target, grid, subGrid, tick, cursor, marker, graphBkg;
    ColorRef extra1, extra2, extra3, extra4, extra5;  // follow the system colours, not stored
};

struct ChannelCalibration {
    float* spectrum = nullptr;  // the calibration-spectrum buffer, complex
    float scale = 1.0f;
    int sampleRate = 44100;
    int fftSize = 0;  // 0: not calibrated
};

struct ImpStreamFormat {
    int sampleRate = 44100;
    int channels = 2;
    int sampleFormat = 2;
    int fftSize = 32768;
    float spare1 = 0.0f;
    float inputFullScaleVolts = 1.0f;
    float probeGain = 1.0f;
    float spare2 = 1.0f;
    int spare3 = 0, spare4 = 0, spare5 = 0, spare6 = 1;
};

struct ImageCopyOptions {
    int sizeIndex = 0;
    int aspectCode = 32;  // 3:2; 21 is 2:1
    int addNameAndDate = 0;
    int target = 0;
};

ImpMeasurementSettings* GetImpMeasurementSettings();
ImpMeasurementSettings* GetImpMeasurementDefaults();
void SetImpMeasurementSettings(const ImpMeasurementSettings& settings);
void SetImpMeasurementDefaults(const ImpMeasurementSettings& settings);
ImpGeneratorSettings* GetImpGeneratorSettings();
ImpGeneratorSettings* GetImpGeneratorDefaults();
ImpDeviceSettings* GetImpDeviceSettings();
TspSettings* GetTspSettings();
CableCompSettings* GetCableCompSettings();
bool IsCableCompEnabled();
ZPlotSettings* GetZPlotSettings();
GraphColors* GetGraphColors();
GraphColors* GetBwGraphColors();
GraphColors* GetDefaultGraphColors();
GraphColors* GetDefaultBwGraphColors();
void SetGraphColors(const GraphColors& colors);
void SetBwGraphColors(const GraphColors& colors);
ChannelCalibration* GetChannelCalibration();
void SetChannelCalibration(const ChannelCalibration& calibration);
ImpStreamFormat* GetImpStreamFormat();
ImageCopyOptions* GetImageCopyOptions();

// The single flags; the Get/Set pairs below read and write them.
struct DunxFlags {
    int GridStyle = 0;
    int useThickPen = 1;
    int useThickGrid = 0;
    int IsBWBkgColor = 0;
    int MuteGenSwitchOff = 1;  // fade the generator out before it stops
    int DecimalSeparatorChar = '.';
};
DunxFlags* GetDunxFlags();

int GetGridStyle();
void SetGridStyle(int value);
int GetUseThickPen();
void SetUseThickPen(int value);
int GetUseThickGrid();
void SetUseThickGrid(int value);
int GetIsBwBkgColor();
void SetIsBwBkgColor(int value);
int GetMuteGenSwitchOff();
void SetMuteGenSwitchOff(int value);
int GetDecimalSeparatorChar();
void SetDecimalSeparatorChar(int value);

// Puts every record back to its start-up defaults (the defaults twins included); the
// colour sets take the desktop's button face and text for their system-derived entries.
void InitDunxSettings(ColorRef buttonFace = Rgb(240, 240, 240), ColorRef buttonText = Rgb(0, 0, 0));

// Value tables in the item order of the setup dialog's combo boxes.
int FftSizeToIndex(int size);       // 3 for a size not in the table
int IndexToFftSize(int index);      // 65536 for an index out of range
int SampleRateToIndex(int rate);    // -1 (no item) for a rate not in the table
int IndexToSampleRate(int index);   // 32000 for an index out of range
// Next entry of the frequency-limit table above / below x (the last / first entry when none).
float NextStepFrequencyUp(float x);
float NextStepFrequencyDown(float x);
float NextSweepFrequencyUp(float x);
float NextSweepFrequencyDown(float x);
float MaxAbsValue(const float* values, int count);
struct ImageRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
ImageRect GetImageSizeRect(int sizeIndex, int aspectCode);

}  // namespace dunx
