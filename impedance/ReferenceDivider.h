// impedance/ReferenceDivider.h — the load of the reference-resistor divider from the ratio of
// the two channels, shared by the FFT and the stepped-sine measurements.
#pragma once

#include "core/LevelLimits.h"

namespace dunx {

// Z = rref / D for D = (reference voltage / loudspeaker voltage) - 1, written as
// rref conj(D) / |D|^2. As D vanishes the load tends to open terminals, so a |D|^2 at or under
// `floor` (identical channels give exactly 0) is the bound, not the 0 ohm that dividing a zero
// numerator by the floor would give.
inline void DividerImpedance(double rref, double dRe, double dIm, double floor, double& zRe, double& zIm) {
    const double d2 = dRe * dRe + dIm * dIm;
    if (!(d2 > floor)) {
        zRe = kImpedanceLimitOhm;
        zIm = 0;
        return;
    }
    zRe = rref * dRe / d2;
    zIm = -rref * dIm / d2;
}

}  // namespace dunx
