// Tests of the fractional-octave band filters: a reference Butterworth band-pass, the design at
// the exact base-ten mid-band frequency, the effective bandwidth, the arithmetic of the
// recursion at low mid-band frequencies and high rates, and the zero-phase block form. The
// class 1 limits of every band the programs run are in tests/spl/BandFilterConformanceTest.cpp.
#include "dsp/BandFilters.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FilterFixtures.h"
#include "support/FractionalOctaveBands.h"

namespace {


double FilterGain(const CBandFilter& filter, double f, double fs) {
    std::complex<double> h = filter.Gain();
    for (int k = 0; k < filter.SectionCount(); ++k) {
        double b1, b2, a1, a2;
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
    ASSERT_EQ(blocks.size(), 11u);
    for (const auto& b : blocks) {
        const int bands = std::stoi(b.header[1]);
        const float fc = std::stof(b.header[2]), fs = std::stof(b.header[3]);
        CBandFilter filter;
        filter.Design(bands, fc, fs);
        ASSERT_EQ(filter.SectionCount(), 3);
        for (size_t i = 0; i < b.freq.size(); ++i) {
            EXPECT_NEAR(filterref::Db(FilterGain(filter, b.freq[i], fs)), b.db[i], 1e-6)
                << "1/" << bands << " octave at " << fc << " Hz, f = " << b.freq[i];
        }
    }
}

// The base-ten octave ratio G and the exact mid-band frequencies 1000 G^(k/b) from `lowest` to
// `highest`.
const double kG = bands::OctaveRatio();
std::vector<double> Centres(int b, double lowest, double highest) {
    std::vector<double> out;
    for (int k = -60; k <= 60; ++k) {
        const double c = 1000 * std::pow(kG, double(k) / b);
        if (c >= lowest * 0.97 && c <= highest * 1.03) out.push_back(c);
    }
    return out;
}

TEST(CBandFilter, UnitGainAtTheCentreOfThePrewarpedEdges) {
    for (double fs : {44100.0, 48000.0, 96000.0, 192000.0}) {
        for (int b : {1, 3}) {
            for (double fm : Centres(b, b == 1 ? 31.5 : 20, b == 1 ? 8000 : 12500)) {
                CBandFilter filter;
                filter.Design(b, fm, fs);
                const double f1 = fm * std::pow(kG, -0.5 / b), f2 = fm * std::pow(kG, 0.5 / b);
                const double qe = (kPi / 3) * fm / (f2 - f1), r = (1 + std::sqrt(1 + 4 * qe * qe)) / (2 * qe);
                const double centre =
                    std::atan(std::sqrt(std::tan(kPi * fm / r / fs) * std::tan(kPi * fm * r / fs))) * fs / kPi;
                EXPECT_NEAR(FilterGain(filter, centre, fs), 1.0, 1e-9) << fs << " 1/" << b << " " << fm;
            }
        }
    }
}

// A nominal label designs the band it names: 160 Hz is the band of 158.49 Hz, 1600 Hz that of
// 1584.9 Hz, 31.5 Hz that of 31.62 Hz, so the response is symmetric about the exact frequency.
TEST(CBandFilter, ALabelDesignsTheBandAtItsExactMidBandFrequency) {
    struct Case { int b; double label, exact; };
    for (Case c : {Case{3, 160, 158.489}, Case{3, 1600, 1584.89}, Case{3, 20, 19.9526}, Case{1, 31.5, 31.6228},
                   Case{1, 16000, 15848.9}, Case{3, 12500, 12589.3}}) {
        CBandFilter labelled, exact;
        labelled.Design(c.b, c.label, 48000);
        exact.Design(c.b, c.exact, 48000);
        for (int k = 0; k < 3; ++k) {
            double b1, b2, a1, a2, e1, e2, ea1, ea2;
            labelled.Section(k, &b1, &b2, &a1, &a2);
            exact.Section(k, &e1, &e2, &ea1, &ea2);
            EXPECT_NEAR(a1, ea1, 1e-6) << c.label;
            EXPECT_NEAR(a2, ea2, 1e-6) << c.label;
        }
        // Below the top octave the bilinear map hardly bends the band: equal attenuation at
        // the exact band edges, within a hundredth of a dB.
        if (c.exact < 5000) {
            const double edge = std::pow(kG, 0.5 / c.b);
            EXPECT_NEAR(filterref::Db(FilterGain(labelled, c.exact * edge, 48000)),
                        filterref::Db(FilterGain(labelled, c.exact / edge, 48000)), 0.01)
                << c.label;
        }
    }
}

// The bandwidth correction makes the effective (noise) bandwidth the band's f2 - f1 (exactly
// so for the analogue band-pass; the bilinear map takes 0.07 dB off the 8 kHz octave at 48 kHz
// and 0.08 dB at 44.1 kHz, within the class 1 tolerance the conformance test holds it to).
TEST(CBandFilter, EffectiveBandwidthIsTheBand) {
    for (double fs : {44100.0, 48000.0, 96000.0, 192000.0}) {
        for (int b : {1, 3}) {
            for (double fm : Centres(b, 20, b == 1 ? 4000 : 10000)) {
                CBandFilter filter;
                filter.Design(b, fm, fs);
                // Integral of |H|^2 df over six octaves each side, in steps of ln f.
                double integral = 0;
                const double lo = std::log(fm / 64), hi = std::log(std::min(fm * 64, fs / 2)), step = (hi - lo) / 20000;
                for (double u = lo + step / 2; u < hi; u += step)
                    integral += std::pow(FilterGain(filter, std::exp(u), fs), 2) * std::exp(u) * step;
                const double band = fm * (std::pow(kG, 0.5 / b) - std::pow(kG, -0.5 / b));
                const double reference = std::pow(FilterGain(filter, fm, fs), 2);
                EXPECT_NEAR(10 * std::log10(integral / reference / band), 0.0, 0.05) << fs << " 1/" << b << " " << fm;
            }
        }
    }
}

// The 3.15 kHz third octave at 8 kHz is filtered at twice the rate: it too keeps its samples
// in time.
TEST(FilterBand, ForwardThenReverseIsZeroPhase) {
    struct Case { float fc, fs; };
    for (Case c : {Case{1000, 48000}, Case{3150, 8000}}) {
        // A centre-frequency sine keeps its amplitude (gain 1 in each direction, away from the ends).
        std::vector<float> x = Sine(c.fc, c.fs, int(c.fs));
        FilterBand(x.data(), int(x.size()), 3, c.fc, c.fs);
        FilterBandReverse(x.data(), int(x.size()), 3, c.fc, c.fs);
        std::vector<float> middle(x.begin() + int(c.fs / 4), x.begin() + int(3 * c.fs / 4));
        EXPECT_NEAR(filterref::SineAmplitude(middle, c.fc, c.fs, 0), 1, 2e-3) << c.fc << " Hz at " << c.fs;

        // An impulse comes back as a response symmetric about the impulse: no shift in time.
        std::vector<float> y(16384, 0.0f);
        const int at = 8192;
        y[at] = 1;
        FilterBand(y.data(), int(y.size()), 3, c.fc, c.fs);
        FilterBandReverse(y.data(), int(y.size()), 3, c.fc, c.fs);
        int peak = 0;
        for (int i = 0; i < int(y.size()); ++i)
            if (std::fabs(y[i]) > std::fabs(y[peak])) peak = i;
        EXPECT_EQ(peak, at) << c.fc << " Hz at " << c.fs;
        for (int k = 1; k < 2000; ++k) ASSERT_NEAR(y[at + k], y[at - k], 1e-5f) << c.fc << " Hz at " << c.fs << ", " << k;
    }
}

// Left on digital silence and run in blocks, as the meters and the room analyses run it, a
// filter's states reach zero rather than circling in subnormal numbers for good: the output is
// exactly zero once the states have decayed. The bands decay at different paces, reaching
// subnormal numbers after 0.1 to 7 s of silence.
TEST(CBandFilter, LongSilenceLeavesNoSubnormalState) {
    struct Case { int b; double label, fs; };
    for (Case c : {Case{3, 16000, 48000}, Case{1, 1000, 44100}, Case{1, 125, 8000}}) {
        CBandFilter filter;
        filter.Design(c.b, c.label, c.fs);
        unsigned state = 12345;
        for (int i = 0; i < int(c.fs); ++i) {
            state = state * 1103515245u + 12345u;
            filter.Process(double(int(state >> 16 & 0x7fff) - 16384) / 16384.0);
        }
        const int silence = int(10 * c.fs), block = 1024;
        int nonZero = 0;
        for (int i = 0; i < silence; ++i) {
            const double y = filter.Process(0.0);
            if (i >= silence - int(c.fs) && y != 0) ++nonZero;
            if (i % block == block - 1) filter.FlushTinyStates();
        }
        EXPECT_EQ(nonZero, 0) << "1/" << c.b << " " << c.label << " Hz at " << c.fs << ": outputs in the last second";
    }
}

// The recursion answers a steady sine as the design says, down to the 20 Hz third octave at
// 192 kHz, where the poles lie within 2e-4 of z = 1 and single-precision states once moved the
// response by a dB.
TEST(CBandFilter, ProcessFollowsTheDesignAndResetRestarts) {
    struct Case { int b; double label, fs; };
    for (Case c : {Case{1, 250, 44100}, Case{3, 20, 48000}, Case{3, 20, 192000}, Case{1, 31.5, 192000}}) {
        CBandFilter filter;
        filter.Design(c.b, c.label, c.fs);
        const double fm = bands::ExactMidBand(c.b, c.label);
        const double edge = std::pow(kG, 0.5 / c.b);
        for (double f : {fm, fm / edge, fm * edge, fm / 2, fm * 2}) {
            // Four seconds to settle, then about two seconds of whole cycles measured.
            const int settle = int(4 * c.fs), n = settle + int(std::round(std::round(2 * f) * c.fs / f));
            filter.Reset();
            std::vector<float> y(std::size_t(n - settle));
            for (int i = 0; i < n; ++i) {
                const double v = filter.Process(std::sin(2 * kPi * f * i / c.fs));
                if (i >= settle) y[std::size_t(i - settle)] = float(v);
            }
            EXPECT_NEAR(filterref::Db(filterref::SineAmplitude(y, f, c.fs, 0)), filterref::Db(FilterGain(filter, f, c.fs)),
                        0.002)
                << "1/" << c.b << " " << c.label << " Hz at " << c.fs << ", f = " << f;
        }
    }
    // After Reset the filter answers exactly as a fresh design does.
    CBandFilter filter, fresh;
    filter.Design(1, 250, 44100);
    for (int i = 0; i < 500; ++i) filter.Process(i % 7);
    fresh.Design(1, 250, 44100);
    filter.Reset();
    for (int i = 0; i < 200; ++i) {
        const double in = i == 0 ? 1.0 : 0.0;
        ASSERT_EQ(filter.Process(in), fresh.Process(in)) << i;
    }
}

} // namespace

// Every band a meter offers stays stable at every rate it may run at, the top octave at
// 44.1 kHz included, whose nominal upper edge lies above half the rate; a band wholly
// above what the rate carries passes silence.
TEST(CBandFilter, EveryDesignIsStableAtTheMeterRates) {
    std::vector<double> centres;
    for (int i = -17; i <= 13; ++i) centres.push_back(1000 * std::pow(kG, i / 3.0));
    for (double fs : {8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
        for (int b : {1, 3}) {
            for (double fc : centres) {
                CBandFilter filter;
                filter.Design(b, fc, fs);
                for (int k = 0; k < filter.SectionCount(); ++k) {
                    double b1, b2, a1, a2;
                    filter.Section(k, &b1, &b2, &a1, &a2);
                    // Both poles of 1 + a1 z^-1 + a2 z^-2 inside the unit circle.
                    EXPECT_LT(std::fabs(a2), 1.0) << fs << " 1/" << b << " " << fc;
                    EXPECT_LT(std::fabs(a1), 1.0 + a2) << fs << " 1/" << b << " " << fc;
                }
                double largest = 0;
                unsigned state = 12345;
                for (int i = 0; i < int(fs); ++i) {
                    state = state * 1103515245u + 12345u;
                    const double x = double(int(state >> 16 & 0x7fff) - 16384) / 16384.0;
                    largest = std::max(largest, std::fabs(filter.Process(x)));
                }
                EXPECT_LT(largest, 4.0) << fs << " 1/" << b << " " << fc;
                if (fc / std::pow(kG, 0.5 / b) > fs / 2) {
                    EXPECT_EQ(largest, 0.0) << fs << " 1/" << b << " " << fc;
                }
            }
        }
    }
    // The 16 kHz octave at 44.1 kHz, cut at 0.95 of half the rate, still passes its centre.
    CBandFilter top;
    top.Design(1, 16000, 44100);
    EXPECT_NEAR(filterref::Db(FilterGain(top, 16000, 44100)), 0.0, 1.0);
}
