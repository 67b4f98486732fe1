// core/ViewSettingsRecords.h — settings records of the frequency-response and spectrum
// graphs, the decay and directivity windows and the small frequency-response dialogs.
#pragma once

#include "core/SettingBinding.h"

#include <vector>

class SettingsStore;

// One record type for the gated frequency-response window and the two frequency-response
// views; the views use the fields up to PhaseDisplay and leave the rest 0.
struct FrViewSettings {
    int PlotKind = 1;
    float HighFr = 20000;
    float LowFr = 20;
    float MagnRange = 50; // dB, 0.1 .. 200
    float MagnTop = 20;   // dB, -200 .. 200
    float GroupDelayRange = 100; // ms
    float GroupDelayTop = 100;   // ms
    float PhaseRange = 360;
    float PhaseTop = 180;
    float UnwrappedPhaseRange = 360;
    float UnwrappedPhaseTop = 180;
    float ImpedanceMax = 100; // ohm
    float ImpedanceMin = 0;
    int AxisType = 1;  // 0 linear, 1 logarithmic, 2 octave smoothing, 3 octave bands
    int Smoothing = 3; // N of 1/N-octave smoothing
    int LevelUnits = 0;
    int PressureUnits = 0; // 0 dB re 20 uPa/V, 1 dB re 20 uPa/2.83 V, 2 dB re 1 Pa/V
    int FilteredSmoothing = 0;
    int SplRef283V = 0;
    int TimeBandwidth = 0;
    int ThickLines = 0;
    int ThickGrid = 0;
    int DftThickLines = 0;
    int DftThickGrid = 0;
    int PhaseDisplay[4] = {1, 0, 0, 0}; // unwrapped, minimum, excess phase, excess group delay
    int ShowH2 = 1;
    int ShowH3 = 1;
    int ShowH4 = 1;
    int FourthHarmonic = 1;
    float DistMagnRange = 80;
    float DistMagnTop = 20;
    int ShowPercentageDist = 1;
    float LowestDist = 0.0001f;
    float DistViewValue = 20;
};

// Spectrum graph of the analyser view.
struct RtaViewSettings {
    int SpectrumMode = 0;
    int LevelUnits = 0;
    int SplUnits = 0;
    int FrAxisType = 1; // 0 linear, 1 logarithmic, 2 octave smoothing or sweeping, 3 octave bands
    int Smoothing = 3;
    int Weighting = 0;
    float HighFr = 20000;
    float LowFr = 20;
    float Range = 140; // dB
    float Top = 0;     // dB
    int FilteredSmoothing = 0;
    int ThickLines = 0;
    int ThickGrid = 0;
    int SpareFlag = 1;
    int ShowRms = 1;
    int ShowThd = 0;
    int ShowThdN = 0;
    int ShowImd = 0;
    int ShowLowOrderImd = 0;
    int ShowMultitoneDist = 0;
    int NormalizeThdFullPower = 0;
    int FrWeightedDist = 0;
    float ThdnLowFr = 20;
    int LastField = 0;
};

// Spectrum of a signal record: the analyser graph's first fifteen fields.
struct TranViewSettings {
    int SpectrumMode = 0;
    int LevelUnits = 0;
    int SplUnits = 0;
    int FrAxisType = 1;
    int Smoothing = 3;
    int Weighting = 0;
    float HighFr = 20000;
    float LowFr = 20;
    float Range = 140;
    float Top = 0;
    int FilteredSmoothing = 0;
    int ThickLines = 0;
    int ThickGrid = 0;
    int SpareFlag = 1;
    int ShowRms = 1;
};

// Cumulative spectral decay.
struct CsdSettings {
    int DrawMode = 0;
    int MaxSlices = 60;
    int Shift = 2;
    int FftLength = 256;
    float RiseTime = 0.2f; // ms
    float DbRange = 25;
    float HighFr = 20000;
    int SmoothingRes = 3;
    int Smoothing = 0;
    int LogFrAxis = 1;
    int RemoveAntialias = 1;
    int UseFrComp = 0;    // subtract the microphone compensation
    int AnalysisKind = 0; // 0 cumulative spectral decay, 1 cumulative STF spectrum
    int Spare[4] = {0, 0, 0, 0};
    int PaletteType = 0;
    int ContouredColors = 0;
    int ColoredWaterfall = 1;
    int ShowSonogramGrid = 0;
    int ThickGrid = 0;
    int ThickLines = 0;
    int LastField = 0;
};

// Burst decay. SliceCount is NumPeriods x StepsPerPeriod.
struct BurstDecaySettings {
    int DrawMode = 0;
    int SliceCount = 90;
    int MinPeriods = 14;
    int NumPeriods = 30;
    int StepsPerPeriod = 3;
    int Resolution = 5; // burst length factor: 3 favours time, 6 frequency resolution
    int FrAxisRes = 12;
    float LowFr = 40;
    float HighFr = 20000;
    float DbRange = 30;
    int Work3[3] = {0, 0, 0};
    int Spare = 0;
    int UseFrComp = 0;
    int Work4 = 0;
    int ColorPalette = 0;
    int ContouredColors = 0;
    int ColoredWaterfall = 1;
    int ShowSonogramGrid = 0;
    int ThickGrid = 0;
    int ThickLines = 0;
};

