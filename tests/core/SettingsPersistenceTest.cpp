// Settings persistence: which values are stored under which names, that each survives a
// save and the next start's load, and the fallbacks and derived values of the load.
#include "AllSettings.h"
#include "core/CoreSettingsPersistence.h"
#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "dsp/Multitone.h"
#include "dsp/SignalGenerator.h"
#include "platform/SettingsStore.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// One expected entry of the settings file. The kind letter is compared with what KindLetter gives
// for the program's binding, so a right name with a wrong storage type counts as a mismatch.
struct StoredName {
    const char* name;
    char kind; // i integer, f 4-byte float, d 8-byte double, t text
};

// The stored values of the program's settings file, section by section.
const std::vector<StoredName> kOptionsNames = {
    {"plot1Color", 'i'}, {"plot2Color", 'i'}, {"plot3Color", 'i'}, {"targetColor", 'i'},
    {"gridColor", 'i'}, {"subGridColor", 'i'}, {"tickColor", 'i'}, {"cursorColor", 'i'},
    {"markerColor", 'i'}, {"graphBkgColor", 'i'}, {"OverlayColor1", 'i'}, {"OverlayColor2", 'i'},
    {"OverlayColor3", 'i'}, {"OverlayColor4", 'i'}, {"OverlayColor5", 'i'}, {"OverlayColor6", 'i'},
    {"OverlayColor7", 'i'}, {"OverlayColor8", 'i'}, {"OverlayColor9", 'i'}, {"OverlayColor10", 'i'},
    {"OverlayColor11", 'i'}, {"OverlayColor12", 'i'}, {"OverlayColor13", 'i'},
    {"OverlayColor14", 'i'}, {"OverlayColor15", 'i'}, {"BWplot1Color", 'i'}, {"BWplot2Color", 'i'},
    {"BWplot3Color", 'i'}, {"BWtargetColor", 'i'}, {"BWgridColor", 'i'}, {"BWsubGridColor", 'i'},
    {"BWtickColor", 'i'}, {"BWcursorColor", 'i'}, {"BWmarkerColor", 'i'}, {"BWgraphBkgColor", 'i'},
    {"BWOverlayColor1", 'i'}, {"BWOverlayColor2", 'i'}, {"BWOverlayColor3", 'i'},
    {"BWOverlayColor4", 'i'}, {"BWOverlayColor5", 'i'}, {"BWOverlayColor6", 'i'},
    {"BWOverlayColor7", 'i'}, {"BWOverlayColor8", 'i'}, {"BWOverlayColor9", 'i'},
    {"BWOverlayColor10", 'i'}, {"BWOverlayColor11", 'i'}, {"BWOverlayColor12", 'i'},
    {"BWOverlayColor13", 'i'}, {"BWOverlayColor14", 'i'}, {"BWOverlayColor15", 'i'},
    {"GridStyle", 'i'}, {"IsBWBkgColor", 'i'}, {"GraphTickMarks", 'i'}, {"GraphVertSubGrid", 'i'},
    {"TopMagnSpinMoveGraph", 'i'}, {"PirViewThickGrid", 'i'},
};
// ADDAtransientsIdx is listed as a float although the record holds an integer. The right input's
// full scale has no entry, since the load works it out from LineInFSmV and LRdiffdB.
const std::vector<StoredName> kDevicesNames = {
    {"DeviceDriverType", 'i'}, {"AsioDeviceNum", 'i'}, {"AsioDeviceName", 't'}, {"AsioNumInpCh", 'i'},
    {"AsioNumOutCh", 'i'},
    {"AsioInpOffset", 'i'}, {"AsioOutOffset", 'i'}, {"InpDeviceNum", 'i'}, {"OutDeviceNum", 'i'},
    {"PcmFormat", 'i'}, {"UseMic", 'i'}, {"LineInFSmV", 'f'}, {"LineOutFSmV", 'f'},
    {"LRdiffdB", 'f'}, {"ExtLeftGain", 'f'}, {"ExtRightGain", 'f'}, {"MicSens", 'f'},
    {"PowerAmpGain", 'f'}, {"ADDAtransientsIdx", 'f'}, {"UseMicComp", 'i'},
    {"UseMicSpectrumComp", 'i'}, {"MicCompPath", 't'}, {"UseMouthFRComp", 'i'},
    {"MouthCompPath", 't'},
};
// 267 names: the single-channel view's thick lines and thick grid each under a key of its own,
// and the delay for phase estimation.
const std::vector<StoredName> kSettingsNames = {
    {"CSDmaxSlices", 'i'}, {"CSDshift", 'i'}, {"CSDfftlen", 'i'}, {"CSDbSmooth", 'i'},
    {"CSDbLogFrAxis", 'i'}, {"CSDbRemoveAntialias", 'i'}, {"CSDsmoothingRes", 'i'},
    {"CSDriseTime", 'f'}, {"CSDdBrange", 'f'}, {"CsdDrawMode", 'i'}, {"CsdPaletteType", 'i'},
    {"CsdContouredColors", 'i'}, {"CsdColoredWaterfall", 'i'}, {"CsdShowSonogramGrid", 'i'},
    {"CsdShowThickLines", 'i'}, {"CsdShowThickGrid", 'i'}, {"BDDrawMode", 'i'},
    {"BDFrAxisRes", 'i'}, {"BDUseFrComp", 'i'}, {"BDColoredWaterfall", 'i'},
    {"BDContouredColors", 'i'}, {"BDdBrange", 'f'}, {"BDFrHigh", 'f'}, {"BDFrLow", 'f'},
    {"BDNumPeriods", 'i'}, {"BDStepsPerPeriod", 'i'}, {"BDColorPallete", 'i'},
    {"BDShowSonogramGrid", 'i'}, {"BurstShowThickLines", 'i'}, {"BurstShowThickGrid", 'i'},
    {"SpectrumGenType", 'i'}, {"TfGenType", 'i'}, {"DitherType", 'i'}, {"TwoSineType", 'i'},
    {"GenSpeechTypeNoise", 'i'}, {"GenSineFr", 'f'}, {"GenSineFr1User", 'f'},
    {"GenSineFr2User", 'f'}, {"GenTwoSineRatioUser", 'f'}, {"GenSineLevelFS", 'f'},
    {"GenPeakLevel", 'f'}, {"GenPinkCutOff", 'f'}, {"MultitoneType", 'i'}, {"MultitoneRes", 'i'},
    {"MultitoneFhigh", 'f'}, {"MutitoneFlow", 'f'}, {"MultitoneUseFilter", 'i'},
    {"MultitoneFileString", 't'}, {"TranGenKind", 'i'}, {"TranGenSigType", 'i'},
    {"TranGenBurstSineFr", 'f'}, {"TranGenBurstShape", 'i'}, {"TranGenBurstCycles", 'i'},
    {"TranGenAddHalfSine", 'i'}, {"TranGenTriggerInRightCh", 'i'}, {"TranGenPulseSamples", 'i'},
    {"TranGenInvert pulse", 'i'}, {"TranGenLinkGenAndRec", 'i'}, {"TranLevelFS", 'f'},
    {"TranMultitoneType", 'i'}, {"TranTwoSineType", 'i'}, {"TranGenSineFr", 'f'},
    {"TranGenSineFr1User", 'f'}, {"TranGenSineFr2User", 'f'}, {"TranGenTwoSineRatioUser", 'f'},
    {"TranGenSineLevelFS", 'f'}, {"TranGenPeakLevel", 'f'}, {"TranGenPinkCutOff", 'f'},
    {"TranGenNoiseSpeechType", 'i'}, {"LastPirMeasurementMode", 'i'}, {"PirMlsLength", 'i'},
    {"PirLength", 'i'}, {"PirSampleRate", 'i'}, {"PirNumAverages", 'i'}, {"PirInputChannel", 'i'},
    {"PirInvertPhase", 'i'}, {"Pir2Channel", 'i'}, {"PirFrAveraging", 'i'}, {"PirMsineType", 'i'},
    {"PirLogFrSweep", 'i'}, {"PirSpeechActivation", 'i'}, {"PirPinkCuttOff", 'f'},
    {"PirOutVolume", 'f'}, {"PirTrAcqLen", 'i'}, {"PirTriggeredAcq", 'i'},
    {"PirTriggerWaitTime", 'f'}, {"PirTriggerChannel", 'i'}, {"PirTriggerSlope", 'i'},
    {"PirTriggerValFS", 'f'}, {"PirTriggerPreDelaySamples", 'i'}, {"PirCloseOnRecording", 'i'},
    {"PirAnalysisEtcWindow", 'i'}, {"PirAnalysisFftLenght", 'i'}, {"PirAnalysisGateWindow", 'i'},
    {"PirAnalysisSpectrumWindow", 'i'}, {"PirAnalysisGateWarning", 'i'}, {"PirAnalysisPhaseDelay", 'f'},
    {"PirViewThickPen", 'i'},
    {"TranSpectrumMode", 'i'}, {"TranLevelUnits", 'i'}, {"TranSPLunits", 'i'},
    {"TranStdWeighting", 'i'}, {"TranShowRMS", 'i'}, {"TranFiteredSmoothing", 'i'},
    {"TranFrAxisType", 'i'}, {"TranFrSmoothing", 'i'}, {"TranFrThickLine", 'i'},
    {"TranFrThickGrid", 'i'}, {"RtaSpectrumMode", 'i'}, {"RtaLevelUnits", 'i'},
    {"RtaSPLunits", 'i'}, {"RtaStdWeighting", 'i'}, {"RtaShowRMS", 'i'},
    {"RtaFiteredSmoothing", 'i'}, {"RtaFrAxisType", 'i'}, {"RtaFrSmoothing", 'i'},
    {"RtaShowTHD", 'i'}, {"RtaNormalizeTHDFullPower", 'i'}, {"RtaShowTHDA", 'i'},
    {"RtaShowIMD", 'i'}, {"RtaShowLowOrdImd", 'i'}, {"RtaShowMultitoneDist", 'i'},
    {"RtaDistFrWeightedt", 'i'}, {"RtaThdnLowFr", 'f'}, {"RtaThickLines", 'i'},
    {"RtaThickGrid", 'i'}, {"RtaFFTlen", 'i'}, {"RtaInpCh", 'i'}, {"RtaSamplerate", 'i'},
    {"RtaNumAvg", 'i'}, {"RtaWinType", 'i'}, {"RtaGenType", 'i'}, {"TfChmode", 'i'},
    {"TfFFTlen", 'i'}, {"TfInpCh", 'i'}, {"TfSamplerate", 'i'}, {"TfNumAvg", 'i'},
    {"TfWinType", 'i'}, {"TfAvgType", 'i'}, {"TfFRaveraging", 'i'}, {"TfInvertPhase", 'i'},
    {"Four2ViewFilteredSmoothing", 'i'}, {"Four2ViewAxisType", 'i'}, {"Four2ViewSmoothing", 'i'},
    {"Four2ViewLevelUnits", 'i'}, {"Four2ViewAPLunits", 'i'}, {"Four2ViewSPLref283V", 'i'},
    {"Four2ViewThickLines", 'i'}, {"Four2ViewThickGrid", 'i'}, {"Four1ViewFilteredSmoothing", 'i'},
    {"Four1ViewAxisType", 'i'}, {"Four1ViewSmoothing", 'i'}, {"Four1ViewLevelUnits", 'i'},
    {"Four1ViewAPLunits", 'i'}, {"Four1ViewSPLref283V", 'i'}, {"Four1ViewThickLines", 'i'},
    {"Four1ViewThickGrid", 'i'},
    {"FrViewFilteredSmoothing", 'i'}, {"FrViewAxisType", 'i'}, {"FrViewSmoothing", 'i'},
    {"FrViewLevelUnits", 'i'}, {"FrViewAPLunits", 'i'}, {"FrViewSPLref283V", 'i'},
    {"ShowPercentageDist", 'i'}, {"FrDistLowest", 'f'}, {"FrThickLine", 'i'},
    {"FrDFTThickLine", 'i'}, {"FrThickGrid", 'i'}, {"FrDFTThickGrid", 'i'}, {"Use64bitFFT", 'i'},
    {"DirDBrange", 'f'}, {"DirGateStart", 'f'}, {"DirGateLength", 'f'}, {"DirGateType", 'i'},
    {"DirDrawMode", 'i'}, {"DirPalette", 'i'}, {"DirContouredColors", 'i'},
    {"DirColouredWaterfall", 'i'}, {"DirNormalizeZeroDeg", 'i'}, {"DirPolarNormalizeZeroDeg", 'i'},
    {"DirPolarSymetrical", 'i'}, {"DirShowDI", 'i'}, {"DirShowSonogramGrid", 'i'},
    {"DirDItypeIdx", 'i'}, {"DirPolarThickLine", 'i'}, {"DirPolarThickGrid", 'i'},
    {"DecimalSeparatorChar", 'i'}, {"OnLoadCursorPosFlag", 'i'}, {"SplStopOnLogged", 'i'},
    {"SplShowLocalTime", 'i'}, {"SplMagnRange", 'f'}, {"SplMagnTop", 'f'},
    {"SplWeightingChar", 'i'}, {"LeqWeightingChar", 'i'}, {"SplIntgTimeChar", 'i'},
    {"SplSampleRate", 'i'}, {"SplShowThickLine", 'i'}, {"SplThickGrid", 'i'},
    {"OctSplAvgMode", 'i'}, {"OctSplNRtype", 'i'}, {"OctSplWeightChar", 'i'},
    {"OctSplMagnTop", 'f'}, {"OctSplMagnRange", 'f'}, {"OctSplUsrIntgTime", 'f'},
    {"OctSplbThickLine", 'i'}, {"OctSplThickGrid", 'i'}, {"Oct3SplAvgMode", 'i'},
    {"Oct3SplWeightChar", 'i'}, {"Oct3SplbDiffuseField", 'i'}, {"Oct3SplShowSpecLoudness", 'i'},
    {"Oct3SplMagnTop", 'd'}, {"Oct3SplMagnRange", 'd'}, {"Oct3SplUsrIntgTime", 'd'},
    {"Oct3SplSoneRange", 'd'}, {"Oct3SplbThickLine", 'i'}, {"Oct3SplThickGrid", 'i'},
    {"TROct3SplAvgMode", 'i'}, {"TROct3SplWeightChar", 'i'}, {"TROct3SplbDiffuseField", 'i'},
    {"TROct3SplShowSpecLoudness", 'i'}, {"TROct3SplMagnTop", 'd'}, {"TROct3SplMagnRange", 'd'},
    {"TROct3SplUsrIntgTime", 'd'}, {"TROct3SplSoneRange", 'd'}, {"TROct3ColoredCurves", 'i'},
    {"TROct3PaletteType", 'i'}, {"TROct3SteppedColors", 'i'}, {"TROct3NumStepsIdx", 'i'},
    {"TROct3StepTimeIdx", 'i'}, {"TROct3VievMode", 'i'}, {"TROct3SplbThickLine", 'i'},
    {"TROct3SplThickGrid", 'i'}, {"2Ch3OctAvgMode", 'i'}, {"2Ch3OctWeightChar", 'i'},
    {"2Ch3OctMagnTop", 'd'}, {"2Ch3OctMagnRange", 'd'}, {"2Ch3OctUsrIntgTime", 'd'},
    {"2Ch3OctDisplayMode", 'i'}, {"2Ch3OctThickLine", 'i'}, {"2Ch3OctSplThickGrid", 'i'},
    {"AcEstExtendedRange", 'i'}, {"AcEstMethod", 'i'}, {"AcParGraphType", 'i'},
    {"AcParGraphStepped", 'i'}, {"AcParRangeSec", 'd'}, {"AcParMinSec", 'd'}, {"AcParRangeMS", 'd'},
    {"AcParMinMS", 'd'}, {"AcParRangeDB", 'd'}, {"AcParMinDB", 'd'}, {"AcParThickGrid", 'i'},
    {"EnvironmentTemperature", 'd'}, {"EnvironmentHumidity", 'd'}, {"EnvironmentSoundSpeed", 'd'},
    {"DestinationDir", 't'}, {"TurntablePauseTime", 'i'}, {"SpatialGenType", 'i'},
    {"SpatialAutoMode", 'i'}, {"TurntableExePath", 't'}, {"PCIPaddressh", 't'},
    {"TurntableIPaddress", 't'}, {"TTDriverType", 'i'}, {"TTportNum", 'i'},
    {"TTuseAcceleration", 'i'}, {"StiOctSpeechType", 'i'}, {"StiOctIntgTime", 'f'},
    {"StiOctUseLspn", 'i'},
};

