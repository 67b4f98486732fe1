// Tarvi's and Dunx's stepped sines, and Tarvi's distortion against level (one of the runs that
// step through SteppedRunSteps), on ALSA's "default" as most desktops have it, PipeWire's
// plugin, driven as their windows drive them. PipeWire ended under a run, or stopped for good,
// ends the run with one word that names the device, whenever it comes: under a step's capture,
// in the pause before a step's tone (its devices already taken up), or while a step's block
// waits for its handler (the devices kept with no capture under way, the loss noticed first).
// The points measured stay, and nothing waits for ever. A run started while PipeWire is gone is
// refused with the query's text.
#include "DrivenSteppedRuns.h"
#include "support/PipeWire.h"
#include "steppedsine/DistortionVStepRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sched.h>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace drivenruns;

// Distortion against level, one of the runs that step through SteppedRunSteps, at five levels.
class TarviDistortionVsLevel : public DrivenRun {
public:
    TarviDistortionVsLevel() {
        tarvi::DeviceSettings& d = *tarvi::GetDeviceSettings();
        d.PowerAmpGain = 1;
        d.LineOutFSmV = 1000;
        d.LineInFSmV = 1000;
        d.ExtLeftGain = d.ExtRightGain = 1;
        d.LRdiffdB = 0;
        d.UseMic = 0;
        d.PcmFormat = 5;
        tarvi::VStepDistSettings& s = *tarvi::GetVStepDistSettings();
        s.VStepDistortionMode = 0;
        s.VStepDistFo = 1000;
        s.VStepDistStart = 0.1f;
        s.VStepDistStop = 0.3f;
        s.VStepDistNumSteps = 5;
        s.VStepDistLogSteps = 1;
        s.VStepDistRespCh = 0;
        s.VStepDistSampleRate = 48000;
        s.VStepDistIntgTime = 1.0f;
        s.VStepDistTransTime = 0.05f;
        s.ioDelay = 0;
        s.pause = 0.2f;
        tarvi::SetMuteGenSwitchOff(1);
        tarvi::MeasurementRunning = 0;
    }
    // The dialog's Record, its block handler, and its Stop on trouble.
    runwindow::SteppedRun Bindings() override {
        return {tarvi::WM_SOUND_BLOCK_READY, [this] { return run_.Start(record_, runwindow::FakeWindow()); },
                [this] { run_.OnStepReady(record_); }, [] { return tarvi::MeasurementRunning != 0; },
                [this] { run_.Stop(); }};
    }
    int Points() const override { return record_.count; }
    void SetPause(float seconds) override { tarvi::GetVStepDistSettings()->pause = seconds; }
    void ShortRun(float) override { tarvi::GetVStepDistSettings()->VStepDistNumSteps = 3; }

private:
    tarvi::DistortionVStepRun run_;
    DistortionTarviData record_;
};

const RunKind kRuns[] = {
    kTarvi,
    kDunx,
    {"TarviDistortionVsLevel", [] { return std::make_unique<TarviDistortionVsLevel>(); }},
};

const char* NameOf(Moment m) {
    switch (m) {
    case Moment::UnderCapture: return "UnderACapture";
    case Moment::BeforeTone: return "BeforeAStepsTone";
    case Moment::BeforeHandler: return "BeforeAStepsHandler";
    }
    return "";
}

// What the output's query says when PipeWire is not there.
const std::string kQueryRefused = "waveOutQuerryHost is down";

class SteppedRunOnPipeWire : public ::testing::Test {
protected:
    void SetUp() override {
        // ALSA reads its configuration at its first use in the process, which is after this.
        setenv("ALSA_CONFIG_PATH", pwtest::AlsaConfiguration().c_str(), 1);
        KELVO_NEED_PIPEWIRE(pw);
        ASSERT_EQ(tarvi::AllocGlobalBuffers(), 1);
        ASSERT_TRUE(dunx::AllocGlobalBuffers());
        kept = std::make_unique<KeptRunSettings>();
        WdmSetBackend(nullptr);
        WdmSetInputDevice(0);
        WdmSetOutputDevice(0);
        ::SoundSetDriverType(0);
        window = std::make_unique<runwindow::Window>();
    }
    void TearDown() override {
        pw.Resume();
        ::SoundKeepStreamBetweenSteps(0);
        ::SoundCloseInputIfOpen();
        ::SoundCloseOutputIfOpen();
        ::SoundMarkServerLossShown();
        window.reset();
        kept.reset();
    }

