// The input leads' verdict on one frame of continuous noise or a sine, which fill no bin with a
// size of their own: a channel at its noise floor counts as silent, whichever noise drives the
// divider and however a loudspeaker shapes its channel; and the words of each verdict.
#include "dsp/Fft.h"
#include "dsp/MathConstants.h"
#include "impedance/ReferenceLevelCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

using namespace dunx;

namespace {

constexpr int kFrame = 8192;
constexpr double kRate = 48000;

// A small random number generator of fixed sequence, so that every run sees the same frames.
struct Lcg {
    std::uint32_t state;
    double Uniform() {  // in (0, 1)
        state = state * 1664525u + 1013904223u;
        return ((state >> 8) + 0.5) / double(1u << 24);
    }
    double Gaussian() { return std::sqrt(-2 * std::log(Uniform())) * std::cos(2 * kPi * Uniform()); }
};

// One frame of continuous noise as a packed spectrum: every bin a complex Gaussian (so its size
// is Rayleigh distributed, as an unsynchronised frame of noise gives it), falling 3 dB an
// octave for pink noise, scaled to the RMS `rms` in the time domain.
std::vector<float> ContinuousNoise(bool pink, double rms, std::uint32_t seed) {
    Lcg random{seed};
    std::vector<float> spectrum(kFrame, 0.0f);
    double power = 0;
    for (int k = 1; k < kFrame / 2; ++k) {
        const double size = pink ? 1 / std::sqrt(double(k)) : 1;
        spectrum[2 * k] = float(size * random.Gaussian());
        spectrum[2 * k + 1] = float(size * random.Gaussian());
        power += 2 * (double(spectrum[2 * k]) * spectrum[2 * k] + double(spectrum[2 * k + 1]) * spectrum[2 * k + 1]);
    }
    for (float& v : spectrum)
        v = float(v * rms / std::sqrt(power));
    return spectrum;
}

// A sine of RMS `rms` between two bins, read through a rectangular frame: its leakage reaches
// every bin.
std::vector<float> Sine(double rms) {
    std::vector<float> x(kFrame);
    for (int i = 0; i < kFrame; ++i)
        x[size_t(i)] = float(rms * std::sqrt(2.0) * std::sin(2 * kPi * 1000.3 * i / kRate));
    RealFft(x.data(), kFrame);
    return x;
}

// The share of the divider's drive across a loudspeaker (6.4 ohm, 0.5 mH, a resonance at 45 Hz
// rising to 40 ohm) in series with a 100 ohm reference resistor, bin by bin.
std::complex<double> LoudspeakerShare(int k) {
    const double f = std::max(k, 1) * kRate / kFrame;
    const double w = 2 * kPi * f;
    const std::complex<double> j(0, 1);
    const std::complex<double> z = 6.4 + j * w * 0.5e-3 + 33.6 / (1.0 + j * 3.0 * (f / 45 - 45 / f));
    return z / (z + 100.0);
}

struct Channels {
    std::vector<float> reference, loudspeaker;
};

// The two channels' spectra: the reference carries `reference` times the excitation, the
// loudspeaker channel `loudspeaker` times its share of it, each with its own noise floor.
Channels Record(const std::vector<float>& excitation, double reference, double loudspeaker, double floorRms) {
    Channels c{std::vector<float>(kFrame, 0.0f), std::vector<float>(kFrame, 0.0f)};
    const std::vector<float> referenceFloor = ContinuousNoise(false, floorRms, 11);
    const std::vector<float> loudspeakerFloor = ContinuousNoise(false, floorRms, 23);
    for (int k = 1; k < kFrame / 2; ++k) {
        const std::complex<double> x(excitation[2 * size_t(k)], excitation[2 * size_t(k) + 1]);
        const std::complex<double> atLoudspeaker = loudspeaker * LoudspeakerShare(k) * x;
        c.reference[2 * size_t(k)] = float(reference * x.real() + referenceFloor[2 * size_t(k)]);
        c.reference[2 * size_t(k) + 1] = float(reference * x.imag() + referenceFloor[2 * size_t(k) + 1]);
        c.loudspeaker[2 * size_t(k)] = float(atLoudspeaker.real() + loudspeakerFloor[2 * size_t(k)]);
        c.loudspeaker[2 * size_t(k) + 1] = float(atLoudspeaker.imag() + loudspeakerFloor[2 * size_t(k) + 1]);
    }
    return c;
}

}  // namespace

