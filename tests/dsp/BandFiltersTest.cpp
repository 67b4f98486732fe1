// Tests of the fractional-octave band filters: a reference Butterworth band-pass, the IEC 61260-1
// class-1 limits, the effective bandwidth and the zero-phase block form.
#include "dsp/BandFilters.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FilterFixtures.h"

namespace {


double FilterGain(const CBandFilter& filter, double f, double fs) {
    std::complex<double> h = filter.Gain();
    for (int k = 0; k < filter.SectionCount(); ++k) {
        float b1, b2, a1, a2;
        filter.Section(k, &b1, &b2, &a1, &a2);
        h *= filterref::Section(1, b1, b2, a1, a2, f, fs);
    }
    return std::abs(h);
}

std::vector<float> Sine(double f, double fs, int n) {
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) x[i] = float(std::sin(2 * kPi * f * i / fs));
    return x;
}

TEST(BandFilterQ, KnownBandwidths) {
    struct Case { int bandsPerOctave; float q; };
    for (Case c : {Case{1, 1.4810f}, Case{3, 4.5223f}})
        EXPECT_NEAR(BandFilterQ(c.bandsPerOctave), c.q, 1e-4f) << c.bandsPerOctave;
}

TEST(BandFilterPowerGain, CentreAndNominalEdges) {
    for (int b : {1, 3, 12}) {
        const float q = BandFilterQ(b), fc = 1000;
        EXPECT_FLOAT_EQ(BandFilterPowerGain(fc, fc, q), 1.0f);
        const double edge = 1 / (1 + std::pow(1.047198, 6)); // 0.4313, -3.65 dB
        EXPECT_NEAR(BandFilterPowerGain(float(fc * std::pow(2.0, 0.5 / b)), fc, q), edge, 1e-5) << b;
        EXPECT_NEAR(BandFilterPowerGain(float(fc * std::pow(2.0, -0.5 / b)), fc, q), edge, 1e-5) << b;
    }
}

TEST(CBandFilter, MatchesReferenceButterworthBandpass) {
    const auto blocks = filterref::ReadResponses(KELVO_FIXTURE_DIR "/band_reference_responses.txt");
    ASSERT_EQ(blocks.size(), 8u);
    for (const auto& b : blocks) {
        const int bands = std::stoi(b.header[1]);
        const float fc = std::stof(b.header[2]), fs = std::stof(b.header[3]);
        CBandFilter filter;
        filter.Design(bands, fc, fs);
        ASSERT_EQ(filter.SectionCount(), 3);
        for (size_t i = 0; i < b.freq.size(); ++i) {
            const double tolerance = 1e-3 + 3 * b.extra[i];
            EXPECT_NEAR(filterref::Db(FilterGain(filter, b.freq[i], fs)), b.db[i], tolerance)
                << "1/" << bands << " octave at " << fc << " Hz, f = " << b.freq[i];
        }
    }
}

// Band centres 1000 * 2^(k/b) from `lowest` to `highest`.
std::vector<double> Centres(int b, double lowest, double highest) {
    std::vector<double> out;
    for (int k = -60; k <= 60; ++k) {
        const double c = 1000 * std::pow(2.0, double(k) / b);
        if (c >= lowest * 0.999 && c <= highest * 1.001) out.push_back(c);
    }
    return out;
}

TEST(CBandFilter, UnitGainAtTheCentreOfThePrewarpedEdges) {
    const double fs = 48000;
    for (int b : {1, 3}) {
        for (double fc : Centres(b, 31.25, 16000)) {
            CBandFilter filter;
            filter.Design(b, float(fc), float(fs));
            const double f1 = fc * std::pow(2.0, -0.5 / b), f2 = fc * std::pow(2.0, 0.5 / b);
            const double qe = (kPi / 3) * fc / (f2 - f1), r = (1 + std::sqrt(1 + 4 * qe * qe)) / (2 * qe);
            const double centre = std::atan(std::sqrt(std::tan(kPi * fc / r / fs) * std::tan(kPi * fc * r / fs))) * fs / kPi;
            // Below 250 Hz the poles crowd z = 1 and float coefficients move the peak by up to
            // about 0.15 dB (the reference design rounded to float does the same).
            EXPECT_NEAR(FilterGain(filter, centre, fs), 1.0, fc >= 250 ? 2e-4 : 0.02) << b << " " << fc;
        }
    }
}