// The frequency-response layer's two curves as these settings see them: a file loads when
// `accepts` says so, a failed or empty load leaves the curve without a file.
struct FakeCurves {
    // Indexed by the hooks' `mouth` flag: false is 0, true is 1.
    CompensationChoice curve[2]; // microphone, mouth
    // The non-empty paths asked for, in order of the requests, whether accepted or not.
    std::vector<std::string> loaded;
    // A prefix test: rfind with start position 0 can match only at the beginning. No file is
    // touched, and a test may put in a rule of its own.
    std::function<bool(const std::string&)> accepts = [](const std::string& path) {
        return path.rfind("/curves/", 0) == 0;
    };

    // The three functions are, in order: load a curve, set its flags, and read its present state.
    // They capture `this`, so the object must outlive each load or save made while they are
    // installed.
    CompensationCurveHooks Hooks() {
        return {[this](bool mouth, const std::string& path) {
                    // An empty path asks for the curve to be cleared, so it is not noted as a
                    // load.
                    if (!path.empty())
                        loaded.push_back(path);
                    const bool ok = !path.empty() && accepts(path);
                    // A rejected path also drops the one held before. The flags stay as they are
                    // here; changing them is left to the second function.
                    curve[mouth].Path = ok ? path : "";
                    return ok;
                },
                [this](bool mouth, int useComp, int useSpectrumComp) {
                    // The flags are taken as given, without a look at the path, so a test sees
                    // exactly what the settings code asked for.
                    curve[mouth].UseComp = useComp;
                    curve[mouth].UseSpectrumComp = useSpectrumComp;
                },
                [this](bool mouth) { return curve[mouth]; }};
    }
};

