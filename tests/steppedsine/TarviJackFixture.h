// tests/steppedsine/TarviJackFixture.h — what Tarvi's stepped runs through a real sound server
// share: the shared server (or a failure or skip without one), fresh settings and buffers, the engine on the stream
// driver, a fake window for its messages, the choice of server, and the delivery of each
// step's block-ready message as the frame and the dialogs do, taken again while runs lose
// server cycles.
#pragma once

#include "audio/AsioWrapper.h"
#include "support/SoundServer.h"
#include "support/StepwiseRuns.h"
#include "audio/MessageLog.h"
#include "audio/SoundEngine.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class TarviJackFixture : public ::testing::Test {
protected:
    // A derived SetUp calls this first and returns when IsSkipped() or HasFatalFailure().
    void SetUp() override {
        server = jacktest::SharedServer();
        KELVO_NEED_SOUND_SERVER(server);
        tarvi::InitAllTarviSettings();
        ASSERT_EQ(tarvi::AllocGlobalBuffers(), 1);
        messagelog::Start();
        window = messagelog::FakeWindow(4);
        tarvi::SoundSetDriverType(1);
        tarvi::MeasurementRunning = 0;
    }
    void TearDown() override {
        tarvi::SoundCloseOutputIfOpen();
        tarvi::SoundCloseInputIfOpen();
        tarvi::SoundSetDriverType(0);
        tarvi::SetMuteGenSwitchOff(1);
        tarvi::MeasurementRunning = 0;
    }
    bool UseServer(const std::string& name) {
        const int index = jacktest::DriverIndexOf(name);
        if (index < 0)
            return false;
        AsioSetDevice(name, 0, 0);
        return true;
    }
    bool UseServer() { return UseServer(server); }

    // How one kind of run is driven: its start, its block-ready handler, what the user's stop
    // does to it, and whether a step is still in flight after that stop. That step is then
    // awaited and handed over too, and must add no point.
    struct SteppedRun {
        std::function<bool()> start;
        std::function<bool()> onStepReady;
        std::function<void()> stop;
        bool stepInFlightAfterStop = true;
        // Called as each step's block-ready message arrives, before the run handles it.
        std::function<void()> arrived = {};
    };
    // Hands each block-ready message to the run until it ends, or until `stopAfter` steps were
    // analysed and the stop was given. Returns the messages delivered, 0 when the start was
    // refused, -1 when a step never came.
    int DeliverSteps(const SteppedRun& run, int stopAfter = -1) {
        int delivered = 0;
        messagelog::Clear();
        if (!run.start())
            return 0;
        while (tarvi::MeasurementRunning) {
            if (!messagelog::WaitFor(window, tarvi::WM_SOUND_BLOCK_READY, delivered + 1, 10000))
                return -1;
            ++delivered;
            if (run.arrived)
                run.arrived();
            run.onStepReady();
            if (delivered == stopAfter && tarvi::MeasurementRunning) {
                run.stop();
                if (!run.stepInFlightAfterStop)
                    continue;
                if (!messagelog::WaitFor(window, tarvi::WM_SOUND_BLOCK_READY, delivered + 1, 10000))
                    return -1;
                ++delivered;
                EXPECT_FALSE(run.onStepReady());
            }
        }
        return delivered;
    }

    // Takes a measurement whose numbers the test judges: `deliver` runs it once and returns
    // what DeliverSteps returns. A run that lost server cycles dropped samples from a step's
    // capture, so it is taken again (after `beforeRepeat`) and never judged; a run that
    // delivered no step although no cycle was lost is not. Returns the steps the last run
    // delivered, or -1 (and a failure that tells every run) when none ran undisturbed.
    int DeliverUndisturbed(const std::function<int()>& deliver, const std::function<void()>& beforeRepeat = {}) {
        jacktest::UndisturbedRuns runs(server);
        int delivered = -1;
        if (!runs.Run([&] { return (delivered = deliver()) > 0; }, beforeRepeat)) {
            ADD_FAILURE() << "no undisturbed run to judge:\n" << runs.Story();
            return -1;
        }
        return delivered;
    }

    std::string server;
    wxWindow* window = nullptr;
};

// One kind of stepped run driven as its dialog drives it: releasing Record clears
// MeasurementRunning, and the step in flight is delivered too and adds nothing.
template <class SteppedRunType, class RecordType> class TarviSteppedRunJack : public TarviJackFixture {
protected:
    int Run(int stopAfter = -1) {
        return DeliverSteps({[this] { return run.Start(record, window); }, [this] { return run.OnStepReady(record); },
                             [] { tarvi::MeasurementRunning = 0; }},
                            stopAfter);
    }
    // Record released after two steps through `loop`: two analysed, the third recorded and
    // dropped, both streams closed, and no further step started within `settle`.
    void CheckRecordReleasedDuringAStep(const std::vector<std::string>& loop, std::chrono::milliseconds settle) {
        jacktest::SharedServerLock lock;
        ASSERT_TRUE(UseServer());
        jacktest::Simulator sim(server, loop);
        ASSERT_TRUE(sim.Ready());
        ASSERT_EQ(Run(2), 3);
        EXPECT_EQ(record.count, 2);
        EXPECT_EQ(tarvi::MeasurementRunning, 0);
        EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
        EXPECT_EQ(tarvi::SoundIsInputOpen(), 0);
        std::this_thread::sleep_for(settle);
        EXPECT_EQ(messagelog::Count(window, tarvi::WM_SOUND_BLOCK_READY), 3) << "no further step started";
    }
    // A start refused for its capture buffer leaves nothing running; `makeTooLong` sets an
    // integration that does not fit, `keptAsBefore` compares the record with the one before.
    void CheckRefusedStartKeepsTheRecord(const std::vector<std::string>& loop, const std::function<void()>& makeTooLong,
                                         const std::function<void(const RecordType& before)>& keptAsBefore) {
        jacktest::SharedServerLock lock;
        ASSERT_TRUE(UseServer());
        jacktest::Simulator sim(server, loop);
        ASSERT_TRUE(sim.Ready());
        ASSERT_EQ(Run(), 4);
        const RecordType before = record;
        makeTooLong();
        EXPECT_FALSE(run.Start(record, window));
        EXPECT_EQ(run.Refusal(), "Intg. time + i/o delay large for current buffer! ");
        EXPECT_EQ(record.count, before.count);
        keptAsBefore(before);
        EXPECT_EQ(tarvi::MeasurementRunning, 0);
        EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
    }

    SteppedRunType run;
    RecordType record;
};