    // Drives `run` until it ends, the loss brought by `end` (PipeWire ended or stopped) at
    // `moment`; what was measured and said before the loss is noted in `loss`.
    runwindow::Seen LoseUnder(DrivenRun& run, Moment moment, const std::function<void()>& end) {
        return drivenruns::LoseUnder(*window, shown, run, moment, end, loss);
    }

    // What was said since the loss.
    std::vector<std::string> SaidSinceLoss() const {
        return {shown.shown.begin() + static_cast<std::ptrdiff_t>(loss.saidBefore), shown.shown.end()};
    }
    double SecondsToWord() const {
        return loss.saidBefore < shown.times.size()
                   ? std::chrono::duration<double>(shown.times[loss.saidBefore] - loss.lostAt).count()
                   : -1;
    }

    pwtest::PrivatePipeWire pw;
    std::unique_ptr<runwindow::Window> window;
    runwindow::TimedMessages shown;
    Loss loss;
    std::unique_ptr<KeptRunSettings> kept;
};

class SteppedRunAfterAStall : public SteppedRunOnPipeWire, public ::testing::WithParamInterface<RunKind> {};

class SteppedRunLosesPipeWire : public SteppedRunOnPipeWire,
                                public ::testing::WithParamInterface<std::tuple<RunKind, Moment>> {};

// What holds of a run that lost its device, whatever the loss: it ended in time, with at most
// one notice of the loss taken, the points measured before it kept, and both sides closed.
void ExpectEndedKeepingItsPoints(const runwindow::Seen& seen, const DrivenRun& run, Moment moment, int pointsBefore,
                                 bool noticedBeforeHandler) {
    EXPECT_TRUE(seen.endedInTime) << "the run was still going, or a call waited on PipeWire";
    if (moment == Moment::BeforeHandler)
        EXPECT_TRUE(noticedBeforeHandler) << "the loss was not noticed before the handler ran";
    EXPECT_LE(seen.lossNotices, 1);
    // The step whose block had come before the loss is measured too.
    EXPECT_GE(run.Points(), pointsBefore);
    EXPECT_LE(run.Points(), pointsBefore + (moment == Moment::BeforeHandler ? 1 : 0));
    EXPECT_FALSE(::SoundIsInputOpen());
    EXPECT_FALSE(::SoundIsOutputOpen());
}

TEST_P(SteppedRunLosesPipeWire, EndedTheRunEndsWithOneWordNamingTheDeviceAndKeepsItsPoints) {
    const auto& [kind, moment] = GetParam();
    std::unique_ptr<DrivenRun> run = kind.make();
    const runwindow::Seen seen = LoseUnder(*run, moment, [&] { pw.Stop(); });
    ASSERT_TRUE(seen.started) << (shown.shown.empty() ? "" : shown.shown.front());
    ASSERT_GE(loss.pointsBefore, 1) << "the run ended before it measured a point";
    const std::vector<std::string> said = SaidSinceLoss();
    ASSERT_EQ(said.size(), 1u) << (said.empty() ? "nothing said" : said.front() + " | " + said.back());
    EXPECT_EQ(said[0].rfind("The sound device default has stopped working (", 0), 0u) << said[0];
    // Before a step's handler, also the fade it waits for in vain.
    EXPECT_LT(SecondsToWord(), moment == Moment::BeforeHandler ? 6.0 : 3.0);
    ExpectEndedKeepingItsPoints(seen, *run, moment, loss.pointsBefore, loss.noticedBeforeHandler);
    // PipeWire still gone, the next run is refused at its start with what its query says, not
    // with the word of the last run's loss.
    const std::size_t before = shown.shown.size();
    EXPECT_FALSE(window->Drive(run->Bindings(), {}, {}, 5000, 300).started);
    EXPECT_EQ(std::vector<std::string>(shown.shown.begin() + static_cast<std::ptrdiff_t>(before), shown.shown.end()),
              std::vector<std::string>{kQueryRefused});
}

