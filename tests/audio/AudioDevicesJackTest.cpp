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

#include "EngineDeviceChoice.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

class AudioDevicesModelTest : public EngineDeviceChoiceTest {};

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

// Whether a client named `client` has ports on `server`, asked by jack_lsp: one process's
// clients all reach the server of its first, whatever server a later one names.
bool HasClient(const std::string& server, const std::string& client) {
    const std::string command = "jack_lsp --server '" + server + "' 2>/dev/null";
    FILE* list = popen(command.c_str(), "r");
    if (!list)
        return false;
    bool found = false;
    char line[512];
    while (std::fgets(line, sizeof line, list))
        found = found || std::string(line).rfind(client + ":", 0) == 0;
    pclose(list);
    return found;
}

int Silence(void* buffer, int bytes, int, int) {
    std::memset(buffer, 0, static_cast<std::size_t>(bytes));
    return 1;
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

// A server chosen by its place in the list stays the one the stream opens on when another
// server starts before it in the list's order, and a chosen server that has gone is refused
// at the open rather than replaced by the one now at its place.
TEST_F(AudioDevicesModelTest, TheChosenServerIsOpenedByNameWhateverStartsOrStopsMeanwhile) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    jacktest::SharedServerLock lock;
    jacktest::PrivateServer chosen;
    ASSERT_TRUE(chosen.Running()) << chosen.Why();
    const int place = jacktest::DriverIndexOf(chosen.Name());
    ASSERT_GE(place, 0);
    SoundSetDriverType(1);
    AsioSetDevice(place, 0, 0);

    // "kelvo_aa_..." sorts before "kelvo_private_...": it takes the chosen server's place.
    const std::string earlier = "kelvo_aa_" + std::to_string(getpid());
    std::string why;
    const pid_t earlierPid = jacktest::StartServer(jacktest::ServerCommand(earlier), earlier, why);
    ASSERT_GT(earlierPid, 0) << why;
    const auto stopEarlier = [&] {
        kill(earlierPid, SIGTERM);
        waitpid(earlierPid, nullptr, 0);
    };
    EXPECT_EQ(jacktest::DriverIndexOf(earlier), place);
    EXPECT_EQ(AsioOpenPlay(2, 5, 48000, Silence), 0) << AsioGetErrorText();
    EXPECT_TRUE(HasClient(chosen.Name(), "kelvo"));
    EXPECT_FALSE(HasClient(earlier, "kelvo"));
    AsioClosePlay();

    // The server that took the place is chosen now, and goes.
    AsioSetDevice(jacktest::DriverIndexOf(earlier), 0, 0);
    stopEarlier();
    EXPECT_NE(AsioOpenPlay(2, 5, 48000, Silence), 0);
    EXPECT_EQ(AsioGetErrorText(), "Requested output device is invalid.");
    EXPECT_FALSE(HasClient(chosen.Name(), "kelvo")) << "opened on another server";
    AsioClosePlay();
}
