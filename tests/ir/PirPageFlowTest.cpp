// The measurement-page flow with hooks and a window that only record what they are
// asked: the order of the start steps and their waits, the states from Record to the
// finish, what stop, leaving and cancelling lead to in each state, commands queued behind
// a wait, and a step whose message box lets the run be cancelled under it.
#include "ir/PirPageFlow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

class RecordingView : public PirPageView {
public:
    explicit RecordingView(Log& log) : log_(log) {}
    void CallBackAfter(int ms) override { log_.push_back("wait " + std::to_string(ms)); }
    void CancelCallBack() override { log_.push_back("cancel wait"); }
    void ShowMeasuring(bool measuring) override { log_.push_back(measuring ? "lock" : "unlock"); }
    void ShowLevels(float left, float right) override {
        char text[64];
        std::snprintf(text, sizeof text, "levels %g %g", double(left), double(right));
        log_.push_back(text);
    }
    void ResetPeakHold() override { log_.push_back("reset peaks"); }
    void ShowProgress(const std::string& text) override { log_.push_back("progress " + text); }
    void ResultDelivered() override { log_.push_back("delivered"); }

private:
    Log& log_;
};

// Start steps "step 0", "step 1", ... return recordWaits in turn.
class RecordingSteps : public PirPageSteps {
public:
    explicit RecordingSteps(Log& log) : log_(log) {}

    std::vector<int> recordWaits{80, 300, 0};
    bool excitationStarts = true;
    bool plays = false;
    bool oneDevice = false;  // input and excitation on one device
    PirBlockOutcome blockOutcome;
    PirStopOutcome stopOutcome = PirStopOutcome::WaitForEngine;
    bool hold = false;
    bool keepCutShort = false;
    bool streamAnswers = true;
    bool measuresAgain = false;
    std::function<void()> duringStep;  // run inside "step 0", as a message box's event loop might

    bool StartExcitation() override {
        log_.push_back("start excitation");
        plays = excitationStarts;
        return excitationStarts;
    }
    void StartLevelMonitor() override { log_.push_back("monitor"); }
    bool InputOnExcitationDevice() override { return oneDevice; }
    bool ExcitationPlays() override { return plays; }
    void StopExcitation() override {
        log_.push_back("stop excitation");
        plays = false;
    }
    std::vector<PirStep> RecordSteps() override {
        std::vector<PirStep> steps;
        for (std::size_t i = 0; i < recordWaits.size(); ++i)
            steps.push_back([this, i] {
                log_.push_back("step " + std::to_string(i));
                if (i == 0 && duringStep) duringStep();
                return recordWaits[i];
            });
        return steps;
    }
    PirBlockOutcome OnBlock(PirPageView&) override {
        log_.push_back("block");
        return blockOutcome;
    }
    void OnPeaks(float& left, float& right) override {
        char text[64];
        std::snprintf(text, sizeof text, "peaks %g %g", double(left), double(right));
        log_.push_back(text);
        left = left < 0.5f ? 0.5f : left;  // the page's floor
        right = right < 0.5f ? 0.5f : right;
    }
    PirStopOutcome Stop() override {
        log_.push_back("stop");
        return stopOutcome;
    }
    bool HoldPage() override {
        log_.push_back("hold?");
        return hold;
    }
    bool KeepCutShort() override {
        log_.push_back("keep?");
        return keepCutShort;
    }
    bool MeasuresAgainAfterLoss() const override { return measuresAgain; }
    void CloseStreams() override { log_.push_back("close"); }
    bool StreamAnswers() override { return streamAnswers; }
    void Finish() override { log_.push_back("finish"); }

private:
    Log& log_;
};

const Log kFinish{"close", "levels 0 0", "finish", "unlock", "delivered"};
const Log kDrop{"close", "unlock"};

