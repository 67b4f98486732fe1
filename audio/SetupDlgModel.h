// audio/SetupDlgModel.h — what the spectrum-analysis and generator setup dialogs show,
// check and store, in numbers and texts (no wx).
#pragma once

#include "core/SettingsRecords.h"
#include "ui/EditChecks.h"

#include <string>
#include <vector>

// A value as an edit shows it (up to six significant digits, "C" locale).
std::string FormatEditValue(double value);

// ---- "Spectrum Analysis Setup" ----

std::vector<std::string> AnalysisInputItems();
std::vector<std::string> AnalysisFftItems();
std::vector<std::string> AnalysisWindowItems();
std::vector<std::string> AnalysisRateItems();
std::vector<std::string> AnalysisAveragingItems();

// The dialog's members; a list index outside its list shows no selection (-1 after OK
// means nothing chosen).
struct AnalysisSetupValues {
    int InputChannel = 0;
    int FftIndex = 0;
    int Window = 0;
    int RateIndex = 0;
    int Averaging = 0;
    int NumAverages = 1;
};
AnalysisSetupValues LoadAnalysisSetup(const AnalyzerSettings& settings);
// Reads the averages edit (1 .. 100000); on success stores every member in `settings`
// (an FFT or rate without a choice takes the tables' fallback), else leaves it untouched.
bool StoreAnalysisSetup(const AnalysisSetupValues& values, const std::string& numAveragesText,
                        AnalyzerSettings* settings, std::string* message);

// ---- "Generator Setup for Continuous Signals" ----

enum GenSetupControl {
    kGenSineFrEdit = 1048,
    kGenSineLevelEdit = 1051,
    kGenDitherCombo = 1071,
    kGenTwoSineDef1 = 1053,
    kGenTwoSineDef2 = 1055,
    kGenTwoSineUser = 1058,
    kGenUserF1Edit = 1059,
    kGenUserF2Edit = 1061,
    kGenUserRatioEdit = 1062,
    kGenPinkCutOffEdit = 1285,
    kGenNoiseLevelEdit = 1364,
    kGenSpeechCombo = 1638,
    kGenMultitoneTypeCombo = 1322,
    kGenMultitoneResCombo = 1659,
    kGenMultitoneLowEdit = 1660,
    kGenMultitoneHighEdit = 1661,
    kGenUseFilterCheck = 1662,
    kGenRmsVoltageText = 1412,
    kGenSineLevelSpin = 1334,
    kGenNoiseLevelSpin = 1365,
    kGenSetFilterButton = 1663,
    kGenDefaultButton = 1664,
};

std::vector<std::string> GenDitherItems();
std::vector<std::string> GenSpeechItems();
std::vector<std::string> GenMultitoneTypeItems();
std::vector<std::string> GenMultitoneResItems();

// The controls' contents: edits as texts, lists as indices.
struct GenSetupFields {
    std::string SineFr, SineLevel, UserF1, UserF2, UserRatio, PinkCutOff, NoiseLevel, MultitoneLow, MultitoneHigh;
    int Dither = 0;
    int TwoSineType = 0;
    int SpeechType = 0;
    int MultitoneType = 0;
    int MultitoneResIndex = 0;
    bool UseFilter = false;
};
GenSetupFields LoadGenSetupFields(const GeneratorSettings& record);

// Checks every edit against its range in control order; on the first failure returns its
// control id with the message and changes nothing. Otherwise stores all fields in `record`,
// switches the generator's dither and sets its amplitude and peak level, and returns 0.
int StoreGenSetupFields(const GenSetupFields& fields, GeneratorSettings* record, std::string* message);

// One step of the dither type's word length relative to full scale.
float GenSetupDitherAmplitude(int ditherType);

// RMS voltage of the sine at `sineLevelDb` for a full-scale output of lineOutFSmV:
// the text written when the dialog opens, and the one of a refresh after a change.
std::string GenRmsVoltageText(float lineOutFSmV, double sineLevelDb);
std::string GenRmsVoltageRefreshText(float lineOutFSmV, double sineLevelDb);

// A spin click: a negative delta raises the level by 1 dB, a positive one lowers it,
// then the result is held to [low, high].
double SpinLevel(double level, int delta, double low, double high);
