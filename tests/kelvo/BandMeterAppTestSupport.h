// tests/kelvo/BandMeterAppTestSupport.h — what the band meters' whole-program tests share:
// a meter's choice controls, an undisturbed run until enough blocks came through the sound
// server, and the levels the loopback simulator's seeded white noise reads.
#pragma once

#include "support/ChildProcess.h"
#include "support/KelvoRun.h"

#include <wx/choice.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

template <class Meter>
wxChoice* ChoiceOf(Meter& meter, int id) {
    auto* choice = dynamic_cast<wxChoice*>(meter.FindWindow(id));
    CHILD_CHECK_OR_EXIT(choice);
    return choice;
}

// Runs the meter until `blocks` blocks went through one run while `server` lost no cycle (a
// lost cycle stops a run with an overrun, and only such a run is started again); `lockedId`
// names a setup control that must be locked while the meter runs.
template <class Meter>
bool RunBlocks(const std::string& server, Meter& meter, int blocks, int lockedId, const RecordingMessages& messages,
               AtGoal atGoal = AtGoal::Stop) {
    return RunMeterUndisturbed(
        server, meter, [&] { return meter.BlocksProcessed() >= blocks; }, messages, atGoal, [&] {
            CHILD_CHECK_OR_EXIT(meter.Running());
            CHILD_CHECK_OR_EXIT(!meter.FindWindow(lockedId)->IsEnabled());
        });
}

// The simulator's seeded white noise of RMS 0.05 on the input, and the unweighted wideband
// level in dB that it reads.
inline std::vector<std::string> SeededNoiseArguments() {
    return {"--fir", "1", "--source-rms", "0.05", "--seed", "7", "--watch", "kelvo"};
}
inline double SeededNoiseWideband() { return 20 * std::log10(0.05) + 140; }

// The level of that noise in the band of 1/bandsPerOctave octave at `centre`: white noise puts
// into a band the share of its power that the band is wide below half the rate (24 kHz); the
// band filter's noise bandwidth is that of its sixth-order Butterworth shape, (pi / 6) /
// sin(pi / 6) times the band (+0.20 dB).
inline double SeededNoiseBand(double centre, int bandsPerOctave) {
    constexpr double kPi = 3.14159265358979323846;
    const double half = 1.0 / (2 * bandsPerOctave);
    const double width = centre * (std::pow(2.0, half) - std::pow(2.0, -half));
    return SeededNoiseWideband() + 10 * std::log10(width / 24000) + 10 * std::log10((kPi / 6) / std::sin(kPi / 6));
}
