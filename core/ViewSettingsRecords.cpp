// core/ViewSettingsRecords.cpp — storage, start values and stored names of the view records.
#include "core/ViewSettingsRecords.h"

#include "core/SettingsRecords.h"
#include "platform/SettingsStore.h"
#include "dsp/SpectrumUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Keeps one program-wide settings record for each graph, window and dialog, nearly all paired with
// a default twin, and ties the stored fields of the live records to keys. Callers get plain
// pointers into these objects, so what one of them writes the others see at once. The Init
// functions fill a live record and copy it to its twin; they belong before LoadViewSettings, since
// running one afterwards overwrites that view's loaded values. Load and save use the same binding
// list. The distortion record also derives its harmonic windows from a sweep's length, peak and
// frequency range.
FilterResponseSettings::FilterResponseSettings()
    : FilterType(0), ListEntry(0), RefSensitivity(0), LowerCrossover(500), UpperCrossover(1000), Q(1) {}

// The header gives these members no initializers, so a field added there must be added to this
// list as well, or a local record would hold an indeterminate value.
BoxDiffractionSettings::BoxDiffractionSettings() : BoxForm(0), BaffleWidth(30), BaffleHeight(50) {}

// PeakIndex, Length, StartFr and EndFr must be set first, with StartFr above 0 and EndFr above
// StartFr: equal frequencies make the logarithm 0, and the offsets are divided by it. WindowLength
// must hold the wanted length too, because it is read and possibly lowered at the end.
void FrDistParams::ComputeHarmonicPositions() {
    const double a = std::log(static_cast<double>(EndFr) / StartFr);
    FundamentalPos = PeakIndex;
    FundamentalWindowStart = PeakIndex;
    // With Length 65536 and a sweep from 20 to 20000 Hz, a is ln 1000 = 6.908, so the 2nd, 3rd and
    // 4th harmonics lie 6576, 10422 and 13152 samples before the peak. A peak closer to the start
    // than that gives a negative position, which is not clamped here.
    for (int k = 2; k <= 4; ++k)
        HarmonicWindowStart[k - 2] = PeakIndex - static_cast<int>(Length * std::log(static_cast<double>(k)) / a);
    // Only the window start moves; FundamentalPos stays on the peak itself.
    FundamentalWindowStart -= 100;
    for (int& start : HarmonicWindowStart)
        start -= 100;
    // A power of two, so that the gates can be transformed; half of the next one above the
    // gap still fits between the 3rd and 4th harmonic windows.
    const int gap = HarmonicWindowStart[1] - HarmonicWindowStart[2] - 100;
    // For the same sweep the gap is 13152 - 10422 - 100 = 2630, the next power of two is 4096 and
    // HalfDistance becomes 2048. The shift of 100 applied to both starts cancels in their
    // difference. A gap of 0 or less counts as 1, since a negative number cast to unsigned would
    // turn into a huge one.
    HalfDistance = NextPow2(static_cast<unsigned>(std::max(gap, 1))) / 2;
    // A shorter WindowLength stays as the caller set it. The cut works one way: a later call with
    // a wider gap does not bring the earlier length back, so it has to be set again before a new
    // calculation.
    if (WindowLength > HalfDistance)
        WindowLength = HalfDistance;
}