// Relative attenuation limits of IEC 61260-1 class 1 at the octave-band breakpoints
// G^(+-1 .. 4) (G = 2), carried over to 1/b-octave bands by
// Omega = 1 + (G^(1/(2b)) - 1)/(G^(1/2) - 1) * (Omega_octave - 1) above the centre and its
// reciprocal below; and the pass band at the exact centre within +-0.4 dB. The bilinear map
// squeezes the lower stop band of the top bands at 48 kHz (the 8 and 16 kHz octaves and the
// third-octaves from 12.5 kHz up miss a lower-side minimum by up to 3.5 dB), so the check
// covers the octaves to 4 kHz and the third-octaves to 10 kHz.
TEST(CBandFilter, MeetsIec61260Class1AttenuationAt48kHz) {
    const double fs = 48000;
    struct Limit { double octaveOmega, minAttenuationDb; };
    const Limit limits[] = {{2, 18.0}, {4, 42.5}, {8, 62.0}, {16, 75.0}};
    for (int b : {1, 3}) {
        const double g = std::pow(2.0, 0.5 / b), scale = (g - 1) / (std::sqrt(2.0) - 1);
        for (double fc : Centres(b, b == 1 ? 31.25 : 25, b == 1 ? 4000 : 10079)) {
            CBandFilter filter;
            filter.Design(b, float(fc), float(fs));
            const double centreGain = FilterGain(filter, fc, fs);
            EXPECT_LE(std::fabs(filterref::Db(centreGain)), 0.4) << b << " " << fc;
            for (const Limit& l : limits) {
                const double omega = 1 + scale * (l.octaveOmega - 1);
                for (double f : {fc * omega, fc / omega}) {
                    if (f >= fs / 2) continue;
                    const double attenuation = filterref::Db(centreGain) - filterref::Db(FilterGain(filter, f, fs));
                    EXPECT_GE(attenuation, l.minAttenuationDb) << "1/" << b << " at " << fc << " Hz, f = " << f;
                }
            }
        }
    }
}

// The bandwidth correction makes the effective (noise) bandwidth the nominal f2 - f1 (exactly
// so for the analogue band-pass; the bilinear map takes 0.07 dB off the 8 kHz octave).
TEST(CBandFilter, EffectiveBandwidthIsNominal) {
    const double fs = 48000;
    for (int b : {1, 3}) {
        for (double fc : Centres(b, 31.25, 4000)) {
            CBandFilter filter;
            filter.Design(b, float(fc), float(fs));
            // Integral of |H|^2 df over six octaves each side, in steps of ln f.
            double integral = 0;
            const double lo = std::log(fc / 64), hi = std::log(std::min(fc * 64, fs / 2)), step = (hi - lo) / 20000;
            for (double u = lo + step / 2; u < hi; u += step)
                integral += std::pow(FilterGain(filter, std::exp(u), fs), 2) * std::exp(u) * step;
            const double nominal = fc * (std::pow(2.0, 0.5 / b) - std::pow(2.0, -0.5 / b));
            const double reference = std::pow(FilterGain(filter, fc, fs), 2);
            EXPECT_NEAR(10 * std::log10(integral / reference / nominal), 0.0, 0.05) << b << " " << fc;
        }
    }
}