Log Join(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PirPageFlowTest : public ::testing::Test {
protected:
    Log Take() {
        Log taken;
        taken.swap(log);
        return taken;
    }
    // Record, with every wait over at once.
    void StartRunning() {
        flow.Record();
        while (flow.Waiting()) flow.OnWaitOver();
        ASSERT_EQ(flow.State(), PirFlowState::Running);
        Take();
    }

    Log log;
    RecordingView view{log};
    RecordingSteps steps{log};
    PirPageFlow flow{steps, view};
};

// The settings lock at once; each step runs only after the wait the one before asked
// for, and the flow measures once the last step ran.
TEST_F(PirPageFlowTest, RecordRunsTheStartStepsWithTheirWaits) {
    flow.Record();
    EXPECT_EQ(Take(), (Log{"lock", "reset peaks", "step 0", "wait 80"}));
    EXPECT_EQ(flow.State(), PirFlowState::Starting);
    EXPECT_TRUE(flow.Measuring());
    flow.OnWaitOver();
    EXPECT_EQ(Take(), (Log{"step 1", "wait 300"}));
    flow.OnWaitOver();
    EXPECT_EQ(Take(), (Log{"step 2"}));
    EXPECT_EQ(flow.State(), PirFlowState::Running);
    EXPECT_FALSE(flow.Waiting());
    flow.OnWaitOver();  // a stray timer does nothing
    EXPECT_TRUE(log.empty());
}

// Block and finish messages count only while measuring: before the engine runs they are
// a closed measurement's late messages. Peaks are shown at any time, raised by the page.
TEST_F(PirPageFlowTest, EngineMessagesCountOnlyWhileMeasuring) {
    flow.OnBlock();
    flow.OnFinished();
    EXPECT_TRUE(log.empty());
    flow.Record();
    Take();
    flow.OnBlock();
    flow.OnFinished();
    EXPECT_TRUE(log.empty()) << "while starting";
    flow.OnPeaks(0.25f, 0.75f);
    EXPECT_EQ(Take(), (Log{"peaks 0.25 0.75", "levels 0.5 0.75"}));
    // A pulse that later blocks hid before the message came reaches the run beside the newest
    // peaks, which alone are shown.
    flow.OnPeaks(0.25f, 0.75f, 0.875f, 0.75f);
    EXPECT_EQ(Take(), (Log{"peaks 0.25 0.75", "peaks 0.875 0.75", "levels 0.5 0.75"}));

    while (flow.Waiting()) flow.OnWaitOver();
    Take();
    flow.OnBlock();
    flow.OnFinished();
    EXPECT_EQ(Take(), Join({"block"}, kFinish));
    EXPECT_EQ(flow.State(), PirFlowState::Idle);
    flow.OnFinished();
    EXPECT_TRUE(log.empty()) << "a second finish message";
}

TEST_F(PirPageFlowTest, StopWhileMeasuringDoesWhatThePageSays) {
    struct Case {
        PirStopOutcome outcome;
        PirFlowState state;
        Log log;
    };
    const Case cases[] = {
        {PirStopOutcome::WaitForEngine, PirFlowState::Stopping, {"stop"}},
        {PirStopOutcome::FinishNow, PirFlowState::Idle, Join({"stop"}, kFinish)},
        {PirStopOutcome::NothingToFinish, PirFlowState::Idle, Join({"stop"}, kDrop)},
    };
    for (const Case& c : cases) {
        const int index = int(&c - cases);
        steps.stopOutcome = c.outcome;
        StartRunning();
        flow.Stop();
        EXPECT_EQ(Take(), c.log) << index;
        EXPECT_EQ(flow.State(), c.state) << index;
        flow.OnFinished();  // ends a stopping run; nothing for the others
        Take();
        EXPECT_EQ(flow.State(), PirFlowState::Idle) << index;
    }
}

// A server that went away ends the run as Stop does; a page that would wait for the engine's
// finish keeps what was summed when it can, from streams already closed, or drops the run.
TEST_F(PirPageFlowTest, ALostServerEndsTheRunAsStopDoesAndKeepsWhatThePageCan) {
    struct Case {
        PirStopOutcome outcome;
        bool keep;
        Log log;
    };
    const Case cases[] = {
        {PirStopOutcome::WaitForEngine, true, Join({"stop", "close", "keep?"}, kFinish)},
        {PirStopOutcome::WaitForEngine, false, Join({"stop", "close", "keep?"}, kDrop)},
        {PirStopOutcome::FinishNow, true, Join({"stop"}, kFinish)},
        {PirStopOutcome::NothingToFinish, true, Join({"stop"}, kDrop)},
    };
    for (const Case& c : cases) {
        const int index = int(&c - cases);
        steps.stopOutcome = c.outcome;
        steps.keepCutShort = c.keep;
        StartRunning();
        flow.OnStreamLost();
        EXPECT_EQ(Take(), c.log) << index;
        EXPECT_EQ(flow.State(), PirFlowState::Idle) << index;
        flow.OnFinished();  // a finish that comes after all is passed over
        flow.OnStreamLost();
        EXPECT_TRUE(log.empty()) << index;
    }
}

// Samples lost under a run spoil it whatever the page would keep: it is dropped, in the start
// as while measuring, and nothing comes of a later finish. An idle page (only an excitation
// that plays) has no run to drop.
TEST_F(PirPageFlowTest, SamplesLostDropTheRunWhateverThePageWouldKeep) {
    steps.keepCutShort = true;
    steps.stopOutcome = PirStopOutcome::FinishNow;
    StartRunning();
    flow.OnSamplesLost();
    EXPECT_EQ(Take(), kDrop);
    EXPECT_EQ(flow.State(), PirFlowState::Idle);
    flow.OnFinished();
    flow.OnBlock();
    flow.OnSamplesLost();
    EXPECT_TRUE(log.empty());

    flow.Record();
    ASSERT_EQ(flow.State(), PirFlowState::Starting);
    Take();
    flow.OnSamplesLost();
    EXPECT_EQ(Take(), Join({"cancel wait"}, kDrop));
    flow.OnWaitOver();  // a timer that fires anyway starts nothing
    EXPECT_TRUE(log.empty());
}

// A page that averages its excitation's periods makes a run that samples lost spoiled once
// more from Record's first step, the settings still locked; a loss under that second attempt
// drops it. A run that finished, or a new Record, has its one second attempt again. Other
// pages drop the run at the first loss.
TEST_F(PirPageFlowTest, SamplesLostUnderAnAveragingPageMeasureTheRunAgainOnceInARow) {
    const Log again{"close", "lock", "reset peaks", "step 0", "wait 80"};
    steps.measuresAgain = false;
    StartRunning();
    EXPECT_FALSE(flow.WouldMeasureAgain());
    flow.MeasureAgain();
    EXPECT_EQ(Take(), kDrop);

    steps.measuresAgain = true;
    EXPECT_FALSE(flow.WouldMeasureAgain()) << "an idle page has no run";
    StartRunning();
    ASSERT_TRUE(flow.WouldMeasureAgain());
    flow.MeasureAgain();
    EXPECT_EQ(Take(), again);
    EXPECT_EQ(flow.State(), PirFlowState::Starting);
    while (flow.Waiting()) flow.OnWaitOver();
    ASSERT_EQ(flow.State(), PirFlowState::Running);
    Take();
    EXPECT_FALSE(flow.WouldMeasureAgain()) << "a second loss in a row";
    flow.MeasureAgain();
    EXPECT_EQ(Take(), kDrop);

    // A finished run, and a new Record, start with their second chance.
    StartRunning();
    flow.MeasureAgain();
    while (flow.Waiting()) flow.OnWaitOver();
    flow.OnFinished();
    EXPECT_EQ(flow.State(), PirFlowState::Idle);
    StartRunning();
    EXPECT_TRUE(flow.WouldMeasureAgain());
    flow.Stop();  // waits for the engine
    flow.OnFinished();
    Take();
    StartRunning();
    EXPECT_TRUE(flow.WouldMeasureAgain());
}

// Record released as the server stops calling the stream: no finish will come, so the Stop is
// answered at once, ending the run as a loss does; the loss's notice later finds it ended.
TEST_F(PirPageFlowTest, AStopThatWouldWaitForASilentStreamEndsTheRunAtOnce) {
    struct Case {
        bool keep;
        Log log;
    };
    const Case cases[] = {
        {true, Join({"stop", "close", "keep?"}, kFinish)},
        {false, Join({"stop", "close", "keep?"}, kDrop)},
    };
    for (const Case& c : cases) {
        const int index = int(&c - cases);
        steps.keepCutShort = c.keep;
        steps.streamAnswers = false;
        StartRunning();
        flow.Stop();
        EXPECT_EQ(Take(), c.log) << index;
        EXPECT_EQ(flow.State(), PirFlowState::Idle) << index;
        flow.OnStreamLost();
        flow.OnFinished();
        EXPECT_TRUE(log.empty()) << index;
    }
}

// Released during the start, Record drops the run: the pending wait is cancelled and a
// timer that fires anyway starts nothing. A start step that fails drops it too, without
// running the steps after it.
TEST_F(PirPageFlowTest, ARunDroppedDuringTheStartStartsNothing) {
    flow.Record();
    Take();
    flow.Stop();
    EXPECT_EQ(Take(), Join({"cancel wait"}, kDrop));
    EXPECT_EQ(flow.State(), PirFlowState::Idle);
    flow.OnWaitOver();
    EXPECT_TRUE(log.empty());

    steps.recordWaits = {0, kPirStepFailed, 0};
    flow.Record();
    EXPECT_EQ(Take(), Join({"lock", "reset peaks", "step 0", "step 1"}, kDrop));
    EXPECT_EQ(flow.State(), PirFlowState::Idle);
}

// Leaving: a measurement that the page says holds it keeps the page and stops; anything
// else is closed, the page's answer asked only while the engine measures.
TEST_F(PirPageFlowTest, LeavingHoldsOnlyAMeasurementThePageKeeps) {
    enum Setup { kIdle, kStarting, kRunning };
    struct Case {
        Setup setup;
        bool hold;
        bool left;
        PirFlowState state;
        Log log;
    };
    const Case cases[] = {
        {kIdle, true, true, PirFlowState::Idle, kDrop},
        {kStarting, true, true, PirFlowState::Idle, Join({"cancel wait"}, kDrop)},
        {kRunning, false, true, PirFlowState::Idle, Join({"hold?"}, kDrop)},
        {kRunning, true, false, PirFlowState::Stopping, {"hold?"}},
    };
    for (const Case& c : cases) {
        const int index = int(&c - cases);
        steps.hold = c.hold;
        if (c.setup == kStarting) flow.Record();
        if (c.setup == kRunning) StartRunning();
        Take();
        EXPECT_EQ(flow.Leave(), c.left) << index;
        EXPECT_EQ(Take(), c.log) << index;
        EXPECT_EQ(flow.State(), c.state) << index;
        flow.Cancel();
        EXPECT_EQ(Take(), (Log{"close"})) << "Cancel shows nothing " << index;
        EXPECT_EQ(flow.State(), PirFlowState::Idle);
    }
}

// Commands given during a wait run after it, in their order, as they did when the page
// slept through the wait: Record pressed while Generate lets the excitation run waits
// for the monitor to start.
TEST_F(PirPageFlowTest, CommandsWaitForThePendingSteps) {
    flow.Generate(true);
    EXPECT_EQ(Take(), (Log{"start excitation", "wait 80"}));
    flow.Replay();
    flow.Record();
    EXPECT_EQ(Take(), (Log{"lock", "reset peaks"})) << "locked at once, started later";
    flow.OnWaitOver();
    EXPECT_EQ(Take(), (Log{"reset peaks", "monitor", "reset peaks", "stop excitation", "start excitation", "wait 80"}));
    flow.OnWaitOver();
    EXPECT_EQ(Take(), (Log{"step 0", "wait 80"}));
}

// Generate: an excitation that fails to start is not waited for, and the input is
// watched all the same; Replay restarts only a playing excitation; Generate released
// closes both sides and clears the meter.
TEST_F(PirPageFlowTest, GenerateAndReplay) {
    steps.excitationStarts = false;
    flow.Generate(true);
    EXPECT_EQ(Take(), (Log{"start excitation", "reset peaks", "monitor"}));
    flow.Replay();
    EXPECT_TRUE(log.empty());
    steps.excitationStarts = true;
    steps.plays = true;
    flow.Replay();
    EXPECT_EQ(Take(), (Log{"reset peaks", "stop excitation", "start excitation", "wait 80"}));
    flow.OnWaitOver();
    flow.Generate(false);
    EXPECT_EQ(Take(), (Log{"close", "levels 0 0"}));
}

// Generate on a device that refuses: the input is watched only when it is on another device
// than the one that refused the excitation (which would refuse it too, and say so again).
TEST_F(PirPageFlowTest, GenerateRefusedWatchesTheInputOnlyOnAnotherDevice) {
    struct Case { bool oneDevice; bool excitationStarts; Log log; };
    const Case cases[] = {
        {true, false, {"start excitation"}},
        {false, false, {"start excitation", "reset peaks", "monitor"}},
        {true, true, {"start excitation", "wait 80", "reset peaks", "monitor"}},
    };
    for (const Case& c : cases) {
        PirPageFlow generating(steps, view);
        steps.oneDevice = c.oneDevice;
        steps.excitationStarts = c.excitationStarts;
        generating.Generate(true);
        while (generating.Waiting()) generating.OnWaitOver();
        EXPECT_EQ(Take(), c.log) << "one device " << c.oneDevice << ", excitation starts " << c.excitationStarts;
    }
}

// A block may finish the measurement, or start the next block through steps of its own;
// a next block that cannot start finishes with the blocks already in.
TEST_F(PirPageFlowTest, BlocksFinishOrStartTheNextBlock) {
    StartRunning();
    steps.blockOutcome.nextBlock = {[this] {
                                        log.push_back("next noise");
                                        return 80;
                                    },
                                    [this] {
                                        log.push_back("next capture");
                                        return 0;
                                    }};
    flow.OnBlock();
    EXPECT_EQ(Take(), (Log{"block", "next noise", "wait 80"}));
    flow.OnWaitOver();
    EXPECT_EQ(Take(), (Log{"next capture"}));
    EXPECT_EQ(flow.State(), PirFlowState::Running);

    steps.blockOutcome.nextBlock = {[] { return kPirStepFailed; }};
    flow.OnBlock();
    EXPECT_EQ(Take(), Join({"block"}, kFinish));

    StartRunning();
    steps.blockOutcome = {true, {}};
    flow.OnBlock();
    EXPECT_EQ(Take(), Join({"block"}, kFinish));
}

// A step that shows a message box lets events through; a Cancel among them drops the
// run, and the wait the step then asks for is not started.
TEST_F(PirPageFlowTest, ARunCancelledInsideAStepStaysCancelled) {
    steps.duringStep = [this] { flow.Cancel(); };
    flow.Record();
    EXPECT_EQ(Take(), (Log{"lock", "reset peaks", "step 0", "close"}));
    EXPECT_EQ(flow.State(), PirFlowState::Idle);
    EXPECT_FALSE(flow.Waiting());
}

}  // namespace
