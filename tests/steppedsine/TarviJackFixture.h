// tests/steppedsine/TarviJackFixture.h — what Tarvi's stepped runs through a real sound server
// share: the shared server (or a failure or skip without one), fresh settings and buffers, the engine on the stream
// driver, a fake window for its messages, the choice of server, and the delivery of each
// step's block-ready message as the frame and the dialogs do, taken again while runs lose
// server cycles.
#pragma once

#include "audio/AsioWrapper.h"
#include "support/HeldClient.h"
#include "support/ServerPorts.h"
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
    bool UseServer(const std::string& name) { return jacktest::ChooseServer(name); }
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

    // A run's `analysed` hook: the step's streams stand closed until the next step starts,
    // and the server's list of the program's ports is noted then, once per analysed step.
    std::function<void()> NoteServerBetweenSteps() {
        return [this] {
            EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
            EXPECT_EQ(tarvi::SoundIsInputOpen(), 0);
            portsBetweenSteps.push_back(jacktest::ProgramPorts(server));
        };
    }
    // Between each of `steps` analysed steps the server held the same ports of the program,
    // each still connected; after the run ended it holds none.
    void CheckOneClientBetweenStepsAndAfter(std::size_t steps) {
        // The run's end closes its stream and leaves the program's client, the one the steps
        // kept, for the next run.
        EXPECT_TRUE(jacktest::StreamClosedClientKept(server));
        ASSERT_EQ(portsBetweenSteps.size(), steps);
        if (!portsBetweenSteps.empty())
            EXPECT_EQ(jacktest::ProgramPorts(server), portsBetweenSteps.front()) << "after the run";
        ASSERT_FALSE(portsBetweenSteps.front().empty()) << "the closed streams left the server between steps";
        for (std::size_t i = 1; i < steps; ++i)
            EXPECT_EQ(portsBetweenSteps[i], portsBetweenSteps.front()) << "after step " << i + 1;
        for (const std::string& port : portsBetweenSteps.front())
            EXPECT_NE(port.back(), '>') << port << " lost its connections";
    }

    std::string server;
    wxWindow* window = nullptr;
    std::vector<std::vector<std::string>> portsBetweenSteps;
};

// One kind of stepped run driven as its dialog drives it: releasing Record clears
// MeasurementRunning, and the step in flight is delivered too and adds nothing.
template <class SteppedRunType, class RecordType> class TarviSteppedRunJack : public TarviJackFixture {
protected:
    // With `analysed`, the run calls it after each step's point went in.
    int Run(int stopAfter = -1, const std::function<void()>& analysed = {}) {
        return DeliverSteps({[this] { return run.Start(record, window); },
                             [this, analysed] { return run.OnStepReady(record, analysed); },
                             [] { tarvi::MeasurementRunning = 0; }},
                            stopAfter);
    }
    // Record released after two steps through `loop`: two analysed, the third recorded and
    // dropped, both streams closed, and no further step started within `settle`. The client
    // stayed on the server between the steps and left with the step in flight.
    void CheckRecordReleasedDuringAStep(const std::vector<std::string>& loop, std::chrono::milliseconds settle) {
        jacktest::SharedServerLock lock;
        ASSERT_TRUE(UseServer());
        jacktest::Simulator sim(server, loop);
        ASSERT_TRUE(sim.Ready());
        // A step that lost server cycles is measured again and would take one of the two
        // messages: only a run that lost none shows what stopping after two steps leaves.
        ASSERT_EQ(DeliverUndisturbed([&] { return Run(2, NoteServerBetweenSteps()); },
                                     [&] { portsBetweenSteps.clear(); }),
                  3);
        EXPECT_EQ(record.count, 2);
        EXPECT_EQ(tarvi::MeasurementRunning, 0);
        EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
        EXPECT_EQ(tarvi::SoundIsInputOpen(), 0);
        CheckOneClientBetweenStepsAndAfter(2);
        std::this_thread::sleep_for(settle);
        EXPECT_EQ(messagelog::Count(window, tarvi::WM_SOUND_BLOCK_READY), 3) << "no further step started";
    }
    // A whole run through `loop` keeps one client between all its `steps` and after them. A
    // step that lost server cycles is measured again, which delivers one message more.
    void CheckWholeRunKeepsOneClient(const std::vector<std::string>& loop, int steps) {
        jacktest::SharedServerLock lock;
        ASSERT_TRUE(UseServer());
        jacktest::Simulator sim(server, loop);
        ASSERT_TRUE(sim.Ready());
        ASSERT_GE(Run(-1, NoteServerBetweenSteps()), steps);
        EXPECT_EQ(record.count, steps);
        EXPECT_EQ(tarvi::MeasurementRunning, 0);
        CheckOneClientBetweenStepsAndAfter(static_cast<std::size_t>(steps));
    }
    // A start refused for its capture buffer leaves nothing running; `makeTooLong` sets an
    // integration that does not fit, `keptAsBefore` compares the record with the one before.
    void CheckRefusedStartKeepsTheRecord(const std::vector<std::string>& loop, const std::function<void()>& makeTooLong,
                                         const std::function<void(const RecordType& before)>& keptAsBefore) {
        jacktest::SharedServerLock lock;
        ASSERT_TRUE(UseServer());
        jacktest::Simulator sim(server, loop);
        ASSERT_TRUE(sim.Ready());
        // A step that lost server cycles is measured again, which delivers one message more.
        ASSERT_GE(Run(), 4);
        ASSERT_EQ(record.count, 4);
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