TEST(ReferenceLevelCheck, EachVerdictSaysWhatItSeesAndWhatToCheck) {
    struct Case { InputLeads verdict; const char* text; };
    for (Case c : {Case{InputLeads::Fine, nullptr},
                   Case{InputLeads::Exchanged, "Warning: Maybe you need to exchange input channels"},
                   Case{InputLeads::LoudspeakerSilent,
                        "Warning: No signal on the loudspeaker channel: check the sense lead to the loudspeaker"},
                   Case{InputLeads::BothSilent,
                        "Warning: No signal on either input channel: check the amplifier and the generator output"}}) {
        const char* text = InputLeadsText(c.verdict);
        if (!c.text)
            EXPECT_EQ(text, nullptr);
        else
            EXPECT_EQ(std::string(text ? text : "(none)"), c.text);
    }
}

// Continuous white or pink noise and a sine, each through a divider whose loudspeaker shapes its
// channel, with input noise at -86 dBFS or none: a channel at its floor is silent, so the sense
// lead off and the amplifier off each say so, while a working divider says nothing and exchanged
// leads still read exchanged. Both reference channels are tried.
TEST(ReferenceLevelCheck, ContinuousExcitationCountsAChannelAtItsFloorAsSilent) {
    const double floorRms = 5e-5;
    struct Excitation { const char* name; std::vector<float> spectrum; };
    const Excitation excitations[] = {{"white noise", ContinuousNoise(false, 1, 5)},
                                      {"pink noise", ContinuousNoise(true, 1, 7)},
                                      {"sine", Sine(1)}};
    struct Case { const char* name; double reference, loudspeaker, floor; InputLeads verdict; };
    const Case cases[] = {{"working divider", 0.4, 0.4, floorRms, InputLeads::Fine},
                          {"quiet working divider", 0.01, 0.01, floorRms, InputLeads::Fine},
                          {"sense lead off", 0.4, 0, floorRms, InputLeads::LoudspeakerSilent},
                          {"amplifier off", 0, 0, floorRms, InputLeads::BothSilent},
                          {"no input noise, amplifier off", 0, 0, 0, InputLeads::BothSilent},
                          {"no input noise, sense lead off", 0.4, 0, 0, InputLeads::LoudspeakerSilent},
                          {"reference lead off", 0, 0.4, floorRms, InputLeads::Exchanged}};
    const FrameExcitation continuous;  // no bins of their own
    for (const Excitation& e : excitations)
        for (const Case& c : cases)
            for (int refChannel : {0, 1}) {
                SCOPED_TRACE(testing::Message() << e.name << ", " << c.name << ", reference channel " << refChannel);
                const Channels channels = Record(e.spectrum, c.reference, c.loudspeaker, c.floor);
                const std::vector<float>& left = refChannel ? channels.loudspeaker : channels.reference;
                const std::vector<float>& right = refChannel ? channels.reference : channels.loudspeaker;
                EXPECT_EQ(JudgeSpectraInputLeads(left.data(), right.data(), kFrame, refChannel, nullptr, continuous),
                          c.verdict);
            }
    // Exchanged leads: the loudspeaker's share on the reference input, the drive on the other.
    for (const Excitation& e : excitations) {
        SCOPED_TRACE(e.name);
        const Channels channels = Record(e.spectrum, 0.4, 0.4, floorRms);
        EXPECT_EQ(JudgeSpectraInputLeads(channels.loudspeaker.data(), channels.reference.data(), kFrame, 0, nullptr,
                                         continuous),
                  InputLeads::Exchanged);
    }
}
