// impedance/SpeakerModel.cpp — impedance of the loudspeaker model's parts.
#include "impedance/SpeakerModel.h"
#include "dsp/MathConstants.h"

#include <cmath>

namespace {


// The first parallel branch L2||R2 as (real, imaginary) without Le.
std::complex<double> L2R2Branch(const SpeakerModel& m, double omega) {
    // The branch is jωL2·R2 / (R2 + jωL2), multiplied through by the conjugate of its denominator
    // so that d is real.
    const double l2 = m.L2, r2 = m.R2;
    const double d = omega * omega * l2 * l2 + r2 * r2;
    // d is zero when R2 is 0 and either L2 or the frequency is 0; the branch is then a short, and
    // dividing would give NaN.
    if (d <= 0)
        return {0, 0};
    return {omega * omega * l2 * l2 * r2 / d, omega * r2 * r2 * l2 / d};
}

}  // namespace

int SpeakerModel::InductanceKind() const {
    // The L3||R3 flag is tested first, so it wins when both model flags are set: flags 24 gives
    // kind 1.
    if (flags & kWithL3R3)
        return 1;
    if (flags & kWithSemiInductance)
        return 2;
    return 0;
}

std::complex<double> MotionalZ(const SpeakerModel& m, double frequency) {
    // Re (1 + (Qms/Qes) / (1 + j Qms (x - 1/x))) with 1/Qes = 1/Qts - 1/Qms, written so that
    // x = 0 and x = 1 need no special case.
    const double x = m.Fs != 0 ? frequency / m.Fs : 0.0;
    const double b = 1 - x * x;
    const double c = m.Qms != 0 ? x / m.Qms : 0.0;
    const double t = m.Qts != 0 ? x / m.Qts : 0.0;
    // Re is folded into the divisor, so dividing by d also multiplies by Re. At resonance with Re
    // 8, Qms 4 and Qts 0.4, b is 0, c 0.25, t 2.5 and d 0.0078125, which gives 0.625 / d = 80 ohm.
    const double d = (b * b + c * c) / m.Re;
    // Written as a negated comparison so that NaN (0/0 when Re is 0) is caught too; an infinite d
    // comes from a zero Re.
    if (!(d > 0) || !std::isfinite(d))
        return {m.Re, 0};
    return {(b * b + c * t) / d, b * (t - c) / d};
}

std::complex<double> LeL2R2Z(const SpeakerModel& m, double frequency) {
    const double omega = kTwoPi * frequency;
    return std::complex<double>(0, omega * m.Le) + L2R2Branch(m, omega);
}

std::complex<double> LeL2R2L3R3Z(const SpeakerModel& m, double frequency) {
    const double omega = kTwoPi * frequency;
    std::complex<double> z = LeL2R2Z(m, frequency);
    const double l3 = m.L3, r3 = m.R3;
    const double d3 = omega * omega * l3 * l3 + r3 * r3;
    if (d3 > 0)
        z += std::complex<double>(omega * omega * l3 * l3 * r3 / d3, omega * l3 * r3 * r3 / d3);
    return z;
}

std::complex<double> LeL2R2KZ(const SpeakerModel& m, double frequency) {
    const double omega = kTwoPi * frequency;
    const std::complex<double> z2 = L2R2Branch(m, omega);
    // K·sqrt(jω) has equal real and imaginary parts, since sqrt(j) = (1 + j) / sqrt(2).
    const double o = m.K * std::sqrt(omega / 2);
    const std::complex<double> zk(o, o);
    const std::complex<double> sum = zk + z2;
    // At 0 Hz both branches are zero and the quotient would be 0/0. A zero K shorts L2||R2,
    // leaving Le alone.
    const std::complex<double> parallel = std::abs(sum) > 0 ? zk * z2 / sum : std::complex<double>(0, 0);
    return std::complex<double>(0, omega * m.Le) + parallel;
}

std::complex<double> InductanceZ(const SpeakerModel& m, double frequency) {
    switch (m.InductanceKind()) {
    case 1: return LeL2R2L3R3Z(m, frequency);
    case 2: return LeL2R2KZ(m, frequency);
    default: return LeL2R2Z(m, frequency);
    }
}

std::complex<double> SpeakerModelComplexZ(const SpeakerModel& m, double frequency) {
    return MotionalZ(m, frequency) + InductanceZ(m, frequency);
}

// An impedance of 6 + 6j gives about 8.49 ohm and 45 degrees; with a zero real part the sign of
// the imaginary part picks the phase.
void SpeakerModelZ(const SpeakerModel& m, double frequency, float& magnitude, float& phase) {
    const std::complex<double> z = SpeakerModelComplexZ(m, frequency);
    magnitude = static_cast<float>(std::abs(z));
    // The arctangent of the ratio, so within +-90 degrees: an impedance of a passive
    // driver never leaves the right half-plane.
    phase = z.real() != 0 ? static_cast<float>(std::atan(z.imag() / z.real()) * 57.29578)
                          : (z.imag() > 0 ? 90.0f : z.imag() < 0 ? -90.0f : 0.0f);
}