// An integer stored as a float shares the letter of a float, because the letters describe the form
// in the file and not the field in memory.
char KindLetter(SettingBinding::Kind kind) {
    switch (kind) {
    case SettingBinding::Kind::Int: return 'i';
    case SettingBinding::Kind::Float:
    case SettingBinding::Kind::IntAsFloat: return 'f';
    case SettingBinding::Kind::Double: return 'd';
    case SettingBinding::Kind::Text: return 't';
    }
    // Matches no letter in the lists, so a kind without a letter of its own makes the name test
    // fail.
    return '?';
}

// A value of the binding's own table, different from binding to binding where the table
// allows: its list entries in turn, or a step inside its range; `free` without a table.
double InTableValue(const SettingBinding& b, int n, double free) {
    // A list of allowed values goes before the range. With three entries, n = 7 picks index 7 % 3
    // = 1.
    if (!b.oneOf.empty())
        return b.oneOf[static_cast<std::size_t>(n) % b.oneOf.size()];
    // Bounds this wide mean that the binding sets no real limits, and scaling between them would
    // give useless or overflowing numbers.
    if (b.low < -1e300 && b.high > 1e300)
        return free;
    // Both ends can be reached: for 0..3 and n = 5 the result is 0 + 5 % 4 = 1. The span is capped
    // at 1e9 before the cast, since converting a double too large for long long is undefined.
    if (b.kind == SettingBinding::Kind::Int || b.kind == SettingBinding::Kind::IntAsFloat)
        return b.low + static_cast<double>(n % (static_cast<long long>(std::min(b.high - b.low, 1e9)) + 1));
    // Takes 1/9 to 7/9 of the range, so the bounds themselves are not used. For 0..90 and n = 8
    // the step is 8 % 7 + 1 = 2 and the value 90 * 2 / 9 = 20.
    return b.low + (b.high - b.low) * ((n % 7) + 1) / 9.0;
}

