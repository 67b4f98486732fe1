// Tests of the A, B and C weighting curves against the standards' tables, and of the weighting filter.
#include "dsp/FrequencyWeighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DspReference.h"

namespace {

double Db(double gain) {
    return 20 * std::log10(gain);
}

// Nominal weightings in dB at the one-third-octave frequencies 10 Hz .. 20 kHz
// (IEC 61672-1 Table 3 for A and C; the B curve of the earlier sound level meter
// standard). The table values are computed at the exact base-ten frequencies
// 1000 * 10^(k/10) and rounded to 0.1 dB.
struct TableRow { double a, b, c; };
const TableRow kTable[34] = {
    {-70.4, -38.2, -14.3}, {-63.4, -33.2, -11.2}, {-56.7, -28.5, -8.5}, {-50.5, -24.2, -6.2}, {-44.7, -20.4, -4.4},
    {-39.4, -17.1, -3.0},  {-34.6, -14.2, -2.0},  {-30.2, -11.6, -1.3}, {-26.2, -9.3, -0.8},  {-22.5, -7.4, -0.5},
    {-19.1, -5.6, -0.3},   {-16.1, -4.2, -0.2},   {-13.4, -3.0, -0.1},  {-10.9, -2.0, 0.0},   {-8.6, -1.3, 0.0},
    {-6.6, -0.8, 0.0},     {-4.8, -0.5, 0.0},     {-3.2, -0.3, 0.0},    {-1.9, -0.1, 0.0},    {-0.8, 0.0, 0.0},
    {0.0, 0.0, 0.0},       {0.6, 0.0, 0.0},       {1.0, 0.0, -0.1},     {1.2, -0.1, -0.2},    {1.3, -0.2, -0.3},
    {1.2, -0.4, -0.5},     {1.0, -0.7, -0.8},     {0.5, -1.2, -1.3},    {-0.1, -1.9, -2.0},   {-1.1, -2.9, -3.0},
    {-2.5, -4.3, -4.4},    {-4.3, -6.1, -6.2},    {-6.6, -8.4, -8.5},   {-9.3, -11.1, -11.2},
};

TEST(Weighting, CurvesMatchTheStandardTables) {
    for (int i = 0; i < 34; ++i) {
        const float f = float(1000.0 * std::pow(10.0, (i - 20) / 10.0));
        // Half the table rounding plus the difference of the rounded corner frequencies.
        EXPECT_NEAR(Db(WeightingGainA(f)), kTable[i].a, 0.06) << f;
        EXPECT_NEAR(Db(WeightingGainB(f)), kTable[i].b, 0.06) << f;
        EXPECT_NEAR(Db(WeightingGainC(f)), kTable[i].c, 0.06) << f;
    }
    for (float (*gain)(float) : {WeightingGainA, WeightingGainB, WeightingGainC})
        EXPECT_NEAR(Db(gain(1000.0f)), 0.0, 0.01);
}

// Steady-state gain of the filter for a cosine at f: drive it long enough to settle,
// then correlate whole periods with cos and sin.
double FilterGainDb(int letter, double f, double fs) {
    CWeightingFilter filter;
    filter.Design(letter, fs);
    const int period = int(std::lround(fs / f));
    const double fExact = fs / period;  // a whole number of samples per period
    const int settle = std::max(int(fs), 20 * period);
    const int measure = std::max(period, int(fs / 10 / period) * period);
    double re = 0, im = 0;
    for (int n = 0; n < settle + measure; ++n) {
        const double phase = 2 * dspref::kPi * fExact * n / fs;
        const double y = filter.Process(std::cos(phase));
        if (n >= settle) re += y * std::cos(phase), im += y * std::sin(phase);
    }
    return Db(2 * std::hypot(re, im) / measure);
}

TEST(Weighting, FilterFollowsTheCurvesUpTo1kHz) {
    const double fs = 48000;
    struct Case { int letter; float (*gain)(float); };
    for (Case c : {Case{'A', WeightingGainA}, Case{'B', WeightingGainB}, Case{'C', WeightingGainC}}) {
        EXPECT_NEAR(FilterGainDb(c.letter, 1000, fs), 0.0, 0.05) << char(c.letter);
        for (double f : {10.0, 20.0, 50.0, 100.0, 250.0, 500.0, 1000.0}) {
            const int period = int(std::lround(fs / f));
            EXPECT_NEAR(FilterGainDb(c.letter, f, fs), Db(c.gain(float(fs / period))), 0.1) << char(c.letter) << f;
        }
    }
    // Above a few kilohertz the bilinear mapping falls faster than the curve.
    EXPECT_NEAR(FilterGainDb('A', 16000, fs), -9.7, 0.3);
    EXPECT_NEAR(Db(WeightingGainA(16000)), -6.7, 0.1);
}

std::vector<double> FilterAll(CWeightingFilter& filter, const std::vector<float>& x) {
    std::vector<double> y;
    for (float v : x) y.push_back(filter.Process(v));
    return y;
}

TEST(Weighting, LetterSelectionAndReset) {
    const auto x = dspref::RandomSignal(2000, 9);
    CWeightingFilter upper, lower, other, zero, c;
    upper.Design('A', 44100);
    lower.Design('a', 44100);
    other.Design('Z', 44100);
    zero.Design(0, 44100);
    c.Design('C', 44100);
    EXPECT_EQ(upper.SectionCount(), 4);
    EXPECT_EQ(c.SectionCount(), 2);
    EXPECT_EQ(FilterAll(upper, x), FilterAll(lower, x));
    const auto yc = FilterAll(c, x);
    EXPECT_EQ(FilterAll(other, x), yc);
    EXPECT_EQ(FilterAll(zero, x), yc);
    CWeightingFilter b;
    b.Design('b', 44100);
    EXPECT_EQ(b.SectionCount(), 3);

    // After a run, Reset gives the same output as a fresh design.
    upper.Reset();
    CWeightingFilter fresh;
    fresh.Design('A', 44100);
    EXPECT_EQ(FilterAll(upper, x), FilterAll(fresh, x));
}

}  // namespace