TEST_P(SteppedRunLosesPipeWire, StoppedForGoodTheRunEndsOnceWithTheDeviceNotAnsweringAndKeepsItsPoints) {
    const auto& [kind, moment] = GetParam();
    std::unique_ptr<DrivenRun> run = kind.make();
    const ResumeLater guard(pw.Pid(), milliseconds(14000));
    const runwindow::Seen seen = LoseUnder(*run, moment, [&] { pw.Pause(); });
    ASSERT_TRUE(seen.started) << (shown.shown.empty() ? "" : shown.shown.front());
    ASSERT_GE(loss.pointsBefore, 1) << "the run ended before it measured a point";
    EXPECT_EQ(SaidSinceLoss(), std::vector<std::string>{"The sound device default does not answer."});
    // Two seconds without a frame; before a step's handler, also the fade it waits for in vain.
    EXPECT_GT(SecondsToWord(), 1.9);
    EXPECT_LT(SecondsToWord(), moment == Moment::BeforeHandler ? 6.0 : 3.0);
    EXPECT_LT(std::chrono::duration<double>(seen.ended - loss.lostAt).count(), 6.0) << "the run went on";
    ExpectEndedKeepingItsPoints(seen, *run, moment, loss.pointsBefore, loss.noticedBeforeHandler);
    pw.Resume();
}

// A stall said and answered leaves nothing behind for the program's next runs (three times over).
TEST_P(SteppedRunAfterAStall, TheNextRunsMeasureEveryStepWithNoWordOfLostSamples) {
    ExpectStallsLeaveNothingBehind(*window, shown, GetParam(),
                                   {[&] { return pw.Pid(); }, [&] { pw.Pause(); }, [&] { pw.Resume(); }});
}

// PipeWire stopped for a moment inside a step's tone, well away from its ends. Its graph runs on
// a timer, here in cycles of 2048 frames (the plugin's period of 4096 asks for no shorter):
// stopped for less than a cycle, it goes on where it stood and only delays the frames; stopped
// for two cycles, it skips what its timer missed, and a quantum of the capture is lost (a
// recorder of the loopback hears a cycle of silence, or the tone jump on by a quantum).
// The lost quantum is told under that step alone, which is measured again; a delay is told
// nowhere. Either way the run measures every step and says nothing: one gap is not two in a row.
class SteppedRunWithAShortStall : public SteppedRunOnPipeWire, public ::testing::WithParamInterface<RunKind> {};

