// End to end: an MLS measurement through the sound server and the loopback device
// simulator, over the stream driver and over the wave layer (ALSA on the server). The
// simulator's known response (a direct sound and a few decaying reflections) must come
// back placed at sample 300 and scaled by the calibration.
#include "ServerMeasurementSupport.h"
#include "ir/MlsMeasurement.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace servertest;

constexpr int kL = 16383;

// Error energy of a finished response against the known response as the MLS measures
// it, ((L+1) h - sum(h)) / L, times the calibration, with h's first tap at sample 300.
// In dB relative to the energy of that expected response.
double ErrorDb(const float* result, const std::vector<double>& h, double calibration) {
    double sum = 0;
    for (double v : h) sum += v;
    double error = 0, energy = 0;
    for (int n = 0; n < kL; ++n) {
        const int j = (n - 300 + kL) % kL;
        const double hj = j < int(h.size()) ? h[j] : 0.0;
        const double expected = calibration * ((kL + 1) * hj - sum) / kL;
        error += (result[n] - expected) * (result[n] - expected);
        energy += expected * expected;
    }
    return 10 * std::log10(error / energy);
}

class MlsThroughServer : public ServerMeasurementTest {
protected:
    void SetUp() override { SetUpServer(7, GetGeneratorWorkBuffer); }

    // One measurement as the page runs it; false when it did not finish.
    bool Measure(MlsRecorder& recorder) {
        const int wait = recorder.StartRecord(false, device);
        if (wait < 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        if (recorder.BeginAveraging(device, window) != 1) return false;
        if (!messagelog::WaitFor(window, WM_SOUND_FINISHED, 1, 30000)) return false;
        for (int i = messagelog::Count(window, WM_SOUND_BLOCK_READY); i > 0; --i) recorder.OnBlockReady();
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        recorder.Finish(GetLeftCaptureBuffer(), GetRightCaptureBuffer(), GetLeftRecordBuffer(), device);
        return true;
    }

    MlsRecorder Recorder(int averages) {
        MlsRecorder recorder(result, GetRightRecordBuffer());
        recorder.Settings = PirMeasurementSettings();
        recorder.Settings.SampleRate = 48000;
        recorder.Settings.MlsLength = kL;
        recorder.Settings.NumAverages = averages;
        recorder.Settings.InputChannel = 0;
        recorder.Settings.OutVolume = -3;
        return recorder;
    }

    // The error of a measurement with `averages` periods during which the server lost no
    // cycle; NaN when none was made.
    double MeasuredErrorDb(int averages) {
        MlsRecorder recorder = Recorder(averages);
        if (!MeasureUndisturbed([&] { return Measure(recorder); })) return std::nan("");
        EXPECT_EQ(result.ResultReady, 1);
        EXPECT_EQ(result.ResultHeader.NumAverages, averages);
        return ErrorDb(result.ResultSamples, KnownResponse(), 2.0);
    }
};

TEST_F(MlsThroughServer, StreamDriverMeasuresTheKnownResponse) {
    jacktest::SharedServerLock lock;
    ASSERT_NO_FATAL_FAILURE(UseStreamDriver());
    jacktest::Simulator sim(server, SimulatorArguments({"--delay", "37"}, StreamDriverWatch()));
    ASSERT_TRUE(sim.Ready());

    const double error = MeasuredErrorDb(1);
    EXPECT_LT(error, -80.0);
    RecordProperty("error_db_stream_driver", std::to_string(error));
}

TEST_F(MlsThroughServer, AveragingFourTimesLowersTheNoiseBySixDecibels) {
    jacktest::SharedServerLock lock;
    ASSERT_NO_FATAL_FAILURE(UseStreamDriver());
    jacktest::Simulator sim(server, SimulatorArguments({"--noise", "0.02", "--seed", "6"}, StreamDriverWatch()));
    ASSERT_TRUE(sim.Ready());

    const double one = MeasuredErrorDb(1);
    const double four = MeasuredErrorDb(4);
    EXPECT_NEAR(one - four, 6.02, 1.0) << "one average " << one << " dB, four averages " << four << " dB";
    RecordProperty("error_db_one_average", std::to_string(one));
    RecordProperty("error_db_four_averages", std::to_string(four));
}

TEST_F(MlsThroughServer, WaveLayerOnTheServerMeasuresTheKnownResponse) {
    jacktest::SharedServerLock lock;
    UseWaveLayer();
    jacktest::Simulator sim(server, SimulatorArguments({}, WaveLayerWatch()));
    ASSERT_TRUE(sim.Ready());

    const double error = MeasuredErrorDb(1);
    EXPECT_LT(error, -80.0);
    RecordProperty("error_db_wave_layer", std::to_string(error));
}

}  // namespace
