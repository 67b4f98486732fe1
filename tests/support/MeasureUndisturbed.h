// tests/support/MeasureUndisturbed.h — a whole-program measurement through the sound server,
// taken again while runs lose server cycles, for tests that check in a child process.
#pragma once

#include "support/SoundServer.h"

#include <cstdio>
#include <functional>
#include <string>

// `measure` runs the measurement once and says whether it finished. A run that lost server
// cycles dropped samples, so it is taken again (after `beforeRepeat`) and never judged; one
// that did not finish although no cycle was lost is not. Every run is told on the error
// stream when none ran undisturbed.
inline bool MeasureUndisturbed(const std::string& server, const std::function<bool()>& measure,
                               const std::function<void()>& beforeRepeat = {}) {
    jacktest::UndisturbedRuns runs(server);
    const bool undisturbed = runs.Run(measure, beforeRepeat);
    if (!undisturbed)
        std::fprintf(stderr, "no undisturbed run to judge:\n%s", runs.Story().c_str());
    return undisturbed;
}

// For a run that measures again what lost samples spoiled (a stepped run's step, an average's
// block): a run that lost server cycles and finished is judged all the same, so that its
// numbers show whether the spoiled part was left out; one that did not finish is taken again.
inline bool MeasureThroughLostCycles(const std::string& server, const std::function<bool()>& measure,
                                     const std::function<void()>& beforeRepeat = {}) {
    jacktest::UndisturbedRuns runs(server, 5, jacktest::UndisturbedRuns::LostCycles::MeasuredAgainByTheRun);
    const bool finished = runs.Run(measure, beforeRepeat);
    if (!finished)
        std::fprintf(stderr, "no run finished to judge:\n%s", runs.Story().c_str());
    return finished;
}
