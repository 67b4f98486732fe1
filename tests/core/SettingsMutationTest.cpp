// The settings file in the seeded damage sweep: whatever the file holds, the load never
// fails, every loaded value lies in its binding's table, and a value the load did not take
// is back at its start value.
#include "AllSettings.h"

#include "core/SettingsRecords.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/SettingsSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A file with only the values that size buffers and index tables, so that most damage
// lands on one of them.
std::string SizingSeed() {
    const std::vector<std::string> names = {
        "RtaFFTlen",    "TfFFTlen",       "RtaSamplerate",       "TfSamplerate",          "RtaWinType",
        "TfWinType",    "PirMlsLength",   "PirLength",           "PirSampleRate",         "PirTrAcqLen",
        "PirNumAverages", "PirAnalysisFftLenght", "PirAnalysisSpectrumWindow", "SpectrumGenType", "MultitoneRes",
        "TranGenPulseSamples", "TranGenBurstCycles", "RtaFrSmoothing", "TranFrSmoothing", "CSDfftlen"};
    int page = 0;
    SettingsStore seed;
    for (const SettingBinding& b : AllBindings(&page))
        if (b.kind == SettingBinding::Kind::Int && std::find(names.begin(), names.end(), b.name) != names.end())
            seed.WriteProfileInt(b.section, b.name, *static_cast<const int*>(b.field));
    seed.WriteProfileFloat("Devices", "ADDAtransientsIdx", 2);
    seed.WriteProfileFloat("Settings", "GenSineFr", 1000);
    seed.WriteProfileFloat("Settings", "CSDriseTime", 0.2f);
    seed.WriteProfileDouble("Settings", "Oct3SplMagnTop", 100);
    return seed.Print();
}

// Kelvo's settings as one file; the names the load derives or fixes itself are left to
// their own tests.
SettingsSweep KelvoSettings() {
    SettingsSweep sweep;
    sweep.name = "settings file";
    // The measurement page is bound to an int of the caller's: loads and bindings share one.
    auto page = std::make_shared<int>(0);
    sweep.bindings = [page] { return AllBindings(page.get()); };
    sweep.load = [page](const SettingsStore& store) { LoadAll(store, page.get()); };
    sweep.derivedNames = {"LastPirMeasurementMode", "MultitoneUseFilter", "UseMicComp",
                          "UseMicSpectrumComp",     "UseMouthFRComp",     "Four1ViewThickLines"};
    return sweep;
}

}  // namespace

TEST(SettingsMutations, SettingsFile) {
    // The records at their start values, kept as a file to return to before every read.
    InitRtaSettings();
    InitTfSettings();
    InitFrViewSettings();
    InitFour2ViewSettings();
    InitFour1ViewSettings();
    SettingsStore start;
    int page = 0;
    SaveAll(start, &page);
    ExpectReaderSurvivesMutations(SettingsSweepRow(KelvoSettings(), start, {start.Print(), SizingSeed()}), 2000);
    RecordingMessages quiet;
    LoadAll(start, &page);
}
