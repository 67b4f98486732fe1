// tests/kelvo/BandMeterAppTestSupport.h — what the band meters' whole-program tests share:
// a meter's choice controls, an undisturbed run until enough blocks came through the sound
// server, the levels the loopback simulator's seeded white noise reads, and how far a run's
// band levels may scatter about them.
#pragma once

#include "support/ChildProcess.h"
#include "support/FractionalOctaveBands.h"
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

// The rate of the sound server the meters measure at.
inline constexpr double kServerRate = 48000;

// The level of that noise in the 1/bandsPerOctave-octave band that `nominal` names: white noise
// spreads its power evenly up to half the rate, so the band holds the share its exact edges
// enclose, seen through the meter's DC blocker. (The band filter's effective bandwidth is the
// band's own: no factor for its shape.)
inline double SeededNoiseBand(double nominal, int bandsPerOctave) {
    const double share = bands::PowerBehindDcBlocker(bands::BandEdges(bandsPerOctave, nominal), kServerRate,
                                                     [](double) { return 1 / (kServerRate / 2); });
    return SeededNoiseWideband() + 10 * std::log10(share);
}

// One standard deviation in dB of a band level of noise measured over `seconds`: the mean
// square of noise in a band B Hz wide scatters by 1 / sqrt(B seconds) of itself (a little
// less through a band filter's rounded skirts).
inline double BandLevelDeviation(double nominal, int bandsPerOctave, double seconds) {
    const bands::Edges e = bands::BandEdges(bandsPerOctave, nominal);
    return 10 * std::log10(std::exp(1.0)) / std::sqrt((e.upper - e.lower) * seconds);
}

// Checks measured band levels against expected ones: each within four of its deviations, and
// their mean difference within four deviations of that mean, which holds a bias of the whole
// set to a few hundredths of a dB; `allowance` (dB) widens both by how closely the noise played
// follows the spectrum expected. Reports every band to stderr.
template <class Measured, class Expected>
bool BandLevelsWithinScatter(const double* nominals, int first, int last, int bandsPerOctave, double seconds,
                             double allowance, Measured measured, Expected expected) {
    double sum = 0, variance = 0;
    bool each = true;
    for (int k = first; k <= last; ++k) {
        const double difference = measured(k) - expected(k);
        const double deviation = BandLevelDeviation(nominals[k], bandsPerOctave, seconds);
        std::fprintf(stderr, "%g Hz: %.3f dB, expected %.3f (deviation %.3f)\n", nominals[k], measured(k), expected(k),
                     deviation);
        each = each && std::fabs(difference) < 4 * deviation + allowance;
        sum += difference;
        variance += deviation * deviation;
    }
    const int count = last - first + 1;
    std::fprintf(stderr, "mean difference %.3f dB (deviation %.3f)\n", sum / count, std::sqrt(variance) / count);
    return each && std::fabs(sum / count) < 4 * std::sqrt(variance) / count + allowance;
}
