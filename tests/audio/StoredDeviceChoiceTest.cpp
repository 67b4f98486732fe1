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
    const Case cases[] = {
        {"a server whose name sorts first started since", 2, 1, "beta", {"default", "alpha", "beta"}, 3, 2, "beta"},
        {"the same list as when chosen", 2, 1, "beta", {"default", "beta"}, 2, 1, "beta"},
        {"servers before it stopped", 3, 2, "beta", {"beta"}, 1, 0, "beta"},
        {"not running, though as many servers are", 2, 1, "beta", {"default", "alpha"}, 0, 1, "beta"},
        {"not running, no server at all", 2, 1, "beta", {}, 0, 1, "beta"},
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
        EXPECT_EQ(SoundGetDriverType(), c.wantDriver > 0 ? 1 : 0) << c.what;
        if (c.wantDriver > 0) {  // the engine is handed the server the name is listed at
            EXPECT_EQ(d.AsioDeviceNum, c.wantNumber) << c.what;
            EXPECT_EQ(c.running.at(static_cast<std::size_t>(d.AsioDeviceNum)), d.AsioDeviceName) << c.what;
        }
        EXPECT_EQ(d.AsioDeviceName, c.wantName) << c.what;
    }
}

TEST_F(StoredServerChoice, StartChecksTheChoiceOnlyWhenTheEngineNeedsIt) {
    // A server no machine runs: when the choice is needed it gets the handling of a server
    // that went away (the wave devices), until then the stored record is left as it is.
    static DeviceSettings stored;
    stored.DeviceDriverType = 2;
    stored.AsioDeviceNum = 1;
    stored.AsioDeviceName = "no server has this name";
    ApplyStoredDeviceChoiceWhenNeeded(&stored);
    EXPECT_EQ(stored.DeviceDriverType, 2);
    EXPECT_EQ(SoundGetDriverType(), 0);
    EXPECT_EQ(stored.DeviceDriverType, 0);

    // A driver chosen in a dialog before anything needed the stored choice replaces it.
    stored.DeviceDriverType = 2;
    ApplyStoredDeviceChoiceWhenNeeded(&stored);
    SoundSetDriverType(0);
    EXPECT_EQ(SoundGetDriverType(), 0);
    EXPECT_EQ(stored.DeviceDriverType, 2);
}

TEST_F(StoredServerChoice, NameAndNumberAreBothStored) {
    DeviceSettings d;
    std::vector<SettingBinding> bindings;
    AppendDeviceChoiceBindings(bindings, "Settings", ChoiceOf(d));
    d.DeviceDriverType = 3;
    d.AsioDeviceNum = 2;
    d.AsioDeviceName = "beta";
    SettingsStore store;
    SaveBindings(store, bindings);
    // Programs that read only the number still find it.
    EXPECT_EQ(store.GetProfileInt("Settings", "AsioDeviceNum", -1), 2);
    EXPECT_EQ(store.GetProfileString("Settings", "AsioDeviceName", ""), "beta");

    d = DeviceSettings();
    LoadBindings(store, bindings);
    EXPECT_EQ(d.DeviceDriverType, 3);
    EXPECT_EQ(d.AsioDeviceNum, 2);
    EXPECT_EQ(d.AsioDeviceName, "beta");
}
