// steppedsine/TarviSettings.h — Tarvi's process-wide settings records with their defaults,
// the flags every window reads, and the five sample buffers. All access is on the GUI thread.
#pragma once

#include "core/GraphColors.h"

#include <cstdint>
#include <string>

// Kelvo and Dunx have records of the same names; Tarvi's live in their own namespace.
namespace tarvi {

// 33 colour words: 0..5 curves, 6 grid, 7 sub-grid, 8 tick, 9 cursor, 10 marker,
// 11 graph background, 12..15 window colours (not stored), 16 graph text,
// 17..31 the fifteen overlay colours, 32 the individual-overlay-colours flag.
struct TarviColors {
    static constexpr int kCount = 33;
    static constexpr int kCurve = 0, kGrid = 6, kSubGrid = 7, kTick = 8, kCursor = 9, kMarker = 10,
                         kGraphBkg = 11, kWindowBkg = 12, kGraphText = 16, kOverlay = 17,
                         kIndividualOverlays = 32;
    ColorRef word[kCount] = {};
};

struct TarviGraphSettings {
    int plotViewType = 0;
    float FRplotFrHigh = 20000;
    float FRplotFrLow = 20;
    float FRplotDBrange = 50;
    float FRplotDBtop = 20;
    int plotSPLunits = 0;  // 0 dB re 20 uPa/V, 1 dB re 20 uPa/2.83V, 2 dB re 1 Pa/V
    int FRplotviewTHD = 0;
    int FRplotview2nd = 1;
    int FRplotview3rd = 1;
    int FRplotview4th = 0;
    int FRplotview5th = 0;
    int FRplotview6th = 0;
    float impedanceMax = 100;  // second axis, not stored
    float impedanceMin = 0;
};

struct DeviceSettings {
    float MicSens = 5;  // mV/Pa
    int UseMic = 0;
    int micChannel = 0;  // 0 left, 1 right; not stored
    float LineInFSmV = 1000;
    float LineOutFSmV = 1000;
    float LRdiffdB = 0;
    float ExtLeftGain = 1;
    float ExtRightGain = 1;
    float PowerAmpGain = 1;
    int DeviceDriverType = 0;  // 0 ALSA devices, n > 0 the n-th sound server
    int WDMInpDeviceNum = 0;
    int WDMOutDeviceNum = 0;
    int AsioDeviceNum = 0;
    std::string AsioDeviceName;  // the chosen server by name; empty: chosen by number alone
    int AsioNumInpCh = 2;
    int AsioNumOutCh = 2;
    int AsioInpOffset = 0;
    int AsioOutOffset = 0;
    int PcmFormat = 2;  // 2 16-bit, 3 24-bit, 4 32-bit, 5 float
};

struct TarviSettings {
    int ResponseChannel = 0;
    int NumChannels = 2;  // 1 single-channel level, 2 dual-channel frequency response
    int SampleRate = 48000;
    int PCMformat = 2;
    int DitherLevel = 16;
    int TarviResolution = 12;
    float TarviGenLevel = -3;
    float TarviStartFr = 20;
    float TarviStopFr = 20000;
    float TarviIntgTime = 0.2f;
    float TarviTransientTime = 0;
    float TarviIOdelay = 0;
    float TarviIntraPause = 0.2f;
    float testToneFrequency = 1000;  // not stored
    int AutoOvr = 0;                 // not stored
};

struct DistGraphSettings {
    float DistGraphFrHigh = 20000;
    float DistGraphFrLow = 20;
    float DistGraphHiDist = 100;
    float DistGraphLoDist = 0.00001f;
    int show[6] = {0, 1, 1, 0, 0, 0};         // THD, 2nd .. 6th
    int showOverlay[6] = {0, 0, 0, 0, 0, 0};  // the same for the overlays
    int DistGraphThickLines = 0;
    int DistGraphThickGrid = 0;
};

struct DisplacementSettings {
    float DisplacementIntgTime = 0.3f;
    float DisplacementTransitTime = 0.05f;
    float DisplacementIODelay = 0;
    float DisplacementIntraDelay = 0.2f;
    int DisplacementUseVoltageStep = 0;
    int DisplacementNumVoltageSteps = 10;
    float DisplacementVoltageStart = 0.1f;
    float DisplacementVoltageStop = 10;
    float DisplacementTHDbreak = 15;
    int DisplacementDoMeasure = 1;
    float DisplacementLaserDistSensitivity = 30;
    float DisplacementF1 = 50;
    int DisplacementMeasureIMD = 1;
    int DisplacementResponseChannel = 0;
    int DisplacementSamplerate = 48000;
    int DisplacementDitherLevel = 16;
};

struct DisplacementGraphSettings {
    float DisplacementDistTop = 20;
    float DisplacementDisplTop = 10;
    float DisplacementVoltLow = 0.1f;
    float DisplacementVoltHigh = 10;
    int DisplacementNumDecadesYaxis = 3;
    int DisplacementLogXaxis = 0;
    int DisplacementLogYaxis = 0;
    int DisplacementShowD2D3 = 0;
    int DisplacementThickLines = 0;
    int DisplacementThickGrid = 0;
};

struct VStepDistSettings {
    int VStepDistortionMode = 0;
    float VStepDistFo = 1000;
    float VStepDistStart = 0.1f;
    float VStepDistStop = 1;
    int VStepDistNumSteps = 10;
    int VStepDistLogSteps = 1;
    int VStepDistRespCh = 0;
    int VStepDistSampleRate = 48000;
    int ditherLevel = 16;  // not stored, read by no measurement
    float VStepDistIntgTime = 0.3f;
    float VStepDistTransTime = 0.05f;
    float ioDelay = 0;      // not stored
    float pause = 0.2f;     // not stored
};

struct VStepDistGraphSettings {
    float VStepDistGrTop = 20;
    float VStepDistVlow = 0.1f;
    float VStepDistVhigh = 1;
    int VStepDistXmeasured = 1;
    int VStepDistlogX = 1;
    int VStepDistlogY = 1;
    int VStepDistNumDecadesY = 5;
    int VStepDistThickLines = 0;
    int VStepDistThickGrid = 0;
};

struct LinearitySettings {
    float LinearityFo = 1000;
    float LinearityStart = 0.1f;
    float LinearityStop = 1;
    int LinearityNumSteps = 10;
    int LinearityLogSteps = 1;
    int LinearityRespX = 1;
    int LinearityRespY = 0;
    int LinearitySampleRate = 48000;
    int ditherLevel = 16;  // not stored, read by no measurement
    float LinearityIntgTime = 0.3f;
    float LinearityTransTime = 0.05f;
    float ioDelay = 0;     // not stored
    float spare = 0.2f;    // not stored, read by no measurement
    float LinearityPowerReduction = 2;
};

struct LinearityGraphSettings {
    float LinearityDBymax = 20;
    float LinearityDBymin = -80;
    float LinearityDBxmax = 20;
    float LinearityDBxmin = -80;
    int LinearityRelResp = 0;
    int LinearityLogLog = 1;
    int LinearityThickLines = 0;
    int LinearityThickGrid = 0;
};

struct DistLimitSettings {
    float DistLimitDistortionLimit = 5;
    float DistLimitFrStart = 100;
    float DistLimitFrStop = 1000;
    float DistLimitDBStep = 1;
    int DistLimitOctRes = 3;
    int DistLimitInpCh = 0;
    int DistLimitOthetCh = 1;
    int DistLimitSRate = 48000;
    int ditherLevel = 16;      // not stored, read by no measurement
    float integrationTime = 0.2f;  // not stored
    float DistLimitTranTime = 0.1f;
    float ioDelay = 0;         // not stored
    float spare = 0.3f;        // not stored, read by no measurement
    float DistLimitPowerReduction = 10;
    float DistLimitDynRange = 30;
};

struct DLimitViewSettings {
    float DLimitViewFrLow = 20;
    float DLimitViewFrHigh = 5000;
    float DLimitViewSplRange = 100;
    float DLimitViewSplTop = 140;
    float DLimitViewDBVRange = 50;
    float DLimitViewDBVTop = 40;
    int DLimitViewShowExcitation = 1;
    int DLimitViewLogAxis = 0;
    int DLimitVievThickLines = 0;
    int DLimitVievThickGrid = 0;
};

struct CalibrationSettings {
    int sampleRate = 48000;  // 44100 or 48000
};

// The flags with a getter and setter pair; "MuteGenSwitchOff" and "DecimalSeparatorChar"
// live in "Settings", the others in "Options".
struct TarviFlags {
    int useThickPen = 1;
    int useThickGrid = 0;
    int GridStyle = 0;
    int IsBWBkgColor = 0;
    int GraphTickMarks = 0;
    int GraphVertSubGrid = 0;
    int TopMagnSpinMoveGraph = 0;
    int MuteGenSwitchOff = 1;
    int DecimalSeparatorChar = '.';
};

TarviColors* GetGraphColors();
TarviColors* GetDefaultGraphColors();
TarviColors* GetBwGraphColors();
TarviColors* GetDefaultBwGraphColors();
TarviGraphSettings* GetTarviGraphSettings();
TarviGraphSettings* GetDefaultTarviGraphSettings();
DeviceSettings* GetDeviceSettings();
TarviSettings* GetTarviSettings();
TarviSettings* GetDefaultTarviSettings();
DistGraphSettings* GetDistGraphSettings();
DisplacementSettings* GetDisplacementSettings();
DisplacementSettings* GetDefaultDisplacementSettings();
DisplacementGraphSettings* GetDisplacementGraphSettings();
DisplacementGraphSettings* GetDefaultDisplacementGraphSettings();
VStepDistSettings* GetVStepDistSettings();
VStepDistSettings* GetDefaultVStepDistSettings();
VStepDistGraphSettings* GetVStepDistGraphSettings();
VStepDistGraphSettings* GetDefaultVStepDistGraphSettings();
LinearitySettings* GetLinearitySettings();
LinearitySettings* GetDefaultLinearitySettings();
LinearityGraphSettings* GetLinearityGraphSettings();
LinearityGraphSettings* GetDefaultLinearityGraphSettings();
DistLimitSettings* GetDistLimitSettings();
DistLimitSettings* GetDefaultDistLimitSettings();
DLimitViewSettings* GetDLimitViewSettings();
DLimitViewSettings* GetDefaultDLimitViewSettings();
CalibrationSettings* GetCalibrationSettings();
TarviFlags* GetTarviFlags();

int GetUseThickPen();
void SetUseThickPen(int v);
int GetUseThickGrid();
void SetUseThickGrid(int v);
// The main view's thick pen and thick grid become those of every other graph: distortion
// against frequency and against level, linearity, displacement and distortion-limited SPL.
void ApplyThicknessToAllGraphs();
int GetGridStyle();
void SetGridStyle(int v);
int GetIsBWBkgColor();
void SetIsBWBkgColor(int v);
int GetGraphTickMarks();
void SetGraphTickMarks(int v);
int GetGraphVertSubGrid();
void SetGraphVertSubGrid(int v);
int GetTopMagnSpinMoveGraph();
void SetTopMagnSpinMoveGraph(int v);
int GetMuteGenSwitchOff();
void SetMuteGenSwitchOff(int v);
int GetDecimalSeparatorChar();
void SetDecimalSeparatorChar(int v);

// Set while any stepped measurement runs; commands that change the document wait for 0.
extern int MeasurementRunning;

// Each writes the defaults into its record (and twin) and returns the record.
TarviSettings* InitTarviSettings();
TarviGraphSettings* InitTarviGraphSettings();
// The window colours 12..15 of the normal set come from the desktop at this moment.
TarviColors* InitGraphColors(ColorRef buttonFace = Rgb(240, 240, 240), ColorRef buttonText = Rgb(0, 0, 0));
DistGraphSettings* InitDistGraphSettings();
DisplacementSettings* InitDisplacementSettings();
DisplacementGraphSettings* InitDisplacementGraphSettings();
LinearitySettings* InitLinearitySettings();
LinearityGraphSettings* InitLinearityGraphSettings();
VStepDistSettings* InitVStepDistSettings();
VStepDistGraphSettings* InitVStepDistGraphSettings();
DistLimitSettings* InitDistLimitSettings();
DLimitViewSettings* InitDLimitViewSettings();
void InitBoxDiffractionSettings();
void InitImageCopyOptions();
// Every Init above in start-up order, plus the device record and the flags at their
// initial values (a fresh start, or a test that wants one).
void InitAllTarviSettings(ColorRef buttonFace = Rgb(240, 240, 240), ColorRef buttonText = Rgb(0, 0, 0));

// The five 262144-float buffers; the excitation and capture buffers start zeroed.
inline constexpr int kTarviBufferLength = 262144;
int AllocGlobalBuffers();
void FreeGlobalBuffers();
float* GetExcitationBuffer();
float* GetLeftCaptureBuffer();
float* GetRightCaptureBuffer();
float* GetLeftRecordBuffer();
float* GetRightRecordBuffer();

}  // namespace tarvi
