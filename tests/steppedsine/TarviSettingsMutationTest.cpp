// Tarvi's settings file in the seeded damage sweep: whatever Tarvi.reg holds, the load never
// fails, every loaded value lies in its table, and a value not taken keeps its start value.
#include "audio/StoredDeviceChoice.h"
#include "fr/FrCompData.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/TarviSettingsPersistence.h"
#include "support/RecordingMessages.h"
#include "support/SettingsSweep.h"

#include <gtest/gtest.h>

using namespace tarvi;

namespace {

// Two wave devices each way and no stream server, given once instead of probed per file.
const PresentAudioDevices kTwoWaveDevices{0, 2, 2, {}};

SettingsSweep TarviSettingsFile() {
    SettingsSweep sweep;
    sweep.name = "Tarvi settings file";
    sweep.bindings = [] { return TarviSettingBindings(); };
    sweep.load = [](const SettingsStore& store) { LoadTarviSettings(store, kTwoWaveDevices); };
    // The device choice is checked against the devices present after it is read, and
    // compensation is off when the named curve does not load.
    sweep.derivedNames = {"DeviceDriverType", "WDMInpDeviceNum", "WDMOutDeviceNum", "UseMicComp"};
    return sweep;
}

}  // namespace

TEST(TarviSettingsMutations, SettingsFile) {
    InitAllTarviSettings();
    GetMicFrComp().Clear();
    GetMicFrComp().UseForResponses = 0;
    SettingsStore start;
    SaveTarviSettings(start);
    const SettingsSweep sweep = TarviSettingsFile();
    ReaderCase row = SettingsSweepRow(sweep, start, {start.Print(), TableBoundSeed(sweep.bindings())});
    // Fewer of Tarvi's values have a table than Kelvo's, most damage lands on a line the
    // parser skips, and a damaged calibration value mostly stays within its wide range: about
    // one damaged file in 600 holds a value the load must refuse, so the sweep is longer.
    row.minRefusedShare = 0.001;
    ExpectReaderSurvivesMutations(row, 5000);
    RecordingMessages quiet;
    InitAllTarviSettings();
    GetMicFrComp().Clear();
}
