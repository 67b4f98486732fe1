// impedance/StepDropoutCheck.cpp — a step's reference capture judged for lost frames.
#include "impedance/StepDropoutCheck.h"

#include "audio/SoundEngine.h"
#include "dsp/CapturedToneGap.h"

namespace dunx {

bool StepSpoiledByDropout(const float* reference, int count, int sampleRate, double f0) {
    return FindCapturedToneGap(reference, count, sampleRate, f0).gap;
}

bool StepLostFrames(const float* reference, int count, int sampleRate, double f0) {
    // Both are asked: the device's word is taken once either way.
    const bool told = ::SoundTakeSamplesLost();
    return StepSpoiledByDropout(reference, count, sampleRate, f0) || told;
}

}  // namespace dunx
