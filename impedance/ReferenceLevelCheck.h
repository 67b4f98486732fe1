// impedance/ReferenceLevelCheck.h — whether the reference channel's level says the input leads
// are exchanged or the reference lead is off, one decision for the stepped sine and the FFT
// measurements, and what both then say.
#pragma once

namespace dunx {

inline constexpr const char* kExchangeInputChannelsText = "Warning: Maybe you need to exchange input channels";

// The reference channel carries the whole drive of the divider and the loudspeaker channel only
// the part across the loudspeaker, so a reference at or below the loudspeaker's level is wrong:
// the leads are exchanged, or the reference lead carries nothing (which the divider would read
// as a short). Two silent channels count too: nothing says which lead is live.
inline bool ReferenceNotLouder(double referenceLevel, double loudspeakerLevel) {
    return referenceLevel <= loudspeakerLevel;
}

// The same decision on one frame of the FFT measurements: the two packed spectra of n points
// (RealFft), compared by their power over every bin but DC and Nyquist, which an input's
// offset fills and no excitation uses.
bool SpectraReferenceNotLouder(const float* referenceSpectrum, const float* loudspeakerSpectrum, int n);

}  // namespace dunx