// Every test leaves the process-wide records as it found them.
class SettingsPersistence : public ::testing::Test {
protected:
    // The records are process-wide, so their state is saved into a store in memory before the test
    // body runs.
    void SetUp() override { SaveAll(snapshot_, &snapshotPage_); }
    void TearDown() override {
        // The hooks of a test point into a FakeCurves that is local to its body and is gone by
        // now. They must be removed before the load below, which would otherwise call into a
        // destroyed object.
        SetCompensationCurveHooks({});
        RecordingMessages quiet;
        LoadAll(snapshot_, &snapshotPage_);
    }
    // The messages shown during the test body. Each test gets a new fixture object, so the list
    // starts empty.
    RecordingMessages messages;

private:
    SettingsStore snapshot_;
    // The measurement page belongs to the caller of the save and load functions and not to the
    // records, so it is kept next to the snapshot.
    int snapshotPage_ = 0;
};

}  // namespace

// Compares the bindings with the lists above in both directions. Name and kind are compared as a
// pair, so a changed kind is reported twice: the listed pair is not stored and the stored pair is
// not listed.
TEST_F(SettingsPersistence, StoredNamesAndKindsAreExactlyTheProgramsOwn) {
    int page = 0;
    // Sets merge a name that the program binds twice. The lists are held to a stricter rule, the
    // size check below, which finds a name listed twice.
    std::map<std::string, std::set<std::pair<std::string, char>>> bound;
    for (const SettingBinding& b : AllBindings(&page))
        bound[b.section].insert({b.name, KindLetter(b.kind)});
    const std::map<std::string, const std::vector<StoredName>*> expected = {
        {"Options", &kOptionsNames}, {"Devices", &kDevicesNames}, {"Settings", &kSettingsNames}};
    // The loop below walks only the expected sections; an additional section among the bindings
    // would pass unnoticed without this count.
    ASSERT_EQ(bound.size(), expected.size());
    for (const auto& [section, names] : expected) {
        std::set<std::pair<std::string, char>> want;
        for (const StoredName& n : *names)
            want.insert({n.name, n.kind});
        EXPECT_EQ(want.size(), names->size()) << section << ": a name listed twice";
        // A section without bindings gives an empty set here, so each of its listed names is then
        // reported as not stored.
        const auto& have = bound[section];
        for (const auto& n : want)
            EXPECT_TRUE(have.count(n)) << section << ": not stored: " << n.first << " (" << n.second << ")";
        for (const auto& n : have)
            EXPECT_TRUE(want.count(n)) << section << ": stored but not listed: " << n.first << " (" << n.second << ")";
    }
}

