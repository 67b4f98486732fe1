// End to end: a periodic-noise measurement through the sound server and the loopback
// device simulator over the stream driver. The simulator's known response (a direct
// sound, a delay and a few reflections) must come back by spectral division, its onset
// placed at sample 300 and scaled by the calibration.
#include "ServerMeasurementSupport.h"
#include "ir/NoiseMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace servertest;

constexpr int kN = 16384;

// The largest difference between a finished response and the known response times the
// calibration with its first tap at 300, less its mean (the division has no DC bin).
double WorstError(const float* result, const std::vector<double>& h, double calibration) {
    double sum = 0;
    for (double v : h) sum += v;
    double worst = 0;
    for (int n = 0; n < kN; ++n) {
        const int j = n - 300;
        const double hj = j >= 0 && j < int(h.size()) ? h[j] : 0.0;
        worst = std::max(worst, std::fabs(result[n] - calibration * (hj - sum / kN)));
    }
    return worst;
}

class NoiseThroughServer : public ServerMeasurementTest {
protected:
    void SetUp() override { SetUpServer(5, GetGeneratorWorkBuffer); }
    void AdjustDevice(DeviceSettings& settings) override { settings.ADDAtransientsIdx = 1; }

    // One time-domain measurement as the page runs it; false when it did not finish.
    bool Measure(NoiseRecorder& recorder) {
        const int wait = recorder.StartRecord(false, device);
        if (wait < 0) return false;
        SoundMonitorInput(wait, device.PcmFormat, recorder.Settings.SampleRate, nullptr);
        if (recorder.StartRecordingPart(device, window) != 1) return false;
        if (!messagelog::WaitFor(window, WM_SOUND_FINISHED, 1, 30000)) return false;
        for (int i = messagelog::Count(window, WM_SOUND_BLOCK_READY); i > 0; --i)
            EXPECT_FALSE(recorder.OnBlockReady(device, window));
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        recorder.Finish(device);
        return true;
    }
};

TEST_F(NoiseThroughServer, StreamDriverMeasuresTheKnownResponse) {
    jacktest::SharedServerLock lock;
    ASSERT_NO_FATAL_FAILURE(UseStreamDriver());
    jacktest::Simulator sim(server, SimulatorArguments({"--delay", "37"}, StreamDriverWatch()));
    ASSERT_TRUE(sim.Ready());

    struct Case {
        int spectrum, averages;
    };
    for (Case c : {Case{0, 1}, Case{1, 2}}) {
        NoiseRecorder recorder(result);
        recorder.Settings = PirMeasurementSettings();
        recorder.Settings.SampleRate = 48000;
        recorder.Settings.Length = kN;
        recorder.Settings.NoiseSpectrum = c.spectrum;
        recorder.Settings.NumAverages = c.averages;
        recorder.Settings.OutVolume = -6;
        // Judged only from a run during which the server lost no cycle.
        if (!MeasureUndisturbed([&] { return Measure(recorder); })) continue;
        EXPECT_EQ(result.ResultReady, 1);
        EXPECT_EQ(result.ResultHeader.NumAverages, c.averages);
        const double worst = WorstError(result.ResultSamples, KnownResponse(), 2.0);
        EXPECT_LT(worst, 1e-3) << "spectrum " << c.spectrum;
        RecordProperty("worst_error_spectrum_" + std::to_string(c.spectrum), std::to_string(worst));
    }
}

}  // namespace
