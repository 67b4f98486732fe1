// End to end: a sweep measurement as the sweep page runs it, through the sound server and
// the loopback device simulator, with the linear and the logarithmic sweep over the
// stream driver and over the wave layer (ALSA on the server). The simulator's known
// response must come back by spectral division with its onset at sample 300, scaled by
// the calibration.
#include "../audio/JackTestSupport.h"
#include "../audio/MessageLog.h"
#include "audio/AsioWrapper.h"
#include "audio/GeneratorPlayback.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "dsp/GeneratorOutput.h"
#include "dsp/Random.h"
#include "ir/SweepMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ALSA reads its configuration once per process: the test PCM on the server is in place
// before anything of ALSA runs.
const bool kConfigured = [] {
    setenv("ALSA_CONFIG_PATH", KELVO_FIXTURE_DIR "/asound-jack.conf", 1);
    return true;
}();

constexpr int kN = 16384;
constexpr float kCalibration = 2.0f;  // left input: 2000 mV / 1000 mV / (1 x 1)

std::vector<double> KnownResponse() {
    std::vector<double> h(431, 0.0);
    h[0] = 0.5;
    h[1] = 0.2;
    h[57] = -0.15;
    h[180] = 0.08;
    h[181] = 0.04;
    h[430] = -0.03;
    return h;
}

std::string FirArgument(const std::vector<double>& h) {
    std::string text;
    for (double v : h) {
        char item[32];
        std::snprintf(item, sizeof item, "%.9g,", v);
        text += item;
    }
    text.pop_back();
    return text;
}

// Largest deviation from the known response times the calibration, with its first tap
// at sample 300, relative to its largest tap.
double RelativeError(const float* result, const std::vector<double>& h) {
    double error = 0;
    for (int k = 0; k < kN; ++k) {
        const int j = k - 300;
        const double expected = j >= 0 && j < int(h.size()) ? kCalibration * h[std::size_t(j)] : 0.0;
        error = std::max(error, std::fabs(result[k] - expected));
    }
    return error / (kCalibration * 0.5);
}

class SweepThroughServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kConfigured);
        server = jacktest::SharedServer();
        if (server.empty()) GTEST_SKIP() << "no sound server is reachable (the test script starts one)";
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        messagelog::Start();
        window = messagelog::FakeWindow(6);
        previousOutput = SetGeneratorOutput(nullptr);
        InstallGeneratorPlayback();
        saved = *GetDeviceSettings();
        device = DeviceSettings();
        device.PcmFormat = 5;
        device.ADDAtransientsIdx = 0;
        device.LineInFSmV = 2000;
        *GetDeviceSettings() = device;
        result.ResultSamples = GetExcitationBuffer();
    }
    void TearDown() override {
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        SoundSetDriverType(0);
        WdmSetBackend(nullptr);
        SoundSetSweepGenerator(nullptr);
        SetGeneratorOutput(previousOutput);
        *GetDeviceSettings() = saved;
    }

    // One measurement as the page runs it; false when it did not finish. `undisturbed`
    // tells whether the server ran every cycle in time meanwhile (the test server runs
    // without real-time priority, and a lost cycle shifts the loop by a whole buffer).
    bool Measure(SweepRecorder& recorder, jacktest::XrunWatch& watch, bool& undisturbed) {
        messagelog::Clear();
        const int before = watch.Count();
        if (recorder.StartRecord(false, device, window) != 1) return false;
        if (!messagelog::WaitFor(window, WM_SOUND_FINISHED, 1, 30000)) return false;
        for (int i = messagelog::Count(window, WM_SOUND_BLOCK_READY); i > 0; --i) recorder.OnBlockReady();
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        recorder.Finish(GetLeftCaptureBuffer(), GetRightCaptureBuffer(), GetExcitationBuffer(), device);
        undisturbed = watch.Count() == before && messagelog::Count(window, WM_SOUND_OVERRUN) == 0;
        return true;
    }

    // The error of a measurement with the given sweep. A lost server cycle can only add
    // error, so the best of a few measurements is taken, and the first undisturbed one
    // ends the search.
    double MeasuredError(bool logarithmic, jacktest::XrunWatch& watch) {
        SweepRecorder recorder(result);
        recorder.Settings = PirMeasurementSettings();
        recorder.Settings.SampleRate = 48000;
        recorder.Settings.Length = kN;
        recorder.Settings.SweepAverages = 2;
        recorder.Settings.InputChannel = 0;
        recorder.Settings.LogFrSweep = logarithmic ? 1 : 0;
        recorder.Settings.OutVolume = -3;
        double best = 1;
        bool measured = false;
        for (int attempt = 0; attempt < 10; ++attempt) {
            result.ResultReady = 0;
            bool undisturbed = false;
            if (!Measure(recorder, watch, undisturbed)) continue;
            EXPECT_EQ(result.ResultReady, 1);
            EXPECT_EQ(result.ResultHeader.NumAverages, 2);
            EXPECT_EQ(result.ResultHeader.ExcitationType, logarithmic ? 14 : 13);
            best = std::min(best, RelativeError(result.ResultSamples, KnownResponse()));
            measured = true;
            if (undisturbed) break;
        }
        EXPECT_TRUE(measured) << "no measurement finished";
        return best;
    }

    std::string server;
    wxWindow* window = nullptr;
    GeneratorOutput* previousOutput = nullptr;
    DeviceSettings saved, device;
    PirMeasResult result;
};

TEST_F(SweepThroughServer, StreamDriverMeasuresTheKnownResponse) {
    jacktest::SharedServerLock lock;
    const int index = jacktest::DriverIndexOf(server);
    ASSERT_GE(index, 0);
    SoundSetDriverType(1);
    AsioSetDevice(index, 0, 0);
    jacktest::Simulator sim(server, {"--fir", FirArgument(KnownResponse()), "--delay", "37", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    jacktest::XrunWatch watch(server);

    for (bool logarithmic : {false, true}) {
        const double error = MeasuredError(logarithmic, watch);
        EXPECT_LT(error, 1e-4) << (logarithmic ? "log" : "linear");
        RecordProperty(logarithmic ? "error_log_sweep" : "error_linear_sweep", std::to_string(error));
    }
}

TEST_F(SweepThroughServer, WaveLayerOnTheServerMeasuresTheKnownResponse) {
    jacktest::SharedServerLock lock;
    WdmSetBackend(nullptr);
    WdmSetInputDevice(0);
    WdmSetOutputDevice(0);
    SoundSetDriverType(0);
    // The server plugin names its clients <program>.P.<pid>.<n> and <program>.C.<pid>.<n>.
    const std::string pid = std::to_string(getpid());
    jacktest::Simulator sim(server, {"--fir", FirArgument(KnownResponse()), "--watch", "ir_tests.P." + pid + ".",
                                     "--watch", "ir_tests.C." + pid + "."});
    ASSERT_TRUE(sim.Ready());
    jacktest::XrunWatch watch(server);

    const double error = MeasuredError(true, watch);
    EXPECT_LT(error, 1e-4);
    RecordProperty("error_wave_layer", std::to_string(error));
}

}  // namespace
