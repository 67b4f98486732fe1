// tests/support/KeptServerChoice.h — a program's settings load and save, given a stored server
// that is not running at the start: the engine stays on the stream driver, and the file
// written next still chooses that server.
#pragma once

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/StoredDeviceChoice.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>

inline void ExpectServerNotRunningStaysChosen(const char* section,
                                              const std::function<void(SettingsStore&)>& save,
                                              const std::function<void(const SettingsStore&, const PresentAudioDevices&)>& load) {
    SettingsStore store;
    save(store);
    store.WriteProfileInt(section, "DeviceDriverType", 2);
    store.WriteProfileInt(section, "AsioDeviceNum", 1);
    store.WriteProfileString(section, "AsioDeviceName", "the user's server");
    load(store, PresentAudioDevices{1, 2, 2, {"default"}});
    EXPECT_EQ(SoundGetDriverType(), 1);
    SettingsStore written;
    save(written);
    SoundSetDriverType(0);
    AsioSetDevice("", 0, 0);
    EXPECT_EQ(written.GetProfileInt(section, "DeviceDriverType", -1), 2);
    EXPECT_EQ(written.GetProfileInt(section, "AsioDeviceNum", -1), 1);
    EXPECT_EQ(written.GetProfileString(section, "AsioDeviceName", ""), "the user's server");
}