namespace {

// The records hold their types' own start values from program start. For the two view records
// these are the window's values, such as a MagnRange of 50, until InitFour2ViewSettings and
// InitFour1ViewSettings replace them.
FrViewSettings frViewSettings;
FrViewSettings defaultFrViewSettings;
FrViewSettings four2ViewSettings;
FrViewSettings defaultFour2ViewSettings;
FrViewSettings four1ViewSettings;
FrViewSettings defaultFour1ViewSettings;
RtaViewSettings rtaViewSettings;
RtaViewSettings defaultRtaViewSettings;
TranViewSettings tranViewSettings;
TranViewSettings defaultTranViewSettings;
CsdSettings csdSettings;
CsdSettings defaultCsdSettings;
BurstDecaySettings burstDecaySettings;
BurstDecaySettings defaultBurstDecaySettings;
DirectivitySettings directivitySettings;
DirectivitySettings defaultDirectivitySettings;
FilterResponseSettings filterResponseSettings;
FilterResponseSettings defaultFilterResponseSettings;
BoxDiffractionSettings boxDiffractionSettings;
BoxDiffractionSettings defaultBoxDiffractionSettings;
// Working data of one analysis, so it has neither a default twin nor a binding.
FrDistParams frDistParams;

// The two frequency-response views differ from the window in two ranges and leave the
// distortion fields, which only the window reads, at 0.
FrViewSettings ViewStartValues() {
    // Begins with the window's start values, so a field added to FrViewSettings reaches both views
    // with the window's value unless it is set here too. The magnitude range becomes 100 instead
    // of 50 dB, and the group delay top 50 instead of 100 ms.
    FrViewSettings s;
    s.MagnRange = 100;
    s.GroupDelayTop = 50;
    s.ShowH2 = s.ShowH3 = s.ShowH4 = s.FourthHarmonic = 0;
    s.DistMagnRange = s.DistMagnTop = 0;
    s.ShowPercentageDist = 0;
    s.LowestDist = 0;
    s.DistViewValue = 0;
    return s;
}

// The bindings and the two lookups in LoadViewSettings must name the same section, or the thick
// grid fallback would test keys the bindings do not use.
constexpr const char* kSettings = "Settings";
using B = SettingBinding;

// The lists the records' fields are chosen from, where SettingsRecords.h has none: the
// fractions of an octave the views smooth in (one more than the dialogs' list: 1/2), and
// those of the decay's smoothing; the colour maps are 0 Jet .. 4 Cool.
constexpr int kViewSmoothings[] = {1, 2, 3, 6, 9, 12, 24};
// The start value of SmoothingRes, 3, is in this list; a changed start value has to be one of
// these entries too.
constexpr int kCsdSmoothings[] = {1, 3, 6, 9, 12};
// Shared upper limit of the decay, burst decay and directivity palettes, so raising it for a new
// colour map admits that map in all three.
constexpr double kLastColorMap = 4;

}  // namespace

// The pointer leads to the live record, not to a copy, and stays valid until the program ends.
FrViewSettings* GetFrViewSettings() { return &frViewSettings; }
FrViewSettings* GetDefaultFrViewSettings() { return &defaultFrViewSettings; }
// Copies the whole record into the same object, so pointers handed out earlier stay good and see
// the new values. Fields without a key, such as the axis ranges, are replaced as well.
void SetFrViewSettings(const FrViewSettings& s) { frViewSettings = s; }
void SetDefaultFrViewSettings(const FrViewSettings& s) { defaultFrViewSettings = s; }
FrViewSettings* GetFour2ViewSettings() { return &four2ViewSettings; }
FrViewSettings* GetDefaultFour2ViewSettings() { return &defaultFour2ViewSettings; }
void SetFour2ViewSettings(const FrViewSettings& s) { four2ViewSettings = s; }
void SetDefaultFour2ViewSettings(const FrViewSettings& s) { defaultFour2ViewSettings = s; }
FrViewSettings* GetFour1ViewSettings() { return &four1ViewSettings; }
FrViewSettings* GetDefaultFour1ViewSettings() { return &defaultFour1ViewSettings; }
void SetFour1ViewSettings(const FrViewSettings& s) { four1ViewSettings = s; }
void SetDefaultFour1ViewSettings(const FrViewSettings& s) { defaultFour1ViewSettings = s; }

void InitFrViewSettings() {
    // Resets every field, including those that no binding stores.
    frViewSettings = FrViewSettings{};
    // Taken by value after the live record is complete, so later edits of the live record leave
    // the default alone.
    defaultFrViewSettings = frViewSettings;
}
// Has to run before LoadViewSettings: it replaces the whole record, so the stored smoothing, axis
// type and units would be lost if it came later.
void InitFour2ViewSettings() {
    four2ViewSettings = ViewStartValues();
    defaultFour2ViewSettings = four2ViewSettings;
}
void InitFour1ViewSettings() {
    four1ViewSettings = ViewStartValues();
    defaultFour1ViewSettings = four1ViewSettings;
}

