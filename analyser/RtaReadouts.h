// analyser/RtaReadouts.h — the analyser's level offsets and the read-out line below its
// graph: RMS level, THD, THD+N, the two-tone intermodulation figures, DIM and TD+N (no wx).
#pragma once

#include "core/SettingsRecords.h"

#include <string>
#include <vector>

// What turns a power into a level in the chosen unit.
struct RtaCalibration {
    int SpectrumMode = 0;   // 0 dBFS, 1 dB(V, SPL), 2 PSD
    int LevelUnits = 0;     // 0 dBV, 1 dBu
    int SplUnits = 0;       // 0 dB re 20 uPa, 1 dB re 1 Pa
    int WindowType = 0;
    float FullScale = 1;    // volts per unit sample of the selected channel
    int MicInUse = 0;
    float MicSensitivity = 1; // V/Pa
    float Df = 1;           // bin width in Hz
};

// L0 of "level = 10 log10(power) + L0": the window's amplitude correction (its RMS
// correction for a density), 6 dB for dBFS so that a full-scale sine reads 0 dBFS at its
// bin, otherwise the channel's full scale plus 3 dB, the microphone or the dBu reference,
// and in PSD mode the bin width.
double RtaLevelOffset(const RtaCalibration& cal);

// "dBFS", "dB re 20 uPa", "dB re 1 Pa", "dBV" or "dBu".
const char* RtaUnitName(const RtaCalibration& cal);

// "" for no weighting, else "(A)", "(B)" or "(C)".
const char* WeightingSuffix(int weighting);

// A percentage in the read-out's own format family: `label` followed by "%.2f" when
// v > 0.1, "%.3f" when v > 0.01, ... "%.7f" below, then "%".
std::string FormatPercentReadout(const char* label, double value);

// The read-out switches of the analyser's graph record.
struct RtaReadoutOptions {
    int Weighting = 0;
    int ShowRms = 1;
    int ShowThd = 0;
    int ShowThdN = 0;
    int ShowImd = 0;
    int ShowLowOrderImd = 0;
    int ShowMultitoneDist = 0;
    int NormalizeThdFullPower = 0;
    int FrWeightedDist = 0;
    float ThdnLowFr = 20;
};

struct RtaReadouts {
    double RmsPowerLevel = -200; // dB, before the calibration offsets
    double Thd = 0, ThdN = 0, Imd = 0, Tdn = 0; // percent
    std::string ThdText, ThdNText, ImdText;
};

// The two tones of a two-sine generator, low first.
void TwoSineTones(const GeneratorSettings& gen, float* low, float* high);

// Every read-out from Pc (bins 0 .. m-1, bin width df) for the generator that ran.
void ComputeRtaReadouts(const float* Pc, int m, float df, const RtaReadoutOptions& options,
                        const GeneratorSettings& gen, RtaReadouts* out);

// "RMS = %+6.1f dBFS%s" and its unit variants, from the RMS power level.
std::string FormatRmsText(double rmsPowerLevel, const RtaCalibration& cal, int weighting);

// The texts of the read-out line, left to right, for the generator that ran.
std::vector<std::string> RtaReadoutLine(const RtaReadouts& readouts, const std::string& rmsText,
                                        const RtaReadoutOptions& options, const GeneratorSettings& gen);