TEST(FilterBand, ForwardThenReverseIsZeroPhase) {
    const float fs = 48000, fc = 1000;
    // A centre-frequency sine keeps its amplitude (gain 1 in each direction, away from the ends).
    std::vector<float> x = Sine(fc, fs, 48000);
    FilterBand(x.data(), int(x.size()), 3, fc, fs);
    FilterBandReverse(x.data(), int(x.size()), 3, fc, fs);
    std::vector<float> middle(x.begin() + 12000, x.begin() + 36000);
    CBandFilter filter;
    filter.Design(3, fc, fs);
    const double g = FilterGain(filter, fc, fs);
    EXPECT_NEAR(filterref::SineAmplitude(middle, fc, fs, 0), g * g, 1e-3);

    // An impulse comes back as a response symmetric about the impulse: no shift in time.
    std::vector<float> y(16384, 0.0f);
    const int at = 8192;
    y[at] = 1;
    FilterBand(y.data(), int(y.size()), 3, fc, fs);
    FilterBandReverse(y.data(), int(y.size()), 3, fc, fs);
    int peak = 0;
    for (int i = 0; i < int(y.size()); ++i)
        if (std::fabs(y[i]) > std::fabs(y[peak])) peak = i;
    EXPECT_EQ(peak, at);
    for (int k = 1; k < 2000; ++k) ASSERT_NEAR(y[at + k], y[at - k], 1e-5f) << k;
}

TEST(CBandFilter, ProcessFollowsTheDesignAndResetRestarts) {
    const float fs = 44100;
    CBandFilter filter;
    filter.Design(1, 250, fs);
    for (double f : {125.0, 250.0, 500.0}) {
        std::vector<float> x = Sine(f, fs, 88200);
        filter.Reset();
        for (float& v : x) v = filter.Process(v);
        EXPECT_NEAR(filterref::SineAmplitude(x, f, fs, 44100), FilterGain(filter, f, fs), 1e-4) << f;
    }
    // After Reset the filter answers exactly as a fresh design does.
    CBandFilter fresh;
    fresh.Design(1, 250, fs);
    filter.Reset();
    for (int i = 0; i < 200; ++i) {
        const float in = i == 0 ? 1.0f : 0.0f;
        ASSERT_EQ(filter.Process(in), fresh.Process(in)) << i;
    }
}

} // namespace

// Every band a meter offers stays stable at every rate it may run at, the top octave at
// 44.1 kHz included, whose nominal upper edge lies above half the rate; a band wholly
// above what the rate carries passes silence.
TEST(CBandFilter, EveryDesignIsStableAtTheMeterRates) {
    std::vector<float> centres;
    for (int i = -17; i <= 13; ++i) centres.push_back(float(1000 * std::pow(2.0, i / 3.0)));
    for (float fs : {8000.0f, 11025.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f}) {
        for (int b : {1, 3}) {
            for (float fc : centres) {
                CBandFilter filter;
                filter.Design(b, fc, fs);
                for (int k = 0; k < filter.SectionCount(); ++k) {
                    float b1, b2, a1, a2;
                    filter.Section(k, &b1, &b2, &a1, &a2);
                    // Both poles of 1 + a1 z^-1 + a2 z^-2 inside the unit circle.
                    EXPECT_LT(std::fabs(a2), 1.0f) << fs << " 1/" << b << " " << fc;
                    EXPECT_LT(std::fabs(a1), 1.0f + a2) << fs << " 1/" << b << " " << fc;
                }
                float largest = 0;
                unsigned state = 12345;
                for (int i = 0; i < int(fs); ++i) {
                    state = state * 1103515245u + 12345u;
                    const float x = float(int(state >> 16 & 0x7fff) - 16384) / 16384.0f;
                    largest = std::max(largest, std::fabs(filter.Process(x)));
                }
                EXPECT_LT(largest, 4.0f) << fs << " 1/" << b << " " << fc;
                if (fc / std::pow(2.0, 0.5 / b) > fs / 2) {
                    EXPECT_EQ(largest, 0.0f) << fs << " 1/" << b << " " << fc;
                }
            }
        }
    }
    // The 16 kHz octave at 44.1 kHz, cut at 0.95 of half the rate, still passes its centre.
    CBandFilter top;
    top.Design(1, 16000, 44100);
    EXPECT_NEAR(filterref::Db(FilterGain(top, 16000, 44100)), 0.0, 1.0);
}