// These records have no Init or Set function here: their start values come with the types, and
// changes go through the pointers.
RtaViewSettings* GetRtaViewSettings() { return &rtaViewSettings; }
RtaViewSettings* GetDefaultRtaViewSettings() { return &defaultRtaViewSettings; }
TranViewSettings* GetTranViewSettings() { return &tranViewSettings; }
TranViewSettings* GetDefaultTranViewSettings() { return &defaultTranViewSettings; }
CsdSettings* GetCsdSettings() { return &csdSettings; }
CsdSettings* GetDefaultCsdSettings() { return &defaultCsdSettings; }
BurstDecaySettings* GetBurstDecaySettings() { return &burstDecaySettings; }
BurstDecaySettings* GetDefaultBurstDecaySettings() { return &defaultBurstDecaySettings; }
DirectivitySettings* GetDirectivitySettings() { return &directivitySettings; }
DirectivitySettings* GetDefaultDirectivitySettings() { return &defaultDirectivitySettings; }
FilterResponseSettings* GetFilterResponseSettings() { return &filterResponseSettings; }
FilterResponseSettings* GetDefaultFilterResponseSettings() { return &defaultFilterResponseSettings; }
BoxDiffractionSettings* GetBoxDiffractionSettings() { return &boxDiffractionSettings; }
BoxDiffractionSettings* GetDefaultBoxDiffractionSettings() { return &defaultBoxDiffractionSettings; }
FrDistParams* GetFrDistParams() { return &frDistParams; }

