// The stepped-sine run through a real sound server and the loopback simulator: levels,
// response and distortion of the simulated system step by step against their known values,
// a stop during a step, another rate than the server's (which leaves every kind of run's
// last result as it was), and the fade on a dead server.
#include "TarviJackFixture.h"
#include "steppedsine/DisplacementRun.h"
#include "steppedsine/DistLimitRun.h"
#include "steppedsine/DistortionVStepRun.h"
#include "steppedsine/LinearityRun.h"
#include "steppedsine/SteppedSineRun.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "support/HeldClient.h"
#include "support/RecordingMessages.h"
#include "support/ServerPorts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tarvi;
using tarvi::WM_SOUND_BLOCK_READY;
using Clock = std::chrono::steady_clock;

constexpr double kBinHz = 48000.0 / 262144.0;

class SteppedSineJack : public TarviJackFixture {
protected:
    void SetUp() override {
        TarviJackFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TarviSettings& s = *GetTarviSettings();
        s.SampleRate = 48000;
        s.TarviResolution = 6;
        s.TarviStartFr = 500;
        s.TarviStopFr = 4000;
        s.TarviIntgTime = 0.1f;
        s.TarviTransientTime = 0.05f;
        s.TarviIOdelay = 0;
        s.TarviIntraPause = 0;
        s.TarviGenLevel = -6;
        s.NumChannels = 2;
        s.ResponseChannel = 1;
        DeviceSettings& d = *GetDeviceSettings();
        d.LineInFSmV = 1000;  // 1 V per full scale on both inputs
        d.PcmFormat = 5;
    }
    // As the frame does; after a stop the step in flight is delivered too and adds nothing.
    int Run(int stopAfter = -1) {
        return DeliverSteps({[&] { return run.Start(doc, window); }, [&] { return run.OnStepReady(doc); },
                             [&] { run.Stop(); }},
                            stopAfter);
    }
    // A whole run, step by step: each step judged from a run in which it lost no server cycle.
    bool MeasureStepwise(jacktest::StepwiseRuns<TarviData>& runs) {
        return jacktest::RunStepwise<TarviData>(
            server,
            [&](const std::function<void()>& arrived) {
                return DeliverSteps({[&] { return run.Start(doc, window); }, [&] { return run.OnStepReady(doc); },
                                     [&] { run.Stop(); }, true, arrived});
            },
            doc.m_current, runs);
    }
    SteppedSineRun run;
    TarviDocData doc;
};

TEST_F(SteppedSineJack, SingleChannelLevelIsTheResponseChannelsVolts) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    jacktest::Simulator sim(server, {"--fir", "1", "--channel-fir", "1", "0.25", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    TarviSettings& s = *GetTarviSettings();
    s.NumChannels = 1;
    s.TarviStopFr = 1000;
    GetDeviceSettings()->ExtRightGain = 2;  // an external gain of 2 halves the volts
    jacktest::StepwiseRuns<TarviData> runs;
    ASSERT_TRUE(MeasureStepwise(runs)) << runs.story;
    const TarviData& last = runs.records.back();
    ASSERT_EQ(last.count, int(run.Table().size()));
    EXPECT_EQ(last.numChannels, 1);
    EXPECT_EQ(last.cursor, last.count - 1);
    // RMS of 10^(-6/20) x 0.25 / 2 V.
    const double expected = 20 * std::log10(std::pow(10.0, -6 / 20.0) * 0.25 / 2 / std::sqrt(2.0));
    for (int i = 0; i < last.count; ++i) {
        ASSERT_NE(runs.At(i), nullptr) << "step " << i << " was not delivered";
        const TarviData& r = *runs.At(i);
        EXPECT_NEAR(r.magnitude[i], expected, 0.05) << r.frequency[i];
        EXPECT_EQ(r.phase[i], 0) << r.frequency[i];
    }
}

// A run's stream is new on the server at its first step (and after anything that closed it),
// and the simulator wires it only after the server told it of it; a step that began to
// record before would read the silent physical ports. Wired late on purpose, every step
// still reads the full level.
TEST_F(SteppedSineJack, StepsRecordOnlyOnceTheDeviceIsWired) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    jacktest::Simulator sim(server, {"--fir", "1", "--channel-fir", "1", "0.25", "--rewire-delay", "400", "--watch",
                                     "kelvo"});
    ASSERT_TRUE(sim.Ready());
    TarviSettings& s = *GetTarviSettings();
    s.NumChannels = 1;
    s.TarviStopFr = 600;
    jacktest::StepwiseRuns<TarviData> runs;
    ASSERT_TRUE(MeasureStepwise(runs)) << runs.story;
    const TarviData& last = runs.records.back();
    ASSERT_EQ(last.count, 3);
    const double expected = 20 * std::log10(std::pow(10.0, -6 / 20.0) * 0.25 / std::sqrt(2.0));
    for (int i = 0; i < last.count; ++i) {
        ASSERT_NE(runs.At(i), nullptr) << "step " << i << " was not delivered";
        EXPECT_NEAR(runs.At(i)->magnitude[i], expected, 0.05) << runs.At(i)->frequency[i];
    }
}

