// fr/TfMeasureSetupValues.cpp — values of the transfer-function measurement setup.
#include "fr/TfMeasureSetupValues.h"

#include "ui/EditChecks.h"

#include <cstdio>

namespace {

// Converts between the analyzer settings record and the list indices, flags and texts of the setup
// dialog. Loading turns stored values into list positions, with -1 for one that its list does not
// have, and storing turns positions back into values after checking the two typed numbers. The
// item lists give both the texts and the limits for the indices, so their order is part of the
// stored meaning.
int InList(int index, std::size_t count) { return index >= 0 && index < static_cast<int>(count) ? index : -1; }

}  // namespace

std::vector<std::string> TfSetupInputItems() { return {"Left", "Right"}; }

// The position in this list goes to GetSampleRateByIndex, so the items must stay in table order,
// unsorted and unfiltered.
std::vector<std::string> TfSetupRateItems() {
    std::vector<std::string> items;
    for (int rate : SampleRates)
        items.push_back(std::to_string(rate));
    return items;
}

// These texts are fixed while the length comes from GetFftLengthByIndex, so a change in that table
// needs the same change here.
std::vector<std::string> TfSetupFftItems() { return {"4096", "8192", "16384", "32768", "65536", "131072"}; }

std::vector<std::string> TfSetupAveragingItems() { return {"None", "Linear", "Exp"}; }

std::vector<std::string> TfSetupWindowItems() {
    return {"Uniform", "Hanning", "Blackman3", "Blackman4", "Kaiser5", "Kaiser7", "FlatTop"};
}

TfMeasureSetupValues LoadTfMeasureSetup(const AnalyzerSettings& s) {
    TfMeasureSetupValues v;
    v.InputChannel = InList(s.InputChannel, TfSetupInputItems().size());
    v.RateIndex = InList(GetSampleRateIndex(s.SampleRate), TfSetupRateItems().size());
    v.FftIndex = InList(GetFftLengthIndex(s.FftLength), TfSetupFftItems().size());
    v.Averaging = InList(s.AveragingType, TfSetupAveragingItems().size());
    v.Window = InList(s.WindowType, TfSetupWindowItems().size());
    v.NumAverages = s.NumAverages;
    v.Delay = s.PropagationDelay;
    v.FrAveraging = s.FrAveraging;
    v.InvertPhase = s.InvertPhase;
    // ChannelMode packs the two plot checks: bit 0 is phase and bit 1 coherence, so 2 shows
    // coherence alone and 3 shows both.
    v.ShowPhase = (s.ChannelMode & 1) != 0;
    v.ShowCoherence = (s.ChannelMode & 2) != 0;
    return v;
}

TfMeasureSetupValues TfMeasureSetupDefaults(const AnalyzerSettings& defaults, const TfMeasureSetupValues& current) {
    TfMeasureSetupValues v = LoadTfMeasureSetup(defaults);
    v.FrAveraging = current.FrAveraging;
    return v;
}

bool StoreTfMeasureSetup(const TfMeasureSetupValues& v, const std::string& averagesText, const std::string& delayText,
                         AnalyzerSettings* s, std::string* message, int* refusedEdit) {
    // Both texts are parsed into locals before the first write to s, so a bad delay cannot leave a
    // new average count behind.
    int averages = 0;
    if (!ReadIntegerEdit(averagesText, 1, 100000, &averages, message)) {
        *refusedEdit = kTfSetupMaxAverages;
        return false;
    }
    double delay = 0;
    if (!ReadNumberEdit(delayText, 0, 1000, &delay, message)) {
        *refusedEdit = kTfSetupDelay;
        return false;
    }
    // Without a selection the first entry is stored: Left here, None for the averaging and Uniform
    // for the window.
    s->InputChannel = v.InputChannel < 0 ? 0 : v.InputChannel;
    s->SampleRate = GetSampleRateByIndex(v.RateIndex);
    s->FftLength = GetFftLengthByIndex(v.FftIndex);
    s->NumAverages = averages;
    s->AveragingType = v.Averaging < 0 ? 0 : v.Averaging;
    s->WindowType = v.Window < 0 ? 0 : v.Window;
    s->PropagationDelay = delay;
    s->FrAveraging = v.FrAveraging;
    s->InvertPhase = v.InvertPhase;
    s->ChannelMode = (v.ShowPhase ? 1 : 0) | (v.ShowCoherence ? 2 : 0);
    return true;
}
