// fr/FrCompDlgModel.h — what the compensation curve dialogs hold and do, in numbers and texts:
// the microphone, artificial-mouth and Tarvi configurations of one dialog, loading a curve
// file, the range of the graph and what OK stores (no wx).
#pragma once

#include <string>

class CFrCompData;

// One compensation dialog: its texts, control numbers and rules.
struct FrCompDialogConfig {
    int DialogId;
    const char* Title;
    // Controls; 0 where the dialog has none.
    int LoadId;
    int UseId;
    int UseForSpectraId;
    int FileNameId;
    int RangeId;
    int GraphId;
    int ShowInterpolatedId;
    int CopyId;
    const char* UseLabel;
    const char* UseForSpectraLabel;
    const char* ShowLabel;         // before the check box
    const char* ShowCheckLabel;    // the check box's own text
    const char* InterpolatedLabel; // after it
    const char* FileFilter;        // of the file dialog: "text|patterns" pairs
    float LowestFrequency;         // bottom of the graph's frequency axis
    bool OkStoresFlagsWithoutFile; // else a use flag needs a loaded curve
    const char* AttachFailure;     // shown when the graph cannot take its place
    int* RangeIndex;               // kept for the program's run, from 1 (20 dB)
    CFrCompData& (*Curve)();       // the process-wide curve the dialog shows and loads
    const char* ProgramName;       // runs down beside the graph: the program the dialog serves
};

// "Frequency response for compensation" (dialog 213) on the microphone curve.
const FrCompDialogConfig& MicFrCompDialogConfig();
// "FR for artificial mouth  compensation" (dialog 350) on the artificial-mouth curve.
const FrCompDialogConfig& MouthFrCompDialogConfig();
// Tarvi's "Frequency Response for Compensation" (dialog 144) on its microphone curve: one use
// flag, which OK stores whether or not a curve is loaded.
const FrCompDialogConfig& TarviFrCompDialogConfig();

// The range choices "10" .. "100": the graph spans (index + 1) x 10 dB.
inline constexpr int kFrCompRangeCount = 10;
float FrCompSpanDb(int rangeIndex);

class FrCompDialogModel {
public:
    explicit FrCompDialogModel(const FrCompDialogConfig& config);

    const FrCompDialogConfig& Config() const { return config_; }
    CFrCompData& Curve() const { return config_.Curve(); }

    // The controls' values, taken from the curve and the range kept for the run.
    int UseForResponses = 0;
    int UseForSpectra = 0;
    int RangeIndex = 1;
    std::string FileName;
    bool ShowInterpolated = false;

    float SpanDb() const { return FrCompSpanDb(RangeIndex); }

    // "Load": reads the file with its messages. A curve that loads replaces the dialog's
    // curve at once (with the cursor on its first point), and its name is shown; a file
    // that fails leaves the curve, its name and the use flags as they were, so that a
    // mistaken choice never costs the curve in use. True when the file loaded.
    bool Load(const std::string& path);
    // OK: the use flags from the check boxes (cleared while no curve is loaded, except in
    // Tarvi's dialog), and the range kept for the next opening. Cancel stores nothing.
    void Ok();

private:
    const FrCompDialogConfig& config_;
};
