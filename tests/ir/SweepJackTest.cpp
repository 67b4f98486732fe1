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

    // One measurement as the page runs it; false when it did not finish.
    bool Measure(SweepRecorder& recorder) {
        if (recorder.StartRecord(false, device, window) != 1) return false;
        if (!messagelog::WaitFor(window, WM_SOUND_FINISHED, 1, 30000)) return false;
        for (int i = messagelog::Count(window, WM_SOUND_BLOCK_READY); i > 0; --i) recorder.OnBlockReady();
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        recorder.Finish(GetLeftCaptureBuffer(), GetRightCaptureBuffer(), GetExcitationBuffer(), device);
        return true;
    }

    // The error of a measurement with the given sweep during which the server lost no
    // cycle; NaN when none was made.
    double MeasuredError(bool logarithmic) {
        SweepRecorder recorder(result);
        recorder.Settings = PirMeasurementSettings();
        recorder.Settings.SampleRate = 48000;
        recorder.Settings.Length = kN;
        recorder.Settings.SweepAverages = 2;
        recorder.Settings.InputChannel = 0;
        recorder.Settings.LogFrSweep = logarithmic ? 1 : 0;
        recorder.Settings.OutVolume = -3;
        if (!MeasureUndisturbed([&] { return Measure(recorder); })) return std::nan("");
        EXPECT_EQ(result.ResultReady, 1);
        EXPECT_EQ(result.ResultHeader.NumAverages, 2);
        EXPECT_EQ(result.ResultHeader.ExcitationType, logarithmic ? 14 : 13);
        return RelativeError(result.ResultSamples, KnownResponse());
    }

    GeneratorOutput* previousOutput = nullptr;
};

TEST_F(SweepThroughServer, StreamDriverMeasuresTheKnownResponse) {
    jacktest::SharedServerLock lock;
    ASSERT_NO_FATAL_FAILURE(UseStreamDriver());
    jacktest::Simulator sim(server, SimulatorArguments({"--delay", "37"}, StreamDriverWatch()));
    ASSERT_TRUE(sim.Ready());

    for (bool logarithmic : {false, true}) {
        const double error = MeasuredError(logarithmic);
        EXPECT_LT(error, 1e-4) << (logarithmic ? "log" : "linear");
        RecordProperty(logarithmic ? "error_log_sweep" : "error_linear_sweep", std::to_string(error));
    }
}

TEST_F(SweepThroughServer, WaveLayerOnTheServerMeasuresTheKnownResponse) {
    jacktest::SharedServerLock lock;
    UseWaveLayer();
    jacktest::Simulator sim(server, SimulatorArguments({}, WaveLayerWatch()));
    ASSERT_TRUE(sim.Ready());

    const double error = MeasuredError(true);
    EXPECT_LT(error, 1e-4);
    RecordProperty("error_wave_layer", std::to_string(error));
}

}  // namespace
