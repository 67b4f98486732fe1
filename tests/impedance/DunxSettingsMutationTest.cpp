// Dunx's settings file in the seeded damage sweep: whatever Dunx.reg holds, the load never
// fails, every loaded value lies in its table, and a value not taken keeps its start value.
#include "audio/StoredDeviceChoice.h"
#include "impedance/DunxSettings.h"
#include "impedance/DunxSettingsPersistence.h"
#include "support/RecordingMessages.h"
#include "support/SettingsSweep.h"

#include <gtest/gtest.h>

using namespace dunx;

namespace {

// Two wave devices each way and no stream server, given once instead of probed per file.
const PresentAudioDevices kTwoWaveDevices{0, 2, 2, {}};

SettingsSweep DunxSettingsFile() {
    SettingsSweep sweep;
    sweep.name = "Dunx settings file";
    sweep.bindings = [] { return DunxSettingBindings(); };
    sweep.load = [](const SettingsStore& store) { LoadDunxSettings(store, kTwoWaveDevices); };
    // The device choice is checked against the devices present after it is read.
    sweep.derivedNames = {"DeviceDriverType", "WDMInpDeviceNum", "WDMOutDeviceNum"};
    return sweep;
}

}  // namespace

TEST(DunxSettingsMutations, SettingsFile) {
    InitDunxSettings();
    SettingsStore start;
    SaveDunxSettings(start);
    const SettingsSweep sweep = DunxSettingsFile();
    ReaderCase row = SettingsSweepRow(sweep, start, {start.Print(), TableBoundSeed(sweep.bindings())});
    // Fewer of Dunx's values have a table than Kelvo's, and most damage lands on a line the
    // parser skips: about one damaged file in 130 holds a value the load must refuse.
    row.minRefusedShare = 0.005;
    ExpectReaderSurvivesMutations(row, 2000);
    RecordingMessages quiet;
    InitDunxSettings();
}
