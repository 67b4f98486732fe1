// The audio devices dialog without windows on the real machine: the sound server the test
// script starts and the ALSA devices the ALSA tools list, the stored device choice at start-up
// against the servers reachable now, and the dialog's choice against servers that start and
// stop around it.
#include "audio/AudioDevicesDlgModel.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/StoredDeviceChoice.h"
#include "audio/SoundStream.h"
#include "audio/WaveLayer.h"
#include "core/SettingsRecords.h"
#include "platform/JackClient.h"
#include "support/ServerPorts.h"
#include "support/SoundServer.h"

#include "EngineDeviceChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

// The dialog's choice is the server it showed, by name, from OK to every open: a server that
// sorts before it starting or stopping, between the dialog's opening and OK or between OK and
// the open, moves its place in the list but not the server the stream opens on. Where the
// stream opened is asked of the servers themselves.
TEST_F(AudioDevicesModelTest, TheServerChosenInTheDialogIsTheOneTheStreamOpensOn) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    jacktest::SharedServerLock lock;
    enum Moment { BeforeOk, AfterOk };
    struct Case {
        const char* what;
        bool earlierRunsAtOpening;  // the server that sorts first changes at `moment`
        Moment moment;
    };
    const Case cases[] = {
        {"a server sorting first starts before OK", false, BeforeOk},
        {"a server sorting first stops before OK", true, BeforeOk},
        {"a server sorting first starts between OK and the open", false, AfterOk},
        {"a server sorting first stops between OK and the open", true, AfterOk},
    };
    const std::string client = GetSoundAsio().ClientName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jacktest::PrivateServer chosen("dc_b");
        ASSERT_TRUE(chosen.Running()) << chosen.Why();
        jacktest::PrivateServer earlier("dc_a");
        if (!c.earlierRunsAtOpening)
            earlier.Kill();
        ASSERT_EQ(earlier.Running(), c.earlierRunsAtOpening) << earlier.Why();
        const auto change = [&] {
            if (earlier.Running())
                earlier.Kill();
            else
                ASSERT_TRUE(earlier.Restart()) << earlier.Why();
        };

        DeviceSettings settings;
        AudioDevicesModel model(settings);
        model.InitDialog(MachineAudioDevices());
        const auto& drivers = model.Drivers();
        const auto shown = std::find(drivers.begin(), drivers.end(), chosen.Name());
        ASSERT_NE(shown, drivers.end());
        model.SelectDriver(MachineAudioDevices(), static_cast<int>(shown - drivers.begin()));
        if (c.moment == BeforeOk)
            change();
        model.Apply(&settings, nullptr);
        EXPECT_EQ(settings.AsioDeviceName, chosen.Name());
        if (c.moment == AfterOk)
            change();

        ASSERT_EQ(AsioOpenPlay(2, 5, 48000, Silence), 0) << AsioGetErrorText();
        EXPECT_EQ(jacktest::HasClient(chosen.Name(), client), jacktest::OnServer::Yes);
        if (earlier.Running()) {  // a server that stopped lists nothing, and holds no client either
            EXPECT_EQ(jacktest::HasClient(earlier.Name(), client), jacktest::OnServer::No) << "opened on another server";
        }
        AsioClosePlay();
    }
}

// A chosen server that stops before OK is refused at the open with the engine's text, and the
// server that now stands at its place in the list gets no client: the refusal opens nothing
// on the test's servers, whatever other programs' servers the machine runs.
TEST_F(AudioDevicesModelTest, AChosenServerThatHasGoneIsRefusedNotReplaced) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    jacktest::SharedServerLock lock;
    jacktest::PrivateServer chosen("dc_b");
    ASSERT_TRUE(chosen.Running()) << chosen.Why();
    jacktest::PrivateServer later("dc_c");
    ASSERT_TRUE(later.Running()) << later.Why();
    const std::string client = GetSoundAsio().ClientName();

    DeviceSettings settings;
    AudioDevicesModel model(settings);
    model.InitDialog(MachineAudioDevices());
    const auto& drivers = model.Drivers();
    const auto shown = std::find(drivers.begin(), drivers.end(), chosen.Name());
    ASSERT_NE(shown, drivers.end());
    const int place = static_cast<int>(shown - drivers.begin());
    model.SelectDriver(MachineAudioDevices(), place);
    chosen.Kill();
    // No client of ours was on it to hear it go: the library's last word that it runs stands
    // for a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(JackClient::kVerdictLifetimeMs));
    ASSERT_GE(jacktest::DriverIndexOf(later.Name()), 0);
    model.Apply(&settings, nullptr);
    EXPECT_EQ(settings.AsioDeviceName, chosen.Name());

    for (const bool record : {false, true}) {
        SCOPED_TRACE(record ? "record" : "play");
        EXPECT_NE(record ? AsioOpenRecord(2, 5, 48000, Silence) : AsioOpenPlay(2, 5, 48000, Silence), 0);
        // Refused as a server no longer running, by its name, whether the list or the open met
        // it first.
        EXPECT_EQ(AsioGetErrorText(), "The sound server " + chosen.Name() + " is not running.");
        EXPECT_EQ(AsioIsPlayOpen() + AsioIsRecordOpen(), 0);
        EXPECT_FALSE(GetSoundAsio().IsStreamOpen());
        // The servers this test holds: other programs' servers may hold clients of the same name.
        for (const std::string& own : {later.Name(), server})
            EXPECT_EQ(jacktest::HasClient(own, client), jacktest::OnServer::No) << "opened on " << own;
    }

    // Back under its name, the chosen server takes the next open.
    ASSERT_TRUE(chosen.Restart()) << chosen.Why();
    ASSERT_EQ(AsioOpenPlay(2, 5, 48000, Silence), 0) << AsioGetErrorText();
    EXPECT_EQ(jacktest::HasClient(chosen.Name(), client), jacktest::OnServer::Yes);
    AsioClosePlay();
}
