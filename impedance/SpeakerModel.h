// impedance/SpeakerModel.h — the loudspeaker's electrical model (motional impedance and a
// lossy voice-coil inductance) and the impedance it gives at a frequency.
#pragma once

#include <complex>
#include <cstdint>

// Twenty 32-bit words, SI units; documents keep it whole.
struct SpeakerModel {
    enum Flag : std::int32_t {
        kResonanceComputed = 1,   // Fs, quality factors and Re
        kMechanicalComputed = 2,  // Bl, Mms, Rms, Cms, ...
        kInductanceFitted = 4,    // Le + L2||R2
        kWithL3R3 = 8,            // second parallel branch in the model
        kWithSemiInductance = 16, // K in the model
    };
    std::int32_t flags = 0;  // 0: no estimate
    float Re = 0, Le = 0, R2 = 0, L2 = 0, R3 = 0, L3 = 0, K = 0;
    float Bl = 0, Mms = 0, Rms = 0, Cms = 0, Sd = 0;
    float Fs = 0, Qts = 0, Qms = 0, Qes = 0, Vas = 0, Lp = 0, ETA = 0;

    void Clear() { *this = SpeakerModel{}; }
    // 0 "Le + L2||R2", 1 "Le + L2||R2 + L3||R3", 2 " Le + L2||R2||K", read from the flags.
    int InductanceKind() const;
};
static_assert(sizeof(SpeakerModel) == 80, "the model is twenty 32-bit words");

// The driver without its voice-coil inductance, Re included.
std::complex<double> MotionalZ(const SpeakerModel& model, double frequency);
std::complex<double> LeL2R2Z(const SpeakerModel& model, double frequency);
std::complex<double> LeL2R2L3R3Z(const SpeakerModel& model, double frequency);
std::complex<double> LeL2R2KZ(const SpeakerModel& model, double frequency);
// The inductance model of the kind the flags name.
std::complex<double> InductanceZ(const SpeakerModel& model, double frequency);
std::complex<double> SpeakerModelComplexZ(const SpeakerModel& model, double frequency);
// Magnitude in ohm and phase in degrees (within -90..90) of the whole model.
void SpeakerModelZ(const SpeakerModel& model, double frequency, float& magnitude, float& phase);
