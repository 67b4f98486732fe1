// tests/support/MeterRuns.h — runs of a meter through the sound server repeated only while
// the server lost cycles, for the whole-program tests of the meters.
#pragma once

#include "audio/SoundMessages.h"
#include "support/GuiWait.h"
#include "support/RecordingMessages.h"
#include "support/SoundServer.h"

#include <cstdio>
#include <functional>
#include <string>

// What a run that reached its goal leaves: the meter stopped, so that all it measured lies
// within the run whose lost cycles were counted, or still running, for a test of what the
// running meter does next.
enum class AtGoal { Stop, KeepRunning };

// Runs of a meter until one reaches `reached` while the server lost no cycle, each run
// started by Record/Reset (then `started`, for checks of the running meter) and waiting up
// to `timeoutMs`. A lost server cycle reaches a meter as an overrun and ends its run, as it
// should: such a run is started again (up to five runs) and never judged. A run that
// stopped or fell short of its goal while no cycle was lost is a fault and ends the runs at
// once. True when the last run reached its goal undisturbed.
template <class Meter>
bool RunMeterUndisturbed(const std::string& server, Meter& meter, const std::function<bool()>& reached,
                         const RecordingMessages& messages, AtGoal atGoal,
                         const std::function<void()>& started = {}, int timeoutMs = 30000) {
    jacktest::UndisturbedRuns runs(server);
    const bool undisturbed = runs.Run(
        [&] {
            meter.RecordReset();
            if (started)
                started();
            WaitUntil([&] { return reached() || !meter.Running(); }, timeoutMs);
            const bool done = reached() && meter.Running();
            if (!done)
                std::fprintf(stderr, "the meter %s short of its goal: %s\n", meter.Running() ? "ran" : "stopped",
                             messages.shown.empty() ? "no message" : messages.shown.back().c_str());
            if (atGoal == AtGoal::Stop && meter.Running())
                meter.Stop();
            return done;
        },
        [&] {
            if (meter.Running())
                meter.Stop();
            // The overrun of the lost cycles may still be on its way to the meter: delivered
            // now, while the meter is stopped, so that it does not end the next run.
            SoundWaitMessagesForwarded(5000);
            WaitUntilIdle();
        });
    if (!undisturbed)
        std::fprintf(stderr, "%s", runs.Story().c_str());
    return undisturbed;
}
