// fr/TfMeasureSetupValues.h — what the transfer-function measurement setup shows, checks
// and stores, in numbers and texts (no wx).
#pragma once

#include "core/SettingsRecords.h"

#include <string>
#include <vector>

// Control ids of the dialog.
enum TfMeasureSetupControl {
    kTfSetupInputChannel = 1069,
    kTfSetupSampleRate = 1000,
    kTfSetupFftSize = 1002,
    kTfSetupMaxAverages = 1017,
    kTfSetupAveraging = 1066,
    kTfSetupWindow = 1010,
    kTfSetupDelay = 1279,
    kTfSetupFrAveraging = 1283,
    kTfSetupInvertPhase = 1090,
    kTfSetupShowPhase = 1409,
    kTfSetupShowCoherence = 1410,
    kTfSetupDefault = 1019,
};

std::vector<std::string> TfSetupInputItems();
std::vector<std::string> TfSetupRateItems();
std::vector<std::string> TfSetupFftItems();
std::vector<std::string> TfSetupAveragingItems();
std::vector<std::string> TfSetupWindowItems();

// The dialog's values; a list index outside its list shows no selection (-1).
struct TfMeasureSetupValues {
    int InputChannel = 0;
    int RateIndex = 0;
    int FftIndex = 0;
    int Averaging = 0;
    int Window = 0;
    int NumAverages = 1000;
    double Delay = 0; // ms
    int FrAveraging = 1;
    int InvertPhase = 0;
    int ShowPhase = 0;
    int ShowCoherence = 0;
};

TfMeasureSetupValues LoadTfMeasureSetup(const AnalyzerSettings& settings);
// "Default": every value from the default record, except frequency-domain averaging.
TfMeasureSetupValues TfMeasureSetupDefaults(const AnalyzerSettings& defaults, const TfMeasureSetupValues& current);

// OK: reads the two edits (averages 1 .. 100000, delay 0 .. 1000 ms); on success stores
// every value (a length or rate without a choice takes the tables' fallbacks, the two plot
// checks become the channel mode) and returns true. On a refusal nothing is stored;
// `message` and `refusedEdit` say which edit and why.
bool StoreTfMeasureSetup(const TfMeasureSetupValues& values, const std::string& averagesText,
                         const std::string& delayText, AnalyzerSettings* settings, std::string* message,
                         int* refusedEdit);
