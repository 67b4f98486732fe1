// Tarvi's settings: a first start gives every default and writes every value at exit,
// values of the wrong size or outside their table keep the default, a lost compensation
// file turns compensation off, and stale device choices fall back.
#include "fr/FrCompData.h"
#include "platform/SettingsStore.h"
#include "steppedsine/TarviDeviceRecords.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/TarviSettingsPersistence.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include "support/KeptServerChoice.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tarvi;

namespace {

// Settings and microphone compensation are global and outlive a test. Each test here starts from
// the defaults, with no curve loaded and compensation off, whatever an earlier test left behind.
class TarviSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitAllTarviSettings();
        GetMicFrComp().Clear();
        GetMicFrComp().UseForResponses = 0;
    }
};

}  // namespace

TEST_F(TarviSettingsTest, EmptyStoreGivesTheDefaultsAndExitWritesThemAll) {
    SettingsStore empty;
    RecordingMessages messages;
    // A value that is absent from the store is a normal first start, so the load keeps the default
    // and shows no message.
    LoadTarviSettings(empty);
    EXPECT_TRUE(messages.shown.empty());
    const TarviSettings& t = *GetTarviSettings();
    EXPECT_EQ(t.NumChannels, 2);
    EXPECT_EQ(t.SampleRate, 48000);
    EXPECT_EQ(t.TarviResolution, 12);
    EXPECT_FLOAT_EQ(t.TarviGenLevel, -3);
    EXPECT_FLOAT_EQ(t.TarviIntgTime, 0.2f);
    EXPECT_FLOAT_EQ(tarvi::GetDeviceSettings()->MicSens, 5);
    EXPECT_EQ(tarvi::GetGraphColors()->word[0], Rgb(0, 255, 0));
    EXPECT_EQ(tarvi::GetBwGraphColors()->word[31], Rgb(64, 64, 64));
    EXPECT_EQ(GetMuteGenSwitchOff(), 1);
    EXPECT_EQ(tarvi::GetDecimalSeparatorChar(), '.');
    EXPECT_FLOAT_EQ(GetDistGraphSettings()->DistGraphLoDist, 0.00001f);

    SettingsStore saved;
    SaveTarviSettings(saved);
    // Equal counts mean that each binding wrote a value of its own. A binding left out, or two
    // sharing one section and name, would make the store smaller than the table.
    EXPECT_EQ(saved.ValueCount(), TarviSettingBindings().size());
    const std::string text = saved.Print();
    // These are the printed forms of defaults. Green, Rgb(0, 255, 0), is 255 * 256 = 65280, and
    // the grey Rgb(64, 64, 64) is 64 * 65536 + 64 * 256 + 64 = 4210752. Floats are stored as their
    // four bytes, lowest first, so 0.2f prints as cd cc 4c 3e.
    for (const char* line : {"\"plot1Color\" = int 65280", "\"BWOverlayColor15\" = int 4210752",
                             "\"OvrlyColor10\" = int 2139168", "\"TarviIntgTime\" = bin cd cc 4c 3e",
                             "\"DLimitVievThickGrid\" = int 0", "\"MicCompPath\" = str \"\"",
                             "\"DGplotview2ndOvr\" = int 0", "\"PcmFormat\" = int 2"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Each value in its own section.
    EXPECT_TRUE(saved.Contains("Devices", "UseMicComp"));
    EXPECT_TRUE(saved.Contains("Options", "FRplotDBtop"));
    EXPECT_TRUE(saved.Contains("Options", "DGplotviewTHD"));
    EXPECT_TRUE(saved.Contains("Settings", "DistGraphFrHigh"));
    // The same name under the other section must be absent, which catches a value filed in the
    // wrong place.
    EXPECT_FALSE(saved.Contains("Settings", "FRplotDBtop"));
}

// Good and damaged values share one store, to show that each value is judged by itself: a refused
// one keeps its default and does not stop its neighbours from loading.
TEST_F(TarviSettingsTest, StoredValuesSurviveARestartAndDamagedOnesKeepTheirDefaults) {
    SettingsStore store;
    store.WriteProfileFloat("Settings", "TarviTransientTime", 0.1f);
    store.WriteProfileFloat("Settings", "TarviIntgTime", 0.5f);
    store.WriteProfileFloat("Settings", "LinearityPowerReduction", 3.5f);
    store.WriteProfileInt("Settings", "TarviStopFr", 10000);  // a float stored as a DWORD
    const double eight = 44.0;
    // The stored size is what rules this value out: eight bytes cannot be a 4-byte float, so the
    // start frequency stays at 20 and no part of the double is read as a float.
    store.WriteProfileBinary("Settings", "TarviStartFr", &eight, 8);  // the wrong size
    store.WriteProfileInt("Settings", "SampleRate", 12345);           // not a rate of the combo
    store.WriteProfileInt("Settings", "TarviResolution", 0);          // would divide by zero
    store.WriteProfileInt("Options", "plotViewType", 2);
    LoadTarviSettings(store);
    const TarviSettings& t = *GetTarviSettings();
    EXPECT_FLOAT_EQ(t.TarviTransientTime, 0.1f);
    EXPECT_FLOAT_EQ(t.TarviIntgTime, 0.5f);
    EXPECT_FLOAT_EQ(GetLinearitySettings()->LinearityPowerReduction, 3.5f);
    EXPECT_FLOAT_EQ(t.TarviStopFr, 20000);
    EXPECT_FLOAT_EQ(t.TarviStartFr, 20);
    EXPECT_EQ(t.SampleRate, 48000);
    EXPECT_EQ(t.TarviResolution, 12);
    EXPECT_EQ(GetTarviGraphSettings()->plotViewType, 2);

    SettingsStore saved;
    // Saving writes the values now in memory, so the refused entries come out as their defaults in
    // the proper type and the next load can take them.
    SaveTarviSettings(saved);
    SettingsStore::Binary data;
    ASSERT_TRUE(saved.GetProfileBinary("Settings", "TarviStopFr", data));
    EXPECT_EQ(data.size(), 4u);  // overwritten as a 4-byte float
    // Without this reset the second load would prove nothing, since 0.1 and 3.5 would still be in
    // memory from the first.
    InitAllTarviSettings();
    LoadTarviSettings(saved);
    EXPECT_FLOAT_EQ(GetTarviSettings()->TarviTransientTime, 0.1f);
    EXPECT_FLOAT_EQ(GetLinearitySettings()->LinearityPowerReduction, 3.5f);
}

// Tarvi's calibration comes back within the devices dialog's ranges as the other programs' does:
// a value out of its range keeps its default, and a pair whose right full scale is out of range
// loses its difference, so that the shared record's right full scale and every level offset
// stay finite.
TEST_F(TarviSettingsTest, ACalibrationOutOfTheDevicesDialogsRangesFallsBack) {
    SettingsStore store;
    store.WriteProfileFloat("Devices", "LineInFSmV", 100000);
    // The left full scale of 100000 is itself accepted; it is the right one, worked out from it
    // and this difference, that leaves the range. The difference is therefore dropped to 0 and the
    // left value kept.
    store.WriteProfileFloat("Devices", "LRdiffdB", -14.895f);
    store.WriteProfileFloat("Devices", "ExtRightGain", -1);
    store.WriteProfileFloat("Devices", "LineOutFSmV", 0);
    LoadTarviSettings(store);
    const tarvi::DeviceSettings& d = *tarvi::GetDeviceSettings();
    EXPECT_EQ(d.LineInFSmV, 100000.0f);
    EXPECT_EQ(d.LRdiffdB, 0.0f);
    EXPECT_EQ(d.ExtRightGain, 1.0f);
    EXPECT_EQ(d.LineOutFSmV, 1000.0f);
    // The shared record derives its right full scale from the left one and the difference. With
    // the difference at 0 both sides are 100000.
    EXPECT_EQ(ToSharedDeviceSettings(d).RightLineInFSmV, 100000.0f);
}

TEST_F(TarviSettingsTest, LostCompensationFileTurnsCompensationOff) {
    TempFolder folder;
    SettingsStore store;
    store.WriteProfileInt("Devices", "UseMicComp", 1);
    store.WriteProfileString("Devices", "MicCompPath", (folder / "gone.mic").string());
    // Collects the messages shown while it lives, so that the loader's complaint can be checked.
    RecordingMessages messages;
    LoadTarviSettings(store);
    EXPECT_EQ(GetMicFrComp().UseForResponses, 0);
    EXPECT_FALSE(messages.shown.empty());  // the loader says why
    SettingsStore saved;
    // The save records the outcome of the load: the switch is 0 and the path is empty, so the next
    // start does not ask for the lost file again. The fallbacks -1 and "x" differ from the
    // expected values, so an entry that was not written would fail too.
    SaveTarviSettings(saved);
    EXPECT_EQ(saved.GetProfileInt("Devices", "UseMicComp", -1), 0);
    EXPECT_EQ(saved.GetProfileString("Devices", "MicCompPath", "x"), "");

    // A readable file stays on, with its path.
    const auto path = (folder / "mic.mic").string();
    // Each line holds a frequency and a level, and the five lines must give the five points
    // counted below.
    WriteWholeFile(path, "20 1\n100 0.5\n1000 0\n5000 -1\n20000 -2\n");
    // The store still has UseMicComp at 1 from above, since the load turned compensation off in
    // memory and not in this store. Replacing the path is enough to bring it back.
    store.WriteProfileString("Devices", "MicCompPath", path);
    LoadTarviSettings(store);
    EXPECT_EQ(GetMicFrComp().UseForResponses, 1);
    EXPECT_EQ(GetMicFrComp().PointCount(), 5);
    SaveTarviSettings(saved);
    EXPECT_EQ(saved.GetProfileString("Devices", "MicCompPath"), path);
}

TEST(TarviDeviceChoice, StaleChoicesFallBack) {
    struct Case { int driver, input, output, drivers, inputs, outputs, wantDriver, wantInput, wantOutput; };
    // Driver 0 is not part of the driver count, so with two drivers 2 is still valid while 3 falls
    // back to 0, as does -1. Wave devices count from 0: input 5 of 2 becomes 1, the last one, and
    // with no devices at all the index becomes 0.
    for (const Case& c : {Case{3, 0, 0, 2, 2, 2, 0, 0, 0}, Case{2, 0, 0, 2, 2, 2, 2, 0, 0},
                          Case{0, 5, 1, 0, 2, 2, 0, 1, 1}, Case{0, 5, 5, 0, 0, 0, 0, 0, 0},
                          Case{-1, 1, 0, 1, 3, 3, 0, 1, 0}}) {
        tarvi::DeviceSettings d;
        d.DeviceDriverType = c.driver;
        d.WDMInpDeviceNum = c.input;
        d.WDMOutDeviceNum = c.output;
        // The counts are passed in, so the outcome does not depend on the sound devices of the
        // machine running the test.
        ClampTarviDeviceChoice(d, c.drivers, c.inputs, c.outputs);
        EXPECT_EQ(d.DeviceDriverType, c.wantDriver) << c.driver;
        EXPECT_EQ(d.WDMInpDeviceNum, c.wantInput) << c.input << " of " << c.inputs;
        EXPECT_EQ(d.WDMOutDeviceNum, c.wantOutput);
    }
}

TEST_F(TarviSettingsTest, AServerNotRunningAtTheStartStaysChosenInTheFileWrittenNext) {
    // The shared check receives Tarvi's save and load as callbacks, along with the section that
    // holds its device values. The load is handed the list of present devices, so a server can be
    // missing from it without touching a real one.
    ExpectServerNotRunningStaysChosen("Devices", [](SettingsStore& store) { SaveTarviSettings(store); },
                                      [](const SettingsStore& store, const PresentAudioDevices& present) {
                                          LoadTarviSettings(store, present);
                                      });
}

TEST(TarviBuffers, AllocatedAndZeroed) {
    // The loop reads through the buffers, so a failed allocation must end the test here.
    ASSERT_EQ(AllocGlobalBuffers(), 1);
    for (float* b : {GetExcitationBuffer(), GetLeftCaptureBuffer(), GetRightCaptureBuffer()}) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b[0], 0.0f);
        // Reading the last element as well as the first checks that the zeroing reaches the full
        // buffer length.
        EXPECT_EQ(b[kTarviBufferLength - 1], 0.0f);
    }
    // The two channels need separate memory, or recording one would overwrite the other.
    EXPECT_NE(GetLeftRecordBuffer(), GetRightRecordBuffer());
    // Freeing also resets the pointer, so the getter returns null instead of released memory. Code
    // that needs the buffers afterwards has to call AllocGlobalBuffers again.
    FreeGlobalBuffers();
    EXPECT_EQ(GetExcitationBuffer(), nullptr);
}
