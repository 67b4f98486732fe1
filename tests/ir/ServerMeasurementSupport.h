// tests/ir/ServerMeasurementSupport.h — a measurement through the sound server and the
// loopback device simulator: the simulator's known response, the engine's messages to a
// fake window, the device settings of a float loop with a left-input calibration of 2, the
// stream driver or the wave layer chosen on the server, and measurements repeated only
// while the server lost cycles.
#pragma once

#include "support/SoundServer.h"
#include "../audio/MessageLog.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "ir/PirMeasResult.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace servertest {

// ALSA reads its configuration once per process: the test PCM on the server is in place
// before anything of ALSA runs.
inline const bool kAlsaConfigured = [] {
    setenv("ALSA_CONFIG_PATH", KELVO_FIXTURE_DIR "/asound-jack.conf", 1);
    return true;
}();

// The simulator's response: a direct sound and a few decaying reflections.
inline std::vector<double> KnownResponse() {
    std::vector<double> h(431, 0.0);
    h[0] = 0.5;
    h[1] = 0.2;
    h[57] = -0.15;
    h[180] = 0.08;
    h[181] = 0.04;
    h[430] = -0.03;
    return h;
}

// The simulator's --fir argument for `h`.
inline std::string FirArgument(const std::vector<double>& h) {
    std::string text;
    for (double v : h) {
        char item[32];
        std::snprintf(item, sizeof item, "%.9g,", v);
        text += item;
    }
    text.pop_back();
    return text;
}

class ServerMeasurementTest : public ::testing::Test {
protected:
    // Fails or skips the test (see KELVO_NEED_SOUND_SERVER) when no server is reachable.
    // `windowId` tells the fake window of the engine's messages apart; the result goes to
    // the process-wide buffer `resultBuffer` gives once the buffers exist.
    void SetUpServer(int windowId, float* (*resultBuffer)()) {
        ASSERT_TRUE(kAlsaConfigured);
        server = jacktest::SharedServer();
        KELVO_NEED_SOUND_SERVER(server);
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        messagelog::Start();
        window = messagelog::FakeWindow(windowId);
        InstallPlayers();
        saved = *GetDeviceSettings();
        device = DeviceSettings();
        device.PcmFormat = 5;
        device.LineInFSmV = 2000;  // calibration of the left input: 2000 / 1000 / (1 * 1) = 2
        AdjustDevice(device);
        *GetDeviceSettings() = device;
        result.ResultSamples = resultBuffer();
    }
    void TearDown() override {
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        SoundSetDriverType(0);
        WdmSetBackend(nullptr);
        RemovePlayers();
        *GetDeviceSettings() = saved;
    }

    // A measurement's own players, installed before the device settings are set and
    // removed after the driver is closed.
    virtual void InstallPlayers() {}
    virtual void RemovePlayers() {}
    // The measurement's own device settings.
    virtual void AdjustDevice(DeviceSettings&) {}

    // The stream driver on the server's device; the simulator watches the driver's client.
    void UseStreamDriver() {
        const int index = jacktest::DriverIndexOf(server);
        ASSERT_GE(index, 0);
        SoundSetDriverType(1);
        AsioSetDevice(server, 0, 0);
    }
    static std::vector<std::string> StreamDriverWatch() { return {"--watch", "kelvo"}; }

    // The wave layer on the server's ALSA device. The server plugin names its clients
    // <program>.P.<pid>.<n> and <program>.C.<pid>.<n>: the simulator watches both.
    void UseWaveLayer() {
        WdmSetBackend(nullptr);
        WdmSetInputDevice(0);
        WdmSetOutputDevice(0);
        SoundSetDriverType(0);
    }
    static std::vector<std::string> WaveLayerWatch() {
        // The server plugin names its clients <program>.P.<pid>.<n> and <program>.C.<pid>.<n>.
        const std::string client = std::string(program_invocation_short_name) + ".";
        const std::string pid = std::to_string(getpid());
        return {"--watch", client + "P." + pid + ".", "--watch", client + "C." + pid + "."};
    }

    // The simulator's arguments: the known response, then `more`, then `watch`.
    static std::vector<std::string> SimulatorArguments(std::vector<std::string> more,
                                                       const std::vector<std::string>& watch) {
        std::vector<std::string> arguments{"--fir", FirArgument(KnownResponse())};
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.insert(arguments.end(), watch.begin(), watch.end());
        return arguments;
    }

    // `measure` repeated only while the server lost cycles during it (a lost cycle shifts
    // the loop by a whole buffer); false, with the story of the runs, when no run finished
    // undisturbed. `measure` returns whether it finished; an overrun message counts as not
    // finished.
    bool MeasureUndisturbed(const std::function<bool()>& measure) {
        jacktest::UndisturbedRuns runs(server);
        const bool undisturbed = runs.Run([&] {
            messagelog::Clear();
            result.ResultReady = 0;
            const bool finished = measure();
            SoundCloseInputIfOpen();  // also after a run that stopped halfway
            SoundCloseOutputIfOpen();
            return finished && messagelog::Count(window, WM_SOUND_OVERRUN) == 0;
        });
        EXPECT_TRUE(undisturbed) << runs.Story();
        return undisturbed;
    }

    std::string server;
    wxWindow* window = nullptr;
    DeviceSettings saved, device;
    PirMeasResult result;
};

}  // namespace servertest
