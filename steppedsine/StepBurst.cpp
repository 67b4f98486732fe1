// steppedsine/StepBurst.cpp — a step's burst, as much of its loop as the step plays.
#include "steppedsine/StepBurst.h"

#include "impedance/StepExcitation.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSignal.h"

#include <algorithm>

namespace tarvi {

DistortionTones MakeStepBurst(const DistortionTones& tones, float peak, int fs, int captured, double ioDelaySeconds,
                              int* loopLength, int* playedSamples) {
    float* burst = GetExcitationBuffer();
    const int played = dunx::StepPlayedSamples(captured, static_cast<int>(fs * ioDelaySeconds), fs,
                                               dunx::CurrentStepOutputFigures(SoundGetLatencyMs()),
                                               kSweepBufferSamples);
    DistortionTones made = tones;
    *loopLength = kSweepBufferSamples;
    if (tones.twoTone) {
        // Two tones are scaled to the peak of their whole loop, which a part of it does not
        // know: the loop is made whole and cut after what plays.
        GenerateTwoTone(&made.f1, &made.f2, peak, tones.ratio, loopLength, burst, fs, kSweepBufferSamples);
    } else {
        made.f1 = made.f2 = GenerateBinSine(tones.f1, peak, burst, fs, kSweepBufferSamples,
                                            played + dunx::ExcitationTaperSamples());
    }
    dunx::EndExcitationAfter(burst, played, *loopLength);
    if (playedSamples)
        *playedSamples = std::min(played, *loopLength);
    return made;
}

}  // namespace tarvi
