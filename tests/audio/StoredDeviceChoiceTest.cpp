/*
 * Checks how a stored choice of sound device is matched against the servers now running, how it
 * survives when its server is absent, and how it is saved. DeviceDriverType 0 means the wave
 * devices, and a server at list index n has type n + 1 beside AsioDeviceNum n. ChoiceOf ties a
 * DeviceSettings record to the code under test, which writes its result back into that record. The
 * tests then compare the record with what the engine reports through SoundGetDriverType.
 */
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/StoredDeviceChoice.h"
#include "audio/WaveLayer.h"
#include "core/SettingsRecords.h"
#include "platform/SettingsStore.h"

#include "EngineDeviceChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fields are filled by position, so their order must match the declaration of
// DeviceChoiceFields. The parameter is a non-const reference because the callers read the outcome
// from d itself.
DeviceChoiceFields ChoiceOf(DeviceSettings& d) {
    return {d.DeviceDriverType, d.InpDeviceNum,  d.OutDeviceNum,  d.AsioDeviceNum,
            d.AsioNumInpCh,     d.AsioNumOutCh,  d.AsioInpOffset, d.AsioOutOffset,
            d.AsioDeviceName};
}

class StoredServerChoice : public EngineDeviceChoiceTest {};

}  // namespace

TEST_F(StoredServerChoice, NameChoosesTheServerWhereverItIsListed) {
    struct Case {
        const char* what;
        int driverType, number;
        std::string name;
        std::vector<std::string> running;
        int wantDriver, wantNumber;
        std::string wantName;
    };
    // With beta stored as type 2, number 1 and the list default, alpha, beta, the name is found at
    // index 2, giving type 3, number 2. With no name stored, number 1 picks alpha and its name is
    // filled in, while number 2 in a list of one falls back to type 0.
    const Case cases[] = {
        {"a server whose name sorts first started since", 2, 1, "beta", {"default", "alpha", "beta"}, 3, 2, "beta"},
        {"the same list as when chosen", 2, 1, "beta", {"default", "beta"}, 2, 1, "beta"},
        {"servers before it stopped", 3, 2, "beta", {"beta"}, 1, 0, "beta"},
        // The user's server stays chosen while it is not running, at the place last seen.
        {"not running, though as many servers are", 2, 1, "beta", {"default", "alpha"}, 2, 1, "beta"},
        {"not running, no server at all", 2, 1, "beta", {}, 2, 1, "beta"},
        {"not running, fewer servers than its place", 3, 2, "beta", {"default"}, 3, 2, "beta"},
        {"a file with the number only", 2, 1, "", {"default", "alpha"}, 2, 1, "alpha"},
        {"a file with the number only, beyond the list", 3, 2, "", {"default"}, 0, 2, ""},
        {"the wave devices chosen, a server name left over", 0, 1, "beta", {"default", "beta"}, 0, 1, "beta"},
    };
    for (const Case& c : cases) {
        DeviceSettings d;
        d.DeviceDriverType = c.driverType;
        d.AsioDeviceNum = c.number;
        d.AsioDeviceName = c.name;
        PresentAudioDevices present;
        present.driverCount = static_cast<int>(c.running.size());
        present.driverNames = c.running;
        ApplyDeviceChoice(ChoiceOf(d), present);
        EXPECT_EQ(d.DeviceDriverType, c.wantDriver) << c.what;
        // The engine tells only servers from wave devices: types 2 and 3 both read as 1 here.
        EXPECT_EQ(SoundGetDriverType(), c.wantDriver > 0 ? 1 : 0) << c.what;
        if (c.wantDriver > 0) {
            EXPECT_EQ(d.AsioDeviceNum, c.wantNumber) << c.what;
            // A running server is handed over at the place its name is listed at.
            const auto listed = static_cast<std::size_t>(d.AsioDeviceNum);
            // The name test skips servers that are not running: beta kept at number 1 while alpha
            // stands at that index has no listed place to compare.
            if (listed < c.running.size() && c.running[listed] == c.wantName)
                EXPECT_EQ(d.DeviceDriverType, d.AsioDeviceNum + 1) << c.what;
        }
        EXPECT_EQ(d.AsioDeviceName, c.wantName) << c.what;
    }
}

TEST_F(StoredServerChoice, StartChecksTheChoiceOnlyWhenTheEngineNeedsIt) {
    // A server no machine runs: when the choice is needed it stays the user's server, whose
    // open is refused, and the record to be written keeps it.
    static DeviceSettings stored;
    stored.DeviceDriverType = 2;
    stored.AsioDeviceNum = 1;
    stored.AsioDeviceName = "no server has this name";
    ApplyStoredDeviceChoiceWhenNeeded(&stored);
    EXPECT_EQ(stored.DeviceDriverType, 2);
    EXPECT_EQ(SoundGetDriverType(), 1);
    EXPECT_EQ(stored.DeviceDriverType, 2);
    EXPECT_EQ(stored.AsioDeviceName, "no server has this name");
    EXPECT_NE(SoundOpenOutput(2, 0, 48000, nullptr, 0), 0);
    EXPECT_EQ(SoundGetErrorText(), "The sound server no server has this name is not running.");

    // A driver chosen in a dialog before anything needed the stored choice replaces it.
    stored.DeviceDriverType = 2;
    // Handed over again so that SoundSetDriverType comes before any query. If the stored choice
    // still won, the next query would give 1 as it did above.
    ApplyStoredDeviceChoiceWhenNeeded(&stored);
    SoundSetDriverType(0);
    EXPECT_EQ(SoundGetDriverType(), 0);
    EXPECT_EQ(stored.DeviceDriverType, 2);
}

TEST_F(StoredServerChoice, NameAndNumberAreBothStored) {
    DeviceSettings d;
    std::vector<SettingBinding> bindings;
    // Bound before the values are set: saving must pick up what the fields hold at that time.
    AppendDeviceChoiceBindings(bindings, "Settings", ChoiceOf(d));
    d.DeviceDriverType = 3;
    d.AsioDeviceNum = 2;
    d.AsioDeviceName = "beta";
    SettingsStore store;
    SaveBindings(store, bindings);
    // Programs that read only the number still find it.
    EXPECT_EQ(store.GetProfileInt("Settings", "AsioDeviceNum", -1), 2);
    EXPECT_EQ(store.GetProfileString("Settings", "AsioDeviceName", ""), "beta");

    // Clears the same object the bindings refer to, so the values checked below can only come from
    // the store.
    d = DeviceSettings();
    LoadBindings(store, bindings);
    EXPECT_EQ(d.DeviceDriverType, 3);
    EXPECT_EQ(d.AsioDeviceNum, 2);
    EXPECT_EQ(d.AsioDeviceName, "beta");
}
