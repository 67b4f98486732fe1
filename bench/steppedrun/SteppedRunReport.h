// bench/steppedrun/SteppedRunReport.h — what the stepped-run benchmark makes of a run: the
// figures from the steps' ends and the silences a listener heard, and the label and counters
// it reports them with. No sound server here, so that the figures are tested on their own.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace steppedrun {

using Clock = std::chrono::steady_clock;

struct StepEnd {
    Clock::time_point at;
    double handlerMs = 0; // how long the step's handler took
    int xruns = 0;        // the server's xruns reported when the step ended
};

struct RunFigures {
    bool finished = false;
    bool clocked = false;          // the server's frame time was read at the run's start and end
    bool samplesLostSaid = false;  // the run told the user that the device lost samples
    int steps = 0;
    double handlerMs = 0;  // the mean time a step's handler held the window
    double cycleMs = 0, meanCycleMs = 0;
    int lostCycles = 0, lostBetween = 0;
    // The silences a listener heard between the run's tones, beyond the pause.
    int gaps = 0, undisturbedGaps = 0;
    double silenceOverMs = 0, silenceOverUndisturbedMs = 0, silenceOverMaxMs = 0;
    bool heard = false;  // the listener ran and heard a silence after every step but the last
};

// The steps' count and the mean time a step's handler held the window.
RunFigures Judge(const std::vector<StepEnd>& ends, double cycleMs);

// The silences heard between the tones beyond the pause; a gap counts as undisturbed when the
// server reported no lost cycle from the end of the step two before the one it ends with to
// the end of the step after that one.
void JudgeSilences(RunFigures& f, const std::vector<StepEnd>& ends, const std::vector<double>& silencesMs,
                   double pauseMs);

// What the benchmark reports of a run: an error that skips it, or its label and counters. A run
// that ended on lost samples (fewer steps than planned, or the samples-lost word) is not
// measured: its label says so and it has no counters.
struct RunReport {
    std::string error;
    std::string label;
    std::vector<std::pair<std::string, double>> counters;
    double Counter(const std::string& name, double absent = -1) const;
};
RunReport Summarise(const RunFigures& f, int expectedSteps, int sampleRate, int period);

}  // namespace steppedrun
