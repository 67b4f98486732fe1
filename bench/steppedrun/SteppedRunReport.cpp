#include "SteppedRunReport.h"

#include <algorithm>
#include <cstdio>

namespace steppedrun {

// A step's handler runs from the step's block-ready message to its return: the time it holds
// the window. Where the next tone is placed in the device's frames it returns at once; where the
// handler waits the pause out, that wait is in it. Nothing here is subtracted from it: the time
// between tones is what the listener heard.
RunFigures Judge(const std::vector<StepEnd>& ends, double cycleMs) {
    RunFigures f;
    f.steps = static_cast<int>(ends.size());
    f.cycleMs = cycleMs;
    for (const StepEnd& end : ends)
        f.handlerMs += end.handlerMs;
    if (!ends.empty())
        f.handlerMs /= double(ends.size());
    return f;
}

// The gap after step k's tone ends with step k + 1's, and counts as undisturbed as that step
// does.
void JudgeSilences(RunFigures& f, const std::vector<StepEnd>& ends, const std::vector<double>& silencesMs,
                   double pauseMs) {
    f.gaps = static_cast<int>(silencesMs.size());
    f.heard = !ends.empty() && f.gaps == static_cast<int>(ends.size()) - 1;
    for (std::size_t k = 0; k < silencesMs.size(); ++k) {
        const double over = silencesMs[k] - pauseMs;
        f.silenceOverMs += over;
        f.silenceOverMaxMs = k == 0 ? over : std::max(f.silenceOverMaxMs, over);
        const std::size_t i = k + 1, from = i >= 2 ? i - 2 : 0, to = std::min(i + 1, ends.size() - 1);
        if (f.heard && ends[to].xruns == ends[from].xruns) {
            f.silenceOverUndisturbedMs += over;
            ++f.undisturbedGaps;
        }
    }
    if (f.gaps > 0)
        f.silenceOverMs /= f.gaps;
    if (f.undisturbedGaps > 0)
        f.silenceOverUndisturbedMs /= f.undisturbedGaps;
}

double RunReport::Counter(const std::string& name, double absent) const {
    for (const auto& [counter, value] : counters)
        if (counter == name)
            return value;
    return absent;
}

RunReport Summarise(const RunFigures& f, int expectedSteps, int sampleRate, int period) {
    RunReport r;
    if (!f.finished) {
        r.error = "the run did not finish";
        return r;
    }
    // A step that lost samples is measured again, and a second in a row ends the run with the
    // samples-lost word, as for a user: what the steps before took is not what a run takes, so
    // nothing of it is reported.
    char text[480];
    if (f.samplesLostSaid || f.steps < expectedSteps) {
        std::snprintf(text, sizeof text, "not measured: the run ended%s after %d of %d steps",
                      f.samplesLostSaid ? " on the samples-lost word" : "", f.steps, expectedSteps);
        r.label = text;
        return r;
    }
    if (!f.clocked) {
        r.error = "the server's frame time or cycles could not be read (tools' ServerFrameClock)";
        return r;
    }
    // What the user hears leads: the silence between two tones beyond the pause asked for.
    char heard[160] = "no listener heard the tones";
    if (f.heard)
        std::snprintf(heard, sizeof heard,
                      "the silence between tones is %.2f ms beyond the pause (%.2f ms undisturbed, %d of %d; at most "
                      "%.2f ms)",
                      f.silenceOverMs, f.silenceOverUndisturbedMs, f.undisturbedGaps, f.gaps, f.silenceOverMaxMs);
    // More steps than planned: a step lost samples and was measured again.
    char again[80] = "";
    if (f.steps > expectedSteps)
        std::snprintf(again, sizeof again, "; %d steps where %d were planned", f.steps, expectedSteps);
    std::snprintf(text, sizeof text, "%s; a step's handler holds the window %.2f ms%s", heard, f.handlerMs, again);
    r.label = text;
    r.counters.emplace_back("steps", f.steps);
    if (f.heard) {
        r.counters.emplace_back("silence_beyond_pause_ms", f.silenceOverMs);
        r.counters.emplace_back("silence_beyond_pause_undisturbed_ms", f.silenceOverUndisturbedMs);
        r.counters.emplace_back("silence_beyond_pause_max_ms", f.silenceOverMaxMs);
        r.counters.emplace_back("undisturbed_gaps", f.undisturbedGaps);
    }
    r.counters.emplace_back("handler_ms", f.handlerMs);
    r.counters.emplace_back("cycle_ms", f.cycleMs);
    r.counters.emplace_back("mean_cycle_ms", f.meanCycleMs);
    r.counters.emplace_back("nominal_cycle_ms", 1000.0 * period / sampleRate);
    r.counters.emplace_back("lost_cycles", f.lostCycles);
    r.counters.emplace_back("lost_between", f.lostBetween);
    r.counters.emplace_back("period", period);
    r.counters.emplace_back("rate", sampleRate);
    return r;
}

}  // namespace steppedrun