TEST_P(SteppedRunWithAShortStall, AQuantumLostIsMeasuredAgainAndADelayIsNotTold) {
    const RunKind& kind = GetParam();
    const ShortRunSeen fresh = RunShort(*window, shown, kind);
    ASSERT_TRUE(fresh.seen.started) << ::testing::PrintToString(fresh.said);
    ASSERT_GE(fresh.points, 3);
    struct Case {
        const char* name;
        int stallMs;
        bool lost;
    };
    for (const Case& c : {Case{"stopped for half a cycle", 10, false}, Case{"stopped for two cycles", 100, true}}) {
        SCOPED_TRACE(c.name);
        // After the first step's handler: the next tone plays after the pause, and its capture
        // lasts half a second.
        const auto stalledRun = [&] {
            return RunShort(*window, shown, kind, [&](int block) {
                if (block != 1) return;
                std::this_thread::sleep_for(milliseconds(450));
                const ResumeLater guard(pw.Pid(), milliseconds(2000));
                pw.Pause();
                std::this_thread::sleep_for(milliseconds(c.stallMs));
                pw.Resume();
            });
        };
        ShortRunSeen stalled = stalledRun();
        // PipeWire runs at the tests' own priority: on a machine busy beside the test it can miss
        // two cycles of its own around a short stop, and then it loses a quantum, which must be
        // told. A delay that is told as a loss is told at every try; a loss of PipeWire's own
        // making is not, so the delay is tried up to twice more.
        for (int again = 0; !c.lost && again < 2 && stalled.seen.overruns > 0; ++again) {
            std::printf("a word of lost frames for a delay: tried again\n");
            stalled = stalledRun();
        }
        EXPECT_TRUE(stalled.seen.endedInTime);
        EXPECT_EQ(stalled.said, std::vector<std::string>{});
        EXPECT_EQ(stalled.points, fresh.points);
        EXPECT_EQ(stalled.seen.overruns > 0, c.lost);
        EXPECT_EQ(stalled.seen.blocks - stalled.points, c.lost ? 1 : 0) << "steps measured again";
    }
}

// Every processor kept busy at the program's own priority: the audio threads come first, and a
// healthy run is told no loss and measures each step once.
TEST_P(SteppedRunWithAShortStall, EveryProcessorBusyLosesNothing) {
    const RunKind& kind = GetParam();
    std::atomic<bool> over{false};
    std::vector<std::thread> busy;
    cpu_set_t processors;
    CPU_ZERO(&processors);
    const int count = sched_getaffinity(0, sizeof processors, &processors) == 0 ? CPU_COUNT(&processors) : 1;
    for (int i = 0; i < count; ++i)
        busy.emplace_back([&over] {
            volatile unsigned long long spin = 0;
            while (!over.load(std::memory_order_relaxed)) spin = spin + 1;
        });
    const ShortRunSeen loaded = RunShort(*window, shown, kind);
    over = true;
    for (std::thread& thread : busy) thread.join();
    EXPECT_TRUE(loaded.seen.started);
    EXPECT_TRUE(loaded.seen.endedInTime);
    EXPECT_EQ(loaded.said, std::vector<std::string>{});
    EXPECT_GE(loaded.points, 3);
    EXPECT_EQ(loaded.seen.overruns, 0);
    EXPECT_EQ(loaded.seen.blocks, loaded.points) << "steps measured again";
}

INSTANTIATE_TEST_SUITE_P(Runs, SteppedRunWithAShortStall, ::testing::Values(kTarvi, kDunx), KindName);

INSTANTIATE_TEST_SUITE_P(Runs, SteppedRunAfterAStall, ::testing::Values(kTarvi, kDunx), KindName);

std::string CaseName(const ::testing::TestParamInfo<std::tuple<RunKind, Moment>>& info) {
    return std::string(std::get<0>(info.param).name) + NameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Runs, SteppedRunLosesPipeWire,
                         ::testing::Combine(::testing::ValuesIn(kRuns),
                                            ::testing::Values(Moment::UnderCapture, Moment::BeforeTone,
                                                              Moment::BeforeHandler)),
                         CaseName);

TEST_F(SteppedRunOnPipeWire, ARunStartedWhilePipeWireIsGoneIsRefusedWithTheQuerysText) {
    pw.Stop();
    for (const RunKind& kind : kRuns) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<DrivenRun> run = kind.make();
        const std::size_t before = shown.shown.size();
        const runwindow::Seen seen = window->Drive(run->Bindings(), {}, {}, 5000, 300);
        EXPECT_FALSE(seen.started);
        EXPECT_TRUE(seen.endedInTime);
        EXPECT_EQ(std::vector<std::string>(shown.shown.begin() + static_cast<std::ptrdiff_t>(before), shown.shown.end()),
                  std::vector<std::string>{kQueryRefused});
        EXPECT_EQ(run->Points(), 0);
        EXPECT_FALSE(::SoundIsOutputOpen());
    }
}

}  // namespace
