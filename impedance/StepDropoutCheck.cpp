// impedance/StepDropoutCheck.cpp — a step's reference capture judged for lost frames.
#include "impedance/StepDropoutCheck.h"

#include "dsp/ToneDropout.h"

namespace dunx {

bool StepSpoiledByDropout(const float* reference, int count, int sampleRate, double f0) {
    return FindToneDropout(reference, count, sampleRate, f0).dropout;
}

}  // namespace dunx
