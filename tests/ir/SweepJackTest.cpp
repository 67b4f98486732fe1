// End to end: a sweep measurement as the sweep page runs it, through the sound server and
// the loopback device simulator, with the linear and the logarithmic sweep over the
// stream driver and over the wave layer (ALSA on the server). The simulator's known
// response must come back by spectral division with its onset at sample 300, scaled by
// the calibration.
#include "ServerMeasurementSupport.h"
#include "audio/GeneratorPlayback.h"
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

using namespace servertest;

constexpr int kN = 16384;
constexpr float kCalibration = 2.0f;  // left input: 2000 mV / 1000 mV / (1 x 1)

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

class SweepThroughServer : public ServerMeasurementTest {
protected:
    void SetUp() override { SetUpServer(6, GetExcitationBuffer); }
    void InstallPlayers() override {
        previousOutput = SetGeneratorOutput(nullptr);
        InstallGeneratorPlayback();
    }
    void RemovePlayers() override {
        SoundSetSweepGenerator(nullptr);
        SetGeneratorOutput(previousOutput);
    }
    void AdjustDevice(DeviceSettings& settings) override { settings.ADDAtransientsIdx = 0; }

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

    GeneratorOutput* previousOutput = nullptr;
};

TEST_F(SweepThroughServer, StreamDriverMeasuresTheKnownResponse) {
    jacktest::SharedServerLock lock;
    ASSERT_NO_FATAL_FAILURE(UseStreamDriver());
    jacktest::Simulator sim(server, SimulatorArguments({"--delay", "37"}, StreamDriverWatch()));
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
    UseWaveLayer();
    jacktest::Simulator sim(server, SimulatorArguments({}, WaveLayerWatch()));
    ASSERT_TRUE(sim.Ready());
    jacktest::XrunWatch watch(server);

    const double error = MeasuredError(true, watch);
    EXPECT_LT(error, 1e-4);
    RecordProperty("error_wave_layer", std::to_string(error));
}

}  // namespace
