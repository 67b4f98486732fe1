// impedance/ReferenceDivider.h — the load of the reference-resistor divider from the ratio of
// the two channels, shared by the FFT and the stepped-sine measurements.
#pragma once

#include "core/LevelLimits.h"

#include <algorithm>
#include <cmath>

namespace dunx {

// Z = rref H / (1 - H) for H = loudspeaker voltage / reference voltage, written as
// rref H conj(1 - H) / |1 - H|^2. The two ends of the divider are the circuit's own:
// - H = 0, nothing across the loudspeaker terminals (a short, or both channels silent), is
//   0 ohm at 0 degrees, whatever the reference carries;
// - as H tends to 1 the load tends to open terminals, so a |1 - H|^2 at or under `floor`
//   (identical channels give exactly 0) is the bound, not the 0 ohm that dividing a zero
//   numerator by the floor would give.
// H and 1 - H are scaled alike by a power of two before anything is squared: the ratio is the
// same, and an |H| beyond 10^154 (whose square overflows a double) still gives the load of a
// divider whose loudspeaker channel dwarfs its reference, about -rref. An infinite H is that
// limit itself, -rref (its exponent has no power of two to scale by).
inline void DividerImpedance(double rref, double hRe, double hIm, double floor, double& zRe, double& zIm) {
    if (hRe == 0 && hIm == 0) {
        zRe = zIm = 0;  // +0 both: the phase of -0 would read as +-180 degrees
        return;
    }
    if (std::isinf(hRe) || std::isinf(hIm)) {
        zRe = -rref;
        zIm = 0;
        return;
    }
    double aRe = 1 - hRe, aIm = -hIm;
    const int exponent = std::max(std::ilogb(std::max(std::fabs(aRe), std::fabs(aIm))), 0);
    aRe = std::ldexp(aRe, -exponent);
    aIm = std::ldexp(aIm, -exponent);
    hRe = std::ldexp(hRe, -exponent);
    hIm = std::ldexp(hIm, -exponent);
    const double a2 = aRe * aRe + aIm * aIm;  // |1 - H|^2 scaled by 2^(-2 exponent)
    if (!(a2 > std::ldexp(floor, -2 * exponent))) {
        zRe = kImpedanceLimitOhm;
        zIm = 0;
        return;
    }
    zRe = rref * (hRe * aRe + hIm * aIm) / a2;
    zIm = rref * (hIm * aRe - hRe * aIm) / a2;
}

}  // namespace dunx
