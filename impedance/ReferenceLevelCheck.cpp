// impedance/ReferenceLevelCheck.cpp — the reference level check on a frame's spectra.
#include "impedance/ReferenceLevelCheck.h"

namespace dunx {

namespace {

// In double: the squares of a float spectrum may pass the float range.
double BandPower(const float* spectrum, int n) {
    double power = 0;
    for (int k = 1; k < n / 2; ++k) {
        const double re = spectrum[2 * k], im = spectrum[2 * k + 1];
        power += re * re + im * im;
    }
    return power;
}

}  // namespace

bool SpectraReferenceNotLouder(const float* referenceSpectrum, const float* loudspeakerSpectrum, int n) {
    return ReferenceNotLouder(BandPower(referenceSpectrum, n), BandPower(loudspeakerSpectrum, n));
}

}  // namespace dunx
