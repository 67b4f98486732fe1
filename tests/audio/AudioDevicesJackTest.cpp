// The audio devices dialog without windows on the real machine: the sound server the test
// script starts and the ALSA devices the ALSA tools list, and the stored device choice at
// start-up against the servers reachable now.
#include "audio/AudioDevicesDlgModel.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/StoredDeviceChoice.h"
#include "audio/WaveLayer.h"
#include "core/SettingsRecords.h"
#include "support/SoundServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

// The engine's driver and wave devices are process-wide; each test leaves them at the wave layer.
class AudioDevicesModelTest : public ::testing::Test {
protected:
    void TearDown() override {
        SoundSetDriverType(0);
        WdmSetInputDevice(0);
        WdmSetOutputDevice(0);
        AsioSetDevice(0, 0, 0);
    }
};

std::set<std::string> AlsaToolList(const char* tool) {
    // The ALSA tools list each device name at the start of a line, its description indented below.
    std::set<std::string> names;
    FILE* pipe = popen((std::string(tool) + " -L 2>/dev/null").c_str(), "r");
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (!text.empty() && text[0] != ' ' && text[0] != '\t')
            names.insert(text);
    }
    if (pclose(pipe) != 0)
        names.clear();
    return names;
}

}  // namespace

// The real machine: the sound server the test script runs is a driver, its dummy driver's
// two capture and two playback ports are one channel pair each way, and the wave devices
// are the ALSA devices that the ALSA tools list (through the test configuration that puts
// the default device on the server).
TEST_F(AudioDevicesModelTest, ListsTheSoundServerAndTheAlsaDevicesOfThisMachine) {
    setenv("ALSA_CONFIG_PATH", KELVO_FIXTURE_DIR "/asound-jack.conf", 1);
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    const std::set<std::string> playback = AlsaToolList("aplay");
    const std::set<std::string> capture = AlsaToolList("arecord");
    ASSERT_FALSE(playback.empty()) << "aplay -L listed nothing (package alsa-utils)";
    ASSERT_FALSE(capture.empty()) << "arecord -L listed nothing";

    DeviceSettings settings;
    AudioDevicesModel model(settings);
    model.InitDialog(MachineAudioDevices());
    EXPECT_EQ(model.Outputs().front(), "default");
    EXPECT_EQ(model.Inputs().front(), "default");
    EXPECT_EQ(std::set<std::string>(model.Outputs().begin(), model.Outputs().end()), playback);
    EXPECT_EQ(std::set<std::string>(model.Inputs().begin(), model.Inputs().end()), capture);

    const auto& drivers = model.Drivers();
    const auto found = std::find(drivers.begin(), drivers.end(), server);
    ASSERT_NE(found, drivers.end()) << server;
    jacktest::SharedServerLock lock; // the probe is a client of the shared server
    model.SelectDriver(MachineAudioDevices(), static_cast<int>(found - drivers.begin()));
    EXPECT_EQ(model.Outputs(), std::vector<std::string>{"1 / 2"});
    EXPECT_EQ(model.Inputs(), std::vector<std::string>{"1 / 2"});
}

// At start-up: a stored server number past the servers reachable now falls back to the wave
// devices (and is saved so); a reachable one is handed to the engine with its offsets.
TEST_F(AudioDevicesModelTest, StartUpTakesTheStoredServerOnlyWhileItIsReachable) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    const int index = jacktest::DriverIndexOf(server);
    ASSERT_GE(index, 0);

    DeviceSettings gone;
    gone.DeviceDriverType = AsioGetDriverCount() + 1;
    gone.InpDeviceNum = 1000;
    SoundSetDriverType(1);
    ApplyStoredDeviceChoice(&gone);
    EXPECT_EQ(gone.DeviceDriverType, 0);
    EXPECT_EQ(SoundGetDriverType(), 0);
    EXPECT_EQ(gone.InpDeviceNum, 1); // ALSA lists at least its default device
    EXPECT_EQ(WdmGetInputDevice(), 1);

    DeviceSettings present;
    present.DeviceDriverType = index + 1;
    present.AsioDeviceNum = index;
    ApplyStoredDeviceChoice(&present);
    EXPECT_EQ(present.DeviceDriverType, index + 1);
    EXPECT_EQ(SoundGetDriverType(), 1);
}
