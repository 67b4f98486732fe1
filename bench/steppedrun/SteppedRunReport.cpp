#include "SteppedRunReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace steppedrun {

// The capture lets the lead-in blocks pass in its first calls, one a cycle from the first
// cycle after the opens, and posts the block-ready message in the call that fills its last
// block: from the opens, the message leaves a cycle less than all those blocks after that
// first cycle. What the step's handler does past its pause (h) puts the opens after the
// pause, and the first cycle after them lies on the grid: ceil((pause + h) / T) * T after the
// step before ended, the floor of what the step can take beyond its pause.
RunFigures Judge(const std::vector<StepEnd>& ends, double pauseMs, double cycleMs, int blockFrames, int leadInBlocks) {
    RunFigures f;
    f.steps = static_cast<int>(ends.size());
    f.cycleMs = cycleMs;
    const int frames = blockFrames;
    const int leadIn = leadInBlocks;
    for (std::size_t i = 1; i < ends.size(); ++i) {
        const int captureBlocks = (ends[i].captureLength + frames - 1) / frames;
        const double handedOverMs = (leadIn + captureBlocks - 1) * cycleMs;
        const double ms = std::chrono::duration<double, std::milli>(ends[i].at - ends[i - 1].at).count();
        const double over = ms - pauseMs - handedOverMs;
        const double h = ends[i - 1].handlerMs - pauseMs;
        const double floor = std::ceil((pauseMs + h) / cycleMs) * cycleMs - pauseMs;
        f.overMs += over;
        f.floorMs += floor;
        f.excessMs += over - floor;
        f.excessMaxMs = i == 1 ? over - floor : std::max(f.excessMaxMs, over - floor);
        f.overMaxMs = i == 1 ? over : std::max(f.overMaxMs, over);
        const std::size_t from = i >= 2 ? i - 2 : 0, to = std::min(i + 1, ends.size() - 1);
        if (ends[to].xruns == ends[from].xruns) {
            f.excessUndisturbedMs += over - floor;
            f.overUndisturbedMs += over;
            ++f.undisturbedSteps;
        }
        f.handlerMs += h;
        f.cycleWaitMs += ms - ends[i - 1].handlerMs - handedOverMs;
    }
    const double intervals = ends.size() > 1 ? double(ends.size() - 1) : 1;
    f.overMs /= intervals;
    f.floorMs /= intervals;
    f.excessMs /= intervals;
    f.handlerMs /= intervals;
    f.cycleWaitMs /= intervals;
    if (f.undisturbedSteps > 0) {
        f.excessUndisturbedMs /= f.undisturbedSteps;
        f.overUndisturbedMs /= f.undisturbedSteps;
    }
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
    if (!f.finished || f.steps < 2) {
        r.error = f.finished ? "the run ended before its second step" : "the run did not finish";
        return r;
    }
    if (!f.clocked) {
        r.error = "the server's frame time or cycles could not be read (tools' ServerFrameClock)";
        return r;
    }
    // A step that lost samples is measured again, and a second in a row ends the run, as they do
    // for a user: the steps it took are still what the user waited for, and the label says
    // that they were not the planned ones.
    char ended[80] = "";
    if (f.steps != expectedSteps)
        std::snprintf(ended, sizeof ended, "%d steps where %d were planned; ", f.steps, expectedSteps);
    // What the user hears leads: the silence between two tones beyond the pause asked for.
    char heard[160] = "no listener heard the tones; ";
    if (f.heard)
        std::snprintf(heard, sizeof heard,
                      "the silence between tones is %.2f ms beyond the pause (%.2f ms undisturbed, %d of %d; at most "
                      "%.2f ms); ",
                      f.silenceOverMs, f.silenceOverUndisturbedMs, f.undisturbedGaps, f.gaps, f.silenceOverMaxMs);
    char lead[480];
    std::snprintf(lead, sizeof lead,
                  "%s%sa step takes %.2f ms beyond its pause (%.2f ms undisturbed, %d of %d steps; at most %.2f ms); "
                  "handler %.2f ms, floor %.2f ms",
                  ended, heard, f.overMs, f.overUndisturbedMs, f.undisturbedSteps, f.steps - 1, f.overMaxMs,
                  f.handlerMs, f.floorMs);
    r.label = lead;
    r.counters.emplace_back("steps", f.steps);
    if (f.heard) {
        r.counters.emplace_back("silence_beyond_pause_ms", f.silenceOverMs);
        r.counters.emplace_back("silence_beyond_pause_undisturbed_ms", f.silenceOverUndisturbedMs);
        r.counters.emplace_back("silence_beyond_pause_max_ms", f.silenceOverMaxMs);
        r.counters.emplace_back("undisturbed_gaps", f.undisturbedGaps);
    }
    r.counters.emplace_back("beyond_pause_ms", f.overMs);
    r.counters.emplace_back("beyond_pause_undisturbed_ms", f.overUndisturbedMs);
    r.counters.emplace_back("beyond_pause_max_ms", f.overMaxMs);
    r.counters.emplace_back("floor_ms", f.floorMs);
    r.counters.emplace_back("excess_ms", f.excessMs);
    r.counters.emplace_back("excess_max_ms", f.excessMaxMs);
    r.counters.emplace_back("excess_undisturbed_ms", f.excessUndisturbedMs);
    r.counters.emplace_back("undisturbed_steps", f.undisturbedSteps);
    r.counters.emplace_back("handler_ms", f.handlerMs);
    r.counters.emplace_back("cycle_wait_ms", f.cycleWaitMs);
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