// Builds a fresh list on each call, with pointers into the live records; the default twins are
// never bound, so a load cannot change them. The key texts are the storage format: altering even
// one letter of a key, odd spelling included, would leave the values already stored under it
// unread. Each limit applies to its own field only; nothing here compares two fields.
std::vector<SettingBinding> ViewSettingBindings() {
    // HighFr, UseFrComp and AnalysisKind have no key, so a load leaves them as they are.
    CsdSettings* csd = &csdSettings;
    // SliceCount has no key although its two factors do. After loading 60 periods of 10 steps the
    // product is 600, while the load itself leaves SliceCount at its former value.
    BurstDecaySettings* bd = &burstDecaySettings;
    // Smoothing is checked against the dialogs' list here, whereas the analyser graph uses
    // kViewSmoothings, which also admits 1/2 octave.
    TranViewSettings* tran = &tranViewSettings;
    RtaViewSettings* rta = &rtaViewSettings;
    // The two views share a record type with the window but bind fewer fields: the distortion and
    // DFT line settings are stored for the window alone.
    FrViewSettings* f2 = &four2ViewSettings;
    FrViewSettings* f1 = &four1ViewSettings;
    FrViewSettings* fr = &frViewSettings;
    DirectivitySettings* dir = &directivitySettings;
    return {
        // cumulative spectral decay
        B::Int(kSettings, "CSDmaxSlices", &csd->MaxSlices).Within(3, 200),
        B::Int(kSettings, "CSDshift", &csd->Shift).Within(1, 1024),
        B::Int(kSettings, "CSDfftlen", &csd->FftLength).OneOf(CsdFftLengths),
        B::Int(kSettings, "CSDbSmooth", &csd->Smoothing),
        B::Int(kSettings, "CSDbLogFrAxis", &csd->LogFrAxis),
        B::Int(kSettings, "CSDbRemoveAntialias", &csd->RemoveAntialias),
        B::Int(kSettings, "CSDsmoothingRes", &csd->SmoothingRes).OneOf(kCsdSmoothings),
        B::Float(kSettings, "CSDriseTime", &csd->RiseTime).Within(0.02, 3),
        B::Float(kSettings, "CSDdBrange", &csd->DbRange),
        B::Int(kSettings, "CsdDrawMode", &csd->DrawMode).Within(0, 1),
        B::Int(kSettings, "CsdPaletteType", &csd->PaletteType).Within(0, kLastColorMap),
        B::Int(kSettings, "CsdContouredColors", &csd->ContouredColors),
        B::Int(kSettings, "CsdColoredWaterfall", &csd->ColoredWaterfall),
        B::Int(kSettings, "CsdShowSonogramGrid", &csd->ShowSonogramGrid),
        B::Int(kSettings, "CsdShowThickLines", &csd->ThickLines),
        B::Int(kSettings, "CsdShowThickGrid", &csd->ThickGrid),

        // burst decay
        B::Int(kSettings, "BDDrawMode", &bd->DrawMode).Within(0, 2),
        B::Int(kSettings, "BDFrAxisRes", &bd->FrAxisRes).Within(1, 24),
        B::Int(kSettings, "BDUseFrComp", &bd->UseFrComp),
        B::Int(kSettings, "BDColoredWaterfall", &bd->ColoredWaterfall),
        B::Int(kSettings, "BDContouredColors", &bd->ContouredColors),
        B::Float(kSettings, "BDdBrange", &bd->DbRange),
        B::Float(kSettings, "BDFrHigh", &bd->HighFr).Within(50, 100000),
        B::Float(kSettings, "BDFrLow", &bd->LowFr).Within(20, 10000),
        B::Int(kSettings, "BDNumPeriods", &bd->NumPeriods).Within(20, 60),
        B::Int(kSettings, "BDStepsPerPeriod", &bd->StepsPerPeriod).Within(1, 10),
        B::Int(kSettings, "BDColorPallete", &bd->ColorPalette).Within(0, kLastColorMap),
        B::Int(kSettings, "BDShowSonogramGrid", &bd->ShowSonogramGrid),
        B::Int(kSettings, "BurstShowThickLines", &bd->ThickLines),
        B::Int(kSettings, "BurstShowThickGrid", &bd->ThickGrid),

        // spectrum of a signal record
        B::Int(kSettings, "TranSpectrumMode", &tran->SpectrumMode).Within(0, 2),
        B::Int(kSettings, "TranLevelUnits", &tran->LevelUnits).Within(0, 1),
        B::Int(kSettings, "TranSPLunits", &tran->SplUnits).Within(0, 1),
        B::Int(kSettings, "TranStdWeighting", &tran->Weighting).Within(0, 3),
        B::Int(kSettings, "TranShowRMS", &tran->ShowRms),
        B::Int(kSettings, "TranFiteredSmoothing", &tran->FilteredSmoothing),
        B::Int(kSettings, "TranFrAxisType", &tran->FrAxisType).Within(0, 3),
        B::Int(kSettings, "TranFrSmoothing", &tran->Smoothing).OneOf(SmoothingFractions),
        B::Int(kSettings, "TranFrThickLine", &tran->ThickLines),
        B::Int(kSettings, "TranFrThickGrid", &tran->ThickGrid),

        // analyser spectrum graph
        B::Int(kSettings, "RtaSpectrumMode", &rta->SpectrumMode).Within(0, 2),
        B::Int(kSettings, "RtaLevelUnits", &rta->LevelUnits).Within(0, 1),
        B::Int(kSettings, "RtaSPLunits", &rta->SplUnits).Within(0, 1),
        B::Int(kSettings, "RtaStdWeighting", &rta->Weighting).Within(0, 3),
        B::Int(kSettings, "RtaShowRMS", &rta->ShowRms),
        B::Int(kSettings, "RtaFiteredSmoothing", &rta->FilteredSmoothing),
        B::Int(kSettings, "RtaFrAxisType", &rta->FrAxisType).Within(0, 3),
        B::Int(kSettings, "RtaFrSmoothing", &rta->Smoothing).OneOf(kViewSmoothings),
        B::Int(kSettings, "RtaShowTHD", &rta->ShowThd),
        B::Int(kSettings, "RtaNormalizeTHDFullPower", &rta->NormalizeThdFullPower),
        B::Int(kSettings, "RtaShowTHDA", &rta->ShowThdN),
        B::Int(kSettings, "RtaShowIMD", &rta->ShowImd),
        B::Int(kSettings, "RtaShowLowOrdImd", &rta->ShowLowOrderImd),
        B::Int(kSettings, "RtaShowMultitoneDist", &rta->ShowMultitoneDist),
        B::Int(kSettings, "RtaDistFrWeightedt", &rta->FrWeightedDist),
        B::Float(kSettings, "RtaThdnLowFr", &rta->ThdnLowFr),
        B::Int(kSettings, "RtaThickLines", &rta->ThickLines),
        B::Int(kSettings, "RtaThickGrid", &rta->ThickGrid),

        // dual-channel frequency-response view
        B::Int(kSettings, "Four2ViewFilteredSmoothing", &f2->FilteredSmoothing),
        B::Int(kSettings, "Four2ViewAxisType", &f2->AxisType).Within(0, 3),
        B::Int(kSettings, "Four2ViewSmoothing", &f2->Smoothing).OneOf(kViewSmoothings),
        B::Int(kSettings, "Four2ViewLevelUnits", &f2->LevelUnits),
        B::Int(kSettings, "Four2ViewAPLunits", &f2->PressureUnits).Within(0, 2),
        B::Int(kSettings, "Four2ViewSPLref283V", &f2->SplRef283V),
        B::Int(kSettings, "Four2ViewThickLines", &f2->ThickLines),
        B::Int(kSettings, "Four2ViewThickGrid", &f2->ThickGrid),

        // single-channel frequency-response view
        B::Int(kSettings, "Four1ViewFilteredSmoothing", &f1->FilteredSmoothing),
        B::Int(kSettings, "Four1ViewAxisType", &f1->AxisType).Within(0, 3),
        B::Int(kSettings, "Four1ViewSmoothing", &f1->Smoothing).OneOf(kViewSmoothings),
        B::Int(kSettings, "Four1ViewLevelUnits", &f1->LevelUnits),
        B::Int(kSettings, "Four1ViewAPLunits", &f1->PressureUnits).Within(0, 2),
        B::Int(kSettings, "Four1ViewSPLref283V", &f1->SplRef283V),
        B::Int(kSettings, "Four1ViewThickLines", &f1->ThickLines),
        B::Int(kSettings, "Four1ViewThickGrid", &f1->ThickGrid),

        // gated frequency-response window
        B::Int(kSettings, "FrViewFilteredSmoothing", &fr->FilteredSmoothing),
        B::Int(kSettings, "FrViewAxisType", &fr->AxisType).Within(0, 3),
        B::Int(kSettings, "FrViewSmoothing", &fr->Smoothing).OneOf(kViewSmoothings),
        B::Int(kSettings, "FrViewLevelUnits", &fr->LevelUnits),
        B::Int(kSettings, "FrViewAPLunits", &fr->PressureUnits).Within(0, 2),
        B::Int(kSettings, "FrViewSPLref283V", &fr->SplRef283V),
        B::Int(kSettings, "ShowPercentageDist", &fr->ShowPercentageDist),
        B::Float(kSettings, "FrDistLowest", &fr->LowestDist),
        B::Int(kSettings, "FrThickLine", &fr->ThickLines),
        B::Int(kSettings, "FrDFTThickLine", &fr->DftThickLines),
        B::Int(kSettings, "FrThickGrid", &fr->ThickGrid),
        B::Int(kSettings, "FrDFTThickGrid", &fr->DftThickGrid),

        // directivity
        B::Float(kSettings, "DirDBrange", &dir->DbRange),
        B::Float(kSettings, "DirGateStart", &dir->GateStart),
        B::Float(kSettings, "DirGateLength", &dir->GateLength),
        B::Int(kSettings, "DirGateType", &dir->GateType).Within(0, 2),
        B::Int(kSettings, "DirDrawMode", &dir->DrawMode).Within(0, 6),
        B::Int(kSettings, "DirPalette", &dir->Palette).Within(0, kLastColorMap),
        B::Int(kSettings, "DirContouredColors", &dir->ContouredColors),
        B::Int(kSettings, "DirColouredWaterfall", &dir->ColouredWaterfall),
        B::Int(kSettings, "DirNormalizeZeroDeg", &dir->NormalizeZeroDeg),
        B::Int(kSettings, "DirPolarNormalizeZeroDeg", &dir->PolarNormalizeZeroDeg),
        B::Int(kSettings, "DirPolarSymetrical", &dir->PolarSymmetrical),
        B::Int(kSettings, "DirShowDI", &dir->ShowDI),
        B::Int(kSettings, "DirShowSonogramGrid", &dir->ShowSonogramGrid),
        B::Int(kSettings, "DirDItypeIdx", &dir->DITypeIdx),
        B::Int(kSettings, "DirPolarThickLine", &dir->PolarThickLine),
        B::Int(kSettings, "DirPolarThickGrid", &dir->PolarThickGrid),
    };
}

// Writes straight into the live records, so pointers obtained earlier show the loaded values.
void LoadViewSettings(const SettingsStore& store) {
    // Must come before the fallback below, which copies the thick lines' value just loaded: a
    // store with Four1ViewThickLines at 1 and no Four1ViewThickGrid ends with both fields at 1.
    LoadBindings(store, ViewSettingBindings());
    // Files written before the thick grid had a key of its own kept it under the thick
    // lines' key (written last, so the grid's value is the one there).
    if (!store.Find(kSettings, "Four1ViewThickGrid") && store.Find(kSettings, "Four1ViewThickLines"))
        GetFour1ViewSettings()->ThickGrid = GetFour1ViewSettings()->ThickLines;
}
// Uses the same list as the load, so a key or field changed there changes in both directions.
void SaveViewSettings(SettingsStore& store) { SaveBindings(store, ViewSettingBindings()); }
