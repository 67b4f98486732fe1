// tests/support/StepwiseRuns.h — a stepped measurement through the sound server judged step by
// step: each step is a measurement with streams of its own, so a lost server cycle spoils the
// step it fell in and not the others.
#pragma once

#include "support/RecordingMessages.h"
#include "support/SoundServer.h"

#include "audio/SamplesLostText.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace jacktest {

// The runs of a stepped measurement: each run's record, and the server cycles each of its
// steps lost (counted up to the step's block-ready message, or messages when the run measured
// the step again).
template <class Record> struct StepwiseRuns {
    std::vector<Record> records;
    std::vector<std::vector<int>> lost;
    std::string story;

    // The record of the first run in which step `step` lost no cycle; null when none.
    const Record* At(int step) const
    {
        for (std::size_t k = 0; k < records.size(); ++k)
            if (step < int(lost[k].size()) && lost[k][step] == 0) return &records[k];
        return nullptr;
    }
    bool EveryStepUndisturbed() const
    {
        if (lost.empty()) return false;
        for (int step = 0; step < int(lost.front().size()); ++step)
            if (!At(step)) return false;
        return true;
    }
};

// `deliver(arrived)` runs the measurement once, calls `arrived` as each step's block-ready
// message arrives (before the run handles it) and returns the steps delivered (0 or less:
// it did not finish); the run leaves its record in `record`. The run is taken again while
// some step has lost cycles in every run so far, at most `attempts` runs, with pauses between
// them (PauseBeforeTheNextRun); each step is then judged from a run in which it lost none
// (point i of the record is step i's). A run that ended with the word on lost samples (a step
// spoiled twice in a row) did not finish, and its word is taken back from the messages
// recorded. A run that did not finish although no cycle was lost is a fault and ends the
// repetition. True when every step has an undisturbed run.
template <class Record>
bool RunStepwise(const std::string& server, const std::function<int(const std::function<void()>&)>& deliver,
                 const Record& record, StepwiseRuns<Record>& runs, int attempts = 5)
{
    XrunWatch watch(server);
    if (!watch.Watching()) {
        runs.story += "the xrun counter did not start: no step can be told undisturbed\n";
        return false;
    }
    for (int n = 1; n <= attempts; ++n) {
        std::vector<int> lost;
        int last = watch.SettledCount();
        RecordingMessages* messages = RecordingMessages::Current();
        const std::size_t shownBefore = messages ? messages->shown.size() : 0;
        int delivered = deliver([&] {
            // The step's capture is over: the cycles lost since the last block are the step's
            // that the record's next point will be. A step the run measured again (frames lost
            // under it) brings its block twice, and both captures' cycles count against it.
            const int now = watch.SettledCount();
            const std::size_t step = std::size_t(std::max(record.count, 0));
            if (lost.size() <= step) lost.resize(step + 1, 0);
            lost[step] += now - last;
            last = now;
        });
        // A run that lost samples under a step and again under its second capture ended with
        // the word on them: it did not finish, and the word belongs to the run given up.
        if (messages) {
            auto& shown = messages->shown;
            const auto said = std::remove(shown.begin() + static_cast<std::ptrdiff_t>(shownBefore), shown.end(),
                                          std::string(kSamplesLostText));
            if (said != shown.end()) {
                shown.erase(said, shown.end());
                delivered = 0;
            }
        }
        int lostInAll = watch.SettledCount() - last;
        std::string perStep;
        for (int l : lost) {
            lostInAll += l;
            perStep += " " + std::to_string(l);
        }
        char line[96];
        std::snprintf(line, sizeof line, "run %d: %s, %d lost server cycles; per step:", n,
                      delivered > 0 ? "finished" : "did not finish", lostInAll);
        runs.story += line + perStep + "\n";
        std::fprintf(stderr, "%s%s\n", line, perStep.c_str());
        if (delivered <= 0 && lostInAll == 0) return false;
        if (delivered > 0) {
            runs.records.push_back(record);
            runs.lost.push_back(lost);
            if (runs.EveryStepUndisturbed()) return true;
        }
        if (n < attempts) PauseBeforeTheNextRun(n, runs.story, &watch);
    }
    runs.story += "some step lost server cycles in every run: it is not judged\n";
    return false;
}

} // namespace jacktest