// Each bound field gets a value of its own, is saved, overwritten, and loaded back through
// the program's loaders; then the program's savers must write the very same values again.
TEST_F(SettingsPersistence, EveryValueSurvivesSaveThenLoadThenSave) {
    // Values that the load's own processing would otherwise change: a page the sheet has, a
    // built-in multitone curve, and compensation files the curve loader accepts.
    const std::map<std::string, int> fixedInts = {
        {"LastPirMeasurementMode", 2}, {"Use64bitFFT", 1}, {"MultitoneUseFilter", 1}};
    // The channels' level difference is held with the left full scale: a pair whose right full
    // scale is out of range loses the difference.
    const std::map<std::string, float> fixedFloats = {{"LRdiffdB", 0.5f}};
    const std::map<std::string, std::string> fixedTexts = {{"MultitoneFileString", "Filter_CTA2034A"},
                                                           {"MicCompPath", "/curves/mic 1.txt"},
                                                           {"MouthCompPath", "/curves/mouth.txt"}};
    FakeCurves curves;
    SetCompensationCurveHooks(curves.Hooks());

    int page = 0;
    SettingsStore saved;
    std::map<std::string, std::string> lastWritten; // "section/name" -> value as text
    {
        // The bindings point at the live records and at `page`, so writing through their fields
        // changes the program's own settings.
        std::vector<SettingBinding> bindings = AllBindings(&page);
        int n = 0;
        for (const SettingBinding& b : bindings) {
            // Counts from 1 and goes into the values, so that neighbouring bindings mostly differ
            // and two fields stored under each other's names show up.
            ++n;
            std::string text;
            // The field pointer has no type, and the kind decides what it may be cast to.
            // IntAsFloat is an int in memory and a float only in the file, so it must take the
            // integer branch.
            switch (b.kind) {
            case SettingBinding::Kind::Int:
            case SettingBinding::Kind::IntAsFloat: {
                const auto fixed = fixedInts.find(b.name);
                *static_cast<int*>(b.field) =
                    fixed != fixedInts.end() ? fixed->second : static_cast<int>(InTableValue(b, n, 10 + n));
                // The text is made from the field after the conversion, not from the number it
                // came from, so the comparison after the load starts from what the record really
                // held.
                text = std::to_string(*static_cast<int*>(b.field));
                break;
            }
            case SettingBinding::Kind::Float: {
                const auto fixed = fixedFloats.find(b.name);
                *static_cast<float*>(b.field) =
                    fixed != fixedFloats.end() ? fixed->second : static_cast<float>(InTableValue(b, n, 0.75 + n));
                // For floats, taking the text after narrowing matters: the double it came from may
                // have digits that a float cannot keep. std::to_string gives six decimals, so
                // smaller differences are left to the comparison of stored values at the end.
                text = std::to_string(*static_cast<float*>(b.field));
                break;
            }
            case SettingBinding::Kind::Double:
                *static_cast<double*>(b.field) = InTableValue(b, n, 0.125 + n);
                text = std::to_string(*static_cast<double*>(b.field));
                break;
            case SettingBinding::Kind::Text: {
                const auto fixed = fixedTexts.find(b.name);
                *static_cast<std::string*>(b.field) = fixed != fixedTexts.end() ? fixed->second : "text " + std::to_string(n);
                text = *static_cast<std::string*>(b.field);
                break;
            }
            }
            lastWritten[std::string(b.section) + "/" + b.name] = text;
        }
        // The bindings are saved directly and not through SaveAll. The core saver takes the
        // compensation choices from the curves' hooks, and the fake curves are still empty, so it
        // would replace the paths and flags just set.
        SaveBindings(saved, bindings);
        // Needed for the count at the end to agree, because the full save writes these additional
        // names as well.
        SaveMeterSecondNames(saved);  // what SaveAll writes beside the bindings
    }
    // Overwrite every field, so that a value the loader misses shows.
    for (const SettingBinding& b : AllBindings(&page)) {
        // `page` is overwritten too, since one of the bindings points at it.
        switch (b.kind) {
        case SettingBinding::Kind::Int:
        case SettingBinding::Kind::IntAsFloat: *static_cast<int*>(b.field) = -5; break;
        case SettingBinding::Kind::Float: *static_cast<float*>(b.field) = -5.5f; break;
        case SettingBinding::Kind::Double: *static_cast<double*>(b.field) = -5.5; break;
        case SettingBinding::Kind::Text: *static_cast<std::string*>(b.field) = "overwritten"; break;
        }
    }

    // Must bring back all fields from the store alone. The page, for example, goes from -5 to the
    // stored 2.
    LoadAll(saved, &page);
    // A load in which each value is acceptable has nothing to tell the user.
    EXPECT_TRUE(messages.shown.empty());
    // Each curve is loaded exactly once, the microphone's before the mouth's.
    EXPECT_EQ(curves.loaded, (std::vector<std::string>{"/curves/mic 1.txt", "/curves/mouth.txt"}));

    for (const SettingBinding& b : AllBindings(&page)) {
        std::string text;
        // The texts must be made by the same conversions as before the save, or equal values could
        // compare as different.
        switch (b.kind) {
        case SettingBinding::Kind::Int:
        case SettingBinding::Kind::IntAsFloat: text = std::to_string(*static_cast<int*>(b.field)); break;
        case SettingBinding::Kind::Float: text = std::to_string(*static_cast<float*>(b.field)); break;
        case SettingBinding::Kind::Double: text = std::to_string(*static_cast<double*>(b.field)); break;
        case SettingBinding::Kind::Text: text = *static_cast<std::string*>(b.field); break;
        }
        // A name bound twice holds the value written last (the single-channel view's
        // thick lines come back as its thick grid).
        EXPECT_EQ(text, lastWritten[std::string(b.section) + "/" + b.name]) << b.section << "/" << b.name;
    }

    // The second save uses the program's full saver and takes the compensation from the curves,
    // which the load has filled by now.
    SettingsStore again;
    SaveAll(again, &page);
    // Finds values that are written beside the bindings, or missing there; the loop below looks
    // only at names that have a binding.
    EXPECT_EQ(again.ValueCount(), saved.ValueCount());
    for (const SettingBinding& b : AllBindings(&page)) {
        const SettingsStore::Value* before = saved.Find(b.section, b.name);
        const SettingsStore::Value* after = again.Find(b.section, b.name);
        // Ends the test when a name is missing, because the next line dereferences both pointers.
        ASSERT_TRUE(before && after) << b.section << "/" << b.name;
        EXPECT_TRUE(*before == *after) << b.section << "/" << b.name;
    }
}