TEST_F(SteppedSineJack, DualChannelResponseMatchesTheSimulatorsFilter) {
    std::ifstream in(std::string(KELVO_FIXTURE_DIR) + "/stepped_freqz.txt");
    ASSERT_TRUE(in) << "run stepped_freqz.py";
    std::map<long, std::pair<double, double>> reference;  // bin -> level, phase
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        long bin;
        double level, phase;
        fields >> bin >> level >> phase;
        reference[bin] = {level, phase};
    }
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    // The reference on the left comes back as it went; the right carries a 3-sample delay and
    // a comb of 10 samples.
    jacktest::Simulator sim(server, {"--fir", "1", "--channel-fir", "1", "0,0,0,0.6,0,0,0,0,0,0,0,0,0,0.3",
                                     "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    jacktest::StepwiseRuns<TarviData> runs;
    ASSERT_TRUE(MeasureStepwise(runs)) << runs.story;
    // Every point within 0.05 dB and 0.5 degrees of the filter's response at its bin.
    ASSERT_EQ(runs.records.back().count, int(reference.size())) << "the table differs from the script's";
    for (int i = 0; i < int(reference.size()); ++i) {
        ASSERT_NE(runs.At(i), nullptr) << "step " << i << " was not delivered";
        const TarviData& r = *runs.At(i);
        const long bin = std::lround(r.frequency[i] / kBinHz);
        ASSERT_EQ(reference.count(bin), 1u) << r.frequency[i];
        EXPECT_NEAR(r.magnitude[i], reference[bin].first, 0.05) << r.frequency[i];
        EXPECT_NEAR(r.phase[i], reference[bin].second, 0.5) << r.frequency[i];
    }
}

TEST_F(SteppedSineJack, HarmonicsOfAQuadraticAndCubicLawMatchTheirClosedForms) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    const double a = 0.1, b = 0.2;
    jacktest::Simulator sim(server, {"--fir", "1", "--square", "0.1", "--cube", "0.2", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    GetTarviSettings()->TarviStopFr = 2000;
    jacktest::StepwiseRuns<TarviData> runs;
    ASSERT_TRUE(MeasureStepwise(runs)) << runs.story;
    // x = A sin: x^2 gives a A^2/2 at 2f, x^3 gives 3A^3/4 at f and A^3/4 at 3f. Both
    // channels pass the same law, so the reference fundamental is the distorted one too.
    const double A = std::pow(10.0, -6 / 20.0);
    const double fundamental = A + 0.75 * b * A * A * A;
    const double h2 = a * A * A / 2 / fundamental, h3 = b * A * A * A / 4 / fundamental;
    const TarviData& last = runs.records.back();
    ASSERT_GT(last.count, 10);
    EXPECT_EQ(last.nD2, last.count);
    EXPECT_EQ(last.nD3, last.count);
    for (int i = 0; i < last.count; ++i) {
        ASSERT_NE(runs.At(i), nullptr) << "step " << i << " was not delivered";
        const TarviData& r = *runs.At(i);
        SCOPED_TRACE(r.frequency[i]);
        EXPECT_NEAR(r.magnitude[i], 0, 0.05);
        EXPECT_NEAR(r.d2[i], 20 * std::log10(h2), 0.1);
        EXPECT_NEAR(r.d3[i], 20 * std::log10(h3), 0.1);
        EXPECT_NEAR(r.thd[i], 10 * std::log10(h2 * h2 + h3 * h3), 0.1);
        EXPECT_LT(r.d4[i], -80);
    }
}

TEST_F(SteppedSineJack, StopDuringAStepKeepsThePointsBeforeIt) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    jacktest::Simulator sim(server, {"--fir", "1", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    // Two analysed, the third recorded and dropped; a step measured again for lost server
    // cycles would take one of the two messages, so only an undisturbed run is judged.
    ASSERT_EQ(DeliverUndisturbed([&] { return Run(2); }), 3);
    EXPECT_EQ(doc.m_current.count, 2);
    EXPECT_EQ(MeasurementRunning, 0);
    EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
    EXPECT_EQ(tarvi::SoundIsInputOpen(), 0);
    EXPECT_TRUE(jacktest::StreamClosedClientKept(server));
    // Nothing more arrives: no further step was started.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(messagelog::Count(window, WM_SOUND_BLOCK_READY), 3);
}

TEST_F(SteppedSineJack, AnotherRateEndsTheRunWithTheDriverText) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    GetTarviSettings()->SampleRate = 44100;
    RecordingMessages shown;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(shown.shown, std::vector<std::string>{"ASIO driver (" + server + ") does not support sample rate: 44100."});
    EXPECT_EQ(MeasurementRunning, 0);
    EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
    EXPECT_EQ(tarvi::SoundIsInputOpen(), 0);
}

// A run whose first step the device refuses never started: the record it would have emptied
// (the stepped sine's document with its curve and overlays) keeps the last result, and the
// refusal is said once.
TEST_F(SteppedSineJack, ARunTheDeviceRefusesKeepsTheLastResult) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    // An amplifier that gives every run's default voltages.
    DeviceSettings& d = *GetDeviceSettings();
    d.PowerAmpGain = 100;
    d.LineOutFSmV = 1000;
    constexpr int kOtherRate = 44100;
    GetTarviSettings()->SampleRate = kOtherRate;
    GetTarviSettings()->AutoOvr = 1;
    GetVStepDistSettings()->VStepDistSampleRate = kOtherRate;
    GetLinearitySettings()->LinearitySampleRate = kOtherRate;
    GetDistLimitSettings()->DistLimitSRate = kOtherRate;
    DisplacementSettings displacementSettings = *GetDisplacementSettings();
    displacementSettings.DisplacementSamplerate = kOtherRate;

    doc.m_current.name = "kept.hsw";
    for (float f : {500.0f, 1000.0f, 2000.0f})
        ASSERT_TRUE(doc.m_current.AddPoint(f, -6, 0));
    DistortionTarviData distortion;
    LinearityTarviData linearity;
    SplDistLimitData distLimit;
    DisplacementData displacement;
    distortion.path = linearity.path = distLimit.path = displacement.path = "kept";
    distortion.count = linearity.count = distLimit.count = displacement.count = 3;
    DistortionVStepRun distortionRun;
    LinearityRun linearityRun;
    DistLimitRun distLimitRun;
    distLimitRun.wait = [](int) {};
    DisplacementRun displacementRun;

    struct Case {
        const char* name;
        std::function<bool()> start;
        std::function<std::string()> recordName;
        std::function<int()> recordCount;
    };
    const Case cases[] = {
        {"stepped sine", [&] { return run.Start(doc, window); }, [&] { return doc.m_current.name; },
         [&] { return doc.m_current.count; }},
        {"distortion against level", [&] { return distortionRun.Start(distortion, window); },
         [&] { return distortion.path; }, [&] { return distortion.count; }},
        {"linearity", [&] { return linearityRun.Start(linearity, window); }, [&] { return linearity.path; },
         [&] { return linearity.count; }},
        {"distortion-limited level", [&] { return distLimitRun.Start(distLimit, window); },
         [&] { return distLimit.path; }, [&] { return distLimit.count; }},
        {"displacement", [&] { return displacementRun.Start(displacementSettings, d, displacement, window); },
         [&] { return displacement.path; }, [&] { return displacement.count; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.recordName();
        RecordingMessages shown;
        EXPECT_FALSE(c.start());
        EXPECT_EQ(shown.shown,
                  std::vector<std::string>{"ASIO driver (" + server + ") does not support sample rate: 44100."});
        EXPECT_EQ(c.recordName(), name);
        EXPECT_EQ(c.recordCount(), 3);
        EXPECT_EQ(MeasurementRunning, 0);
        EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
    }
    EXPECT_FALSE(run.DocumentRenewed());
    EXPECT_TRUE(doc.m_overlays.empty()) << "the curve went into the overlays as a run's start puts it";
}

TEST_F(SteppedSineJack, TheFadeEndsInBoundedTimeOnADeadServer) {
    jacktest::SharedServerLock lock;
    jacktest::PrivateServer own;
    ASSERT_TRUE(own.Running()) << own.Why();
    ASSERT_TRUE(UseServer(own.Name()));
    SetMuteGenSwitchOff(1);
    tarvi::SetBufferSizeForRate(48000);
    std::vector<float> loop(4096, 0.25f);
    ASSERT_EQ(tarvi::SoundPlayLoop(2, 5, loop.data(), 4096, 48000), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    own.Kill();
    const auto start = Clock::now();
    tarvi::SoundCloseOutputWithFade();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
    EXPECT_EQ(GetTarviEngineState().gain.load(), 1.0f);
    EXPECT_GE(ms, tarvi::FadeWaitLimitMs());  // nobody answered: the wait ran to its limit
    EXPECT_LT(ms, tarvi::FadeWaitLimitMs() + tarvi::SoundGetLatencyMs() + 300);
}

}  // namespace