// Directivity data and plots.
struct DirectivitySettings {
    int DrawMode = 0;
    int Palette = 0;
    int ContouredColors = 0;
    int ColouredWaterfall = 1;
    int Spare[2] = {240, 2048};
    int SmoothingBands = 3; // B of the 1/B-octave smoothing (1 .. 12), kept in memory only
    float DbRange = 25;
    float LowFr = 50;
    float HighFr = 20000;
    float GateStart = 0;   // ms
    float GateLength = 50; // ms
    int NormalizeZeroDeg = 0;
    int PolarNormalizeZeroDeg = 0;
    int PolarSymmetrical = 1;
    int GateType = 0; // 0 ungated from the estimated maximum, 1 ungated from the start, 2 gated
    float PlotFr = 1000;
    int PolarThickLine = 1;
    int PolarThickGrid = 0;
    int ShowDI = 1;
    int ShowSonogramGrid = 1;
    int DITypeIdx = 0;
};

// Target filter-response dialog (not stored).
struct FilterResponseSettings {
    FilterResponseSettings();
    int FilterType;  // low-pass, high-pass, band-pass, high and low-pass
    int ListEntry;
    float RefSensitivity; // dB
    float LowerCrossover; // Hz
    float UpperCrossover; // Hz
    float Q;
};

// Low-frequency box diffraction dialog (not stored).
struct BoxDiffractionSettings {
    BoxDiffractionSettings();
    int BoxForm; // 0 spherical, 1 squared, 2 rectangular
    float BaffleWidth;  // cm
    float BaffleHeight; // cm
};

// Harmonic-distortion analysis of a logarithmic-sweep response (not stored).
struct FrDistParams {
    int SampleRate = 0;
    int Length = 0;
    int AnalysisLength = 0;
    int PeakIndex = 0;
    float StartFr = 0;
    float EndFr = 0;
    int FundamentalPos = 0;
    int FundamentalWindowStart = 0;
    int HarmonicWindowStart[3] = {0, 0, 0}; // 2nd, 3rd, 4th
    int Spare = 0;
    int WindowLength = 0;
    int HalfDistance = 0;

    // Fills the positions from the first six fields: the k-th harmonic's response lies
    // Length * ln(k) / ln(EndFr / StartFr) samples before the peak; each window starts
    // 100 samples before its response, and the window is at most half the power of two
    // at or above the distance between the 3rd and 4th harmonic windows less 100.
    void ComputeHarmonicPositions();
};

FrViewSettings* GetFrViewSettings();
FrViewSettings* GetDefaultFrViewSettings();
void SetFrViewSettings(const FrViewSettings& settings);
void SetDefaultFrViewSettings(const FrViewSettings& settings);
FrViewSettings* GetFour2ViewSettings();
FrViewSettings* GetDefaultFour2ViewSettings();
void SetFour2ViewSettings(const FrViewSettings& settings);
void SetDefaultFour2ViewSettings(const FrViewSettings& settings);
FrViewSettings* GetFour1ViewSettings();
FrViewSettings* GetDefaultFour1ViewSettings();
void SetFour1ViewSettings(const FrViewSettings& settings);
void SetDefaultFour1ViewSettings(const FrViewSettings& settings);
// Fill a live record and its default twin with the start values of the window or view.
void InitFrViewSettings();
void InitFour2ViewSettings();
void InitFour1ViewSettings();

RtaViewSettings* GetRtaViewSettings();
RtaViewSettings* GetDefaultRtaViewSettings();
TranViewSettings* GetTranViewSettings();
TranViewSettings* GetDefaultTranViewSettings();
CsdSettings* GetCsdSettings();
CsdSettings* GetDefaultCsdSettings();
BurstDecaySettings* GetBurstDecaySettings();
BurstDecaySettings* GetDefaultBurstDecaySettings();
DirectivitySettings* GetDirectivitySettings();
DirectivitySettings* GetDefaultDirectivitySettings();
FilterResponseSettings* GetFilterResponseSettings();
FilterResponseSettings* GetDefaultFilterResponseSettings();
BoxDiffractionSettings* GetBoxDiffractionSettings();
BoxDiffractionSettings* GetDefaultBoxDiffractionSettings();
FrDistParams* GetFrDistParams();

// The stored fields of these records ("Settings"), in reading order by group: spectral
// decay, burst decay, signal-record spectrum, analyser spectrum, dual-channel view,
// single-channel view, FR window, directivity. "Four1ViewThickLines" is bound twice, to
// the single-channel view's thick lines and then its thick grid: a load fills both, and a
// save writes the thick grid last, so that is what is kept.
std::vector<SettingBinding> ViewSettingBindings();
void LoadViewSettings(const SettingsStore& store);
void SaveViewSettings(SettingsStore& store);