// The third-octave meters' thick-lines flags also go under a second name with the same value;
// the load reads only the first.
TEST_F(SettingsPersistence, ThickLinesAlsoGoUnderTheirSecondNames) {
    // The two meters get opposite flags in both passes, so a save or load that mixes them up
    // fails.
    for (int thick : {0, 1}) {
        GetOct3SplSettings()->ThickLine = thick;
        GetTrOct3SplSettings()->ThickLine = 1 - thick;
        SettingsStore store;
        SaveMeterSettings(store);
        // The fallback of -1 is no valid flag, so a second name that was not written fails
        // whichever flag is expected.
        EXPECT_EQ(store.GetProfileInt("Settings", "Oct3SplThickLines", -1), thick);
        EXPECT_EQ(store.GetProfileInt("Settings", "TROct3SplThickLines", -1), 1 - thick);
        // A number that neither flag has been given. If the load read the second names, the flags
        // would come back as 7.
        store.WriteProfileInt("Settings", "Oct3SplThickLines", 7);
        store.WriteProfileInt("Settings", "TROct3SplThickLines", 7);
        LoadMeterSettings(store);
        EXPECT_EQ(GetOct3SplSettings()->ThickLine, thick);
        EXPECT_EQ(GetTrOct3SplSettings()->ThickLine, 1 - thick);
    }
}

// Each stored value has a wrong size or type for its name, and the load must pass it over without
// converting it. The values set here first are the ones that have to remain.
TEST_F(SettingsPersistence, MissingOrWrongSizedValuesKeepTheStartValues) {
    DeviceSettings* dev = GetDeviceSettings();
    dev->LineInFSmV = 1000;
    dev->LRdiffdB = 0;
    dev->MicSens = 5;
    dev->PowerAmpGain = 1;
    FakeCurves curves;
    // Nothing below stores a microphone path, so this old one shows whether the load clears the
    // curve.
    curves.curve[0].Path = "/curves/left over.txt";
    SetCompensationCurveHooks(curves.Hooks());
    SettingsStore store;
    // 2000 would be an acceptable full scale; what turns it away is its size, 8 bytes where 4
    // belong.
    const double eightBytes = 2000;
    store.WriteProfileBinary("Devices", "LineInFSmV", &eightBytes, sizeof eightBytes);
    // Shorter than a float, so reading it as one would run past its end.
    const std::uint8_t threeBytes[3] = {1, 2, 3};
    store.WriteProfileBinary("Devices", "LRdiffdB", threeBytes, sizeof threeBytes);
    store.WriteProfileInt("Devices", "MicSens", 12);           // an integer where a float belongs
    store.WriteProfileString("Devices", "PowerAmpGain", "20"); // text where a float belongs
    int page = 0;
    LoadCoreSettings(store, &page);
    EXPECT_EQ(dev->LineInFSmV, 1000.0f);
    // The right full scale is worked out even when nothing was taken from the store: 1000 with a
    // difference of 0 dB gives 1000.
    EXPECT_EQ(dev->RightLineInFSmV, 1000.0f);
    EXPECT_EQ(dev->LRdiffdB, 0.0f);
    EXPECT_EQ(dev->MicSens, 5.0f);
    EXPECT_EQ(dev->PowerAmpGain, 1.0f);
    // A missing file name is no file, whatever the curve held.
    EXPECT_EQ(curves.curve[0].Path, "");
}

// The right full scale is left / 10^(difference / 20). A difference of -20 dB makes 2000 * 10 =
// 20000, and 40 dB makes 300 / 100 = 3.
TEST_F(SettingsPersistence, RightInputFullScaleFollowsTheChannelDifference) {
    struct Case { float lineIn, diffDb, right; };
    for (Case c : {Case{1000, 6.02f, 500.0f}, Case{2000, -20, 20000}, Case{1000, 0, 1000}, Case{300, 40, 3}}) {
        SettingsStore store;
        store.WriteProfileFloat("Devices", "LineInFSmV", c.lineIn);
        store.WriteProfileFloat("Devices", "LRdiffdB", c.diffDb);
        int page = 0;
        LoadCoreSettings(store, &page);
        // The tolerance is relative because the results reach from 3 to 20000. It also covers the
        // rounded 6.02 dB, which gives about 500.03 where the table says 500; the margin there is
        // 0.05.
        EXPECT_NEAR(GetDeviceSettings()->RightLineInFSmV, c.right, c.right * 1e-4) << c.lineIn << " " << c.diffDb;
    }
}

// A calibration that a settings file holds out of the ranges the devices dialog confirms is not
// loaded: each value keeps the value the load started from, and a left full scale and a
// difference that each lie in their ranges but give a right full scale out of its own lose the
// difference. No level offset downstream starts from an infinite or not-a-number full scale.
TEST_F(SettingsPersistence, ACalibrationOutOfTheDevicesDialogsRangesFallsBack) {
    // One value that the case puts into the settings file; entries a case does not name are absent
    // from its store.
    struct Stored { const char* entry; float value; };
    struct Case {
        std::vector<Stored> stored;
        // The values expected after the load. Those equal to the start values set in the loop
        // (1000, 0, 1, 5, 1) were either not stored or turned away.
        float lineIn, diffDb, right, leftGain, micSens, ampGain;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // In the first case both values are in range, but 100000 * 10^(14.895 / 20) is about 555600,
    // too much for the right input. The difference falls to 0 and the right side equals the left.
    // The last case is the counterpart that is taken whole: 50000 * 10^(6 / 20) is about 99763.
    const Case cases[] = {
        {{{"LineInFSmV", 100000}, {"LRdiffdB", -14.895f}}, 100000, 0, 100000, 1, 5, 1},
        {{{"LRdiffdB", -1000}}, 1000, 0, 1000, 1, 5, 1},
        {{{"LRdiffdB", 1000}}, 1000, 0, 1000, 1, 5, 1},
        {{{"LineInFSmV", 0}}, 1000, 0, 1000, 1, 5, 1},
        {{{"ExtLeftGain", -1}}, 1000, 0, 1000, 1, 5, 1},
        {{{"MicSens", inf}, {"PowerAmpGain", 1e6f}}, 1000, 0, 1000, 1, 5, 1},
        {{{"LineInFSmV", 50000}, {"LRdiffdB", -6}, {"ExtLeftGain", 10}}, 50000, -6, 99763.f, 10, 5, 1},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message. The value is part of it because two cases start
        // with the same entry.
        SCOPED_TRACE(std::string(c.stored.front().entry) + " " + std::to_string(c.stored.front().value));
        // The records keep what the previous case loaded, such as the left full scale of 100000,
        // so each case must set its start values again.
        DeviceSettings* dev = GetDeviceSettings();
        dev->LineInFSmV = 1000;
        dev->LRdiffdB = 0;
        dev->ExtLeftGain = 1;
        dev->MicSens = 5;
        dev->PowerAmpGain = 1;
        SettingsStore store;
        for (const Stored& v : c.stored) store.WriteProfileFloat("Devices", v.entry, v.value);
        int page = 0;
        LoadCoreSettings(store, &page);
        EXPECT_EQ(dev->LineInFSmV, c.lineIn);
        EXPECT_EQ(dev->LRdiffdB, c.diffDb);
        // The right full scale gets no start value above, so it is correct only if the load works
        // it out anew each time.
        EXPECT_NEAR(dev->RightLineInFSmV, c.right, c.right * 1e-4);
        EXPECT_EQ(dev->ExtLeftGain, c.leftGain);
        EXPECT_EQ(dev->MicSens, c.micSens);
        EXPECT_EQ(dev->PowerAmpGain, c.ampGain);
    }
}

// The index is stored as a float and converted by cutting off the fraction: 8.99 gives 8, where
// rounding would give 9. Converting 1e12 to int is undefined in C++, so such a value has to be
// turned away before the conversion.
TEST_F(SettingsPersistence, ConverterSettlingIndexIsTruncatedFromItsFloat) {
    struct Case { float stored; int index; };
    // An index no integer can hold leaves the start value (2).
    for (Case c : {Case{2.7f, 2}, Case{8.99f, 8}, Case{0.0f, 0}, Case{1e12f, 2}}) {
        // Set for each case, because the fallback is whatever the record held before the load.
        GetDeviceSettings()->ADDAtransientsIdx = 2;
        SettingsStore store;
        store.WriteProfileFloat("Devices", "ADDAtransientsIdx", c.stored);
        int page = 0;
        LoadCoreSettings(store, &page);
        EXPECT_EQ(GetDeviceSettings()->ADDAtransientsIdx, c.index) << c.stored;
    }
}

TEST_F(SettingsPersistence, DitherFollowsTheStoredType) {
    // The amplitudes of types 1 to 4 are 1/32767 = 3.0518509e-5 and that number divided by 4, 16
    // and 256. Type 0 turns dither off but still leaves the amplitude of type 4 in place.
    struct Case { int type; bool enabled; double amplitude; };
    // One least significant bit at 16, 18, 20 and 24 bits.
    for (Case c : {Case{0, false, 1.1921293e-7}, Case{1, true, 3.0518509e-5}, Case{2, true, 7.629627e-6},
                   Case{3, true, 1.9074068e-6}, Case{4, true, 1.1921293e-7}}) {
        SettingsStore store;
        store.WriteProfileInt("Settings", "DitherType", c.type);
        int page = 0;
        LoadCoreSettings(store, &page);
        EXPECT_EQ(IsDitherEnabled() != 0, c.enabled) << c.type;
        // A relative tolerance, since a fixed one wide enough for 3e-5 could hide an error in the
        // amplitudes near 1e-7.
        EXPECT_NEAR(GetDitherAmplitude(), c.amplitude, c.amplitude * 1e-6) << c.type;
    }
}

// The stored flag is 1 in all the cases, so the name alone decides the outcome: a built-in curve
// keeps the filter on, while an empty name or a file that cannot be loaded turns it off.
TEST_F(SettingsPersistence, MultitoneFilterComesBackFromItsName) {
    struct Case { const char* name; int useFilter; };
    // A curve file that cannot be loaded turns the filter off without a message at start.
    for (Case c : {Case{"", 0}, Case{"Filter_IEC60268_21", 1}, Case{"Filter_CTA2034A", 1},
                   Case{"/no/such/folder/curve.txt", 0}}) {
        // The recorder is shared by the cases; clearing it keeps a message from one case out of
        // the check of the next.
        messages.shown.clear();
        SettingsStore store;
        store.WriteProfileInt("Settings", "MultitoneUseFilter", 1);
        store.WriteProfileString("Settings", "MultitoneFileString", c.name);
        int page = 0;
        LoadCoreSettings(store, &page);
        EXPECT_EQ(GetGeneratorSettings()->MultitoneUseFilter, c.useFilter) << c.name;
        EXPECT_TRUE(messages.shown.empty()) << c.name;
        // The filter object is asked for its name only when the filter is on, as there is no curve
        // to name otherwise.
        if (c.useFilter) {
            EXPECT_EQ(GetMultitoneFilter()->Name(), c.name);
        }
    }
}

// All three flags are stored as 1 in each case, so a flag that ends at 0 was turned off by the
// load because its curve has no file.
TEST_F(SettingsPersistence, CompensationCurveIsUsedOnlyWhenItsFileLoads) {
    const std::string present = "/curves/present.txt";
    struct Case { bool hooks; std::string path; bool kept; };
    for (const Case& c : {Case{true, present, true}, Case{true, "/curves/missing.txt", false}, Case{true, "", false},
                          Case{false, present, false}}) {
        FakeCurves curves;
        // Replaces the default prefix rule, which would also accept "/curves/missing.txt".
        curves.accepts = [&](const std::string& path) { return path == present; };
        // Flags left on from before, and a curve of another file.
        for (CompensationChoice& curve : curves.curve)
            curve = {1, 1, "/curves/before.txt"};
        // Each pass installs hooks to its own curves, replacing those to the destroyed curves of
        // the pass before. Without hooks nothing can load a file, so even the good path must not
        // be kept.
        SetCompensationCurveHooks(c.hooks ? curves.Hooks() : CompensationCurveHooks{});
        SettingsStore store;
        for (const char* flag : {"UseMicComp", "UseMicSpectrumComp", "UseMouthFRComp"})
            store.WriteProfileInt("Devices", flag, 1);
        // Both curves get the same path, so one expectation serves for both.
        store.WriteProfileString("Devices", "MicCompPath", c.path);
        store.WriteProfileString("Devices", "MouthCompPath", c.path);
        int page = 0;
        LoadCoreSettings(store, &page);
        const std::string label = c.path + (c.hooks ? "" : " without the curves' hooks");
        // Without hooks the load cannot reach the fake curves. They still hold the old state,
        // which says nothing about the load.
        if (c.hooks) {
            for (const CompensationChoice& curve : curves.curve) {
                EXPECT_EQ(curve.UseComp, c.kept ? 1 : 0) << label;
                EXPECT_EQ(curve.Path, c.kept ? c.path : "") << label;
            }
            EXPECT_EQ(curves.curve[0].UseSpectrumComp, c.kept ? 1 : 0) << label;
            EXPECT_EQ(curves.curve[1].UseSpectrumComp, 0) << label; // the mouth has no spectrum flag
        }

        // What is saved is what the curves hold now.
        SettingsStore saved;
        // The hooks are still installed, so this save asks the curves. In the case without hooks
        // the choices must be written as off and without a file, not as the flags that were
        // loaded.
        SaveCoreSettings(saved, &page);
        EXPECT_EQ(saved.GetProfileInt("Devices", "UseMicComp", -1), c.kept ? 1 : 0) << label;
        EXPECT_EQ(saved.GetProfileInt("Devices", "UseMouthFRComp", -1), c.kept ? 1 : 0) << label;
        // The fallback "?" tells a missing entry from a stored empty text, which is the expected
        // result when the file was not kept.
        EXPECT_EQ(saved.GetProfileString("Devices", "MicCompPath", "?"), c.kept ? c.path : "") << label;
    }
}

// Flags changed while the program runs (in the compensation dialogs) are what the next
// exit writes: the curves are the one owner, the stored values only follow them.
TEST_F(SettingsPersistence, SavedCompensationFollowsTheCurvesAtExit) {
    // Uses the default rule of the fake, under which both paths that begin with "/curves/" would
    // load.
    FakeCurves curves;
    SetCompensationCurveHooks(curves.Hooks());
    SettingsStore store;
    // The load leaves the microphone flag at 0 with a.mic, and no mouth path is stored. Each value
    // checked at the end therefore differs from what was loaded.
    store.WriteProfileInt("Devices", "UseMicComp", 0);
    store.WriteProfileString("Devices", "MicCompPath", "/curves/a.mic");
    int page = 0;
    LoadCoreSettings(store, &page);
    // Changes the curves behind the settings' back, without a load. A saver that wrote its own
    // copy would still give a.mic and 0.
    curves.curve[0] = {1, 1, "/curves/b.mic"};
    curves.curve[1] = {1, 0, "/curves/mouth.txt"};
    SettingsStore saved;
    SaveCoreSettings(saved, &page);
    EXPECT_EQ(saved.GetProfileInt("Devices", "UseMicComp", -1), 1);
    // The microphone curve has a spectrum flag in the file; the mouth's has none, so only its use
    // flag and path are checked.
    EXPECT_EQ(saved.GetProfileInt("Devices", "UseMicSpectrumComp", -1), 1);
    EXPECT_EQ(saved.GetProfileString("Devices", "MicCompPath", "?"), "/curves/b.mic");
    EXPECT_EQ(saved.GetProfileInt("Devices", "UseMouthFRComp", -1), 1);
    EXPECT_EQ(saved.GetProfileString("Devices", "MouthCompPath", "?"), "/curves/mouth.txt");
}

// A page that the sheet does not have is replaced by 0 and not moved to the nearest page: both 4
// and 1000 open the first page, as -1 does.
TEST_F(SettingsPersistence, MeasurementPageOutsideTheSheetOpensTheFirstPage) {
    struct Case { int stored, loaded; };
    for (Case c : {Case{0, 0}, Case{2, 2}, Case{-1, 0}, Case{4, 0}, Case{1000, 0}}) {
        SettingsStore store;
        store.WriteProfileInt("Settings", "LastPirMeasurementMode", c.stored);
        // Starts at a page that no case expects, so a result of 0 shows that the load really wrote
        // it.
        int page = 1;
        LoadCoreSettings(store, &page);
        EXPECT_EQ(page, c.loaded) << c.stored;
    }
}

// The delay for phase estimation that the phase-delay dialog sets is in force at the next
// start; a stored delay outside the dialog's range, or none at all, leaves the delay as it was.
TEST_F(SettingsPersistence, DelayForPhaseComesBackAtTheNextStart) {
    int page = 0;
    // 10000 and -10000 are the ends of the accepted range and must themselves be kept.
    for (const float delay : {-2.5f, 10000.0f, -10000.0f}) {
        SettingsStore store;
        GetPirAnalysisSettings()->PreDelay = delay;
        SaveAll(store, &page);
        // Cleared between save and load, or the field would pass without being loaded.
        GetPirAnalysisSettings()->PreDelay = 0;
        LoadAll(store, &page);
        // An exact comparison is right here, since the delay is stored as the 4 bytes of the float
        // and not as rounded text.
        EXPECT_EQ(GetPirAnalysisSettings()->PreDelay, delay);
    }
    for (const bool stored : {true, false}) {
        SettingsStore store;
        // Has the size of a float, so it is its value beyond 10000 that turns it away and not its
        // form.
        const float outside = 12000;
        if (stored)
            store.WriteProfileBinary("Settings", "PirAnalysisPhaseDelay", &outside, sizeof outside);
        // Neither 0 nor the stored value, so both a reset to zero and a load of 12000, or of a
        // value cut to 10000, would be seen.
        GetPirAnalysisSettings()->PreDelay = 3;
        LoadAll(store, &page);
        EXPECT_EQ(GetPirAnalysisSettings()->PreDelay, 3.0f) << (stored ? "outside the range" : "not stored");
    }
}
