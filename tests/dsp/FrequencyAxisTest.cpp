// Tests of the band-centre series, spectrum interpolation and the two band axes.
#include "dsp/FrequencyAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// ISO 266 / IEC 61260-1 nominal third-octave mid-band frequencies, 20 Hz .. 20 kHz.
const float kThirdOctaves[31] = {20,   25,   31.5, 40,   50,   63,   80,    100,   125,   160,  200,
                                 250,  315,  400,  500,  630,  800,  1000,  1250,  1600,  2000, 2500,
                                 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

TEST(NominalSeries, PicksTheStandardThirdOctaveAndOctaveNominals) {
    float out[400];
    int count = 0;
    ASSERT_EQ(PickNominalFrequencies(3, 20, 20000, out, &count), 31);
    EXPECT_EQ(count, 31);
    for (int i = 0; i < 31; ++i) EXPECT_FLOAT_EQ(out[i], kThirdOctaves[i]) << i;

    const float octaves[] = {31.5f, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    ASSERT_EQ(PickNominalFrequencies(1, 30, 16000, out, &count), 10);
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(out[i], octaves[i]) << i;

    // Bounds are inclusive; 1/24 octave takes every entry.
    ASSERT_EQ(PickNominalFrequencies(24, 1000, 1250, out, &count), 9);
    EXPECT_FLOAT_EQ(out[1], 1030);
    EXPECT_FLOAT_EQ(out[8], 1250);
}

TEST(NominalSeries, TablesFollowThePreferredNumbers) {
    const float* s = NominalSeries24();
    const float firstThirty[30] = {1.00f, 1.03f, 1.06f, 1.09f, 1.12f, 1.15f, 1.18f, 1.22f, 1.25f, 1.28f,
                                   1.32f, 1.36f, 1.40f, 1.45f, 1.50f, 1.55f, 1.60f, 1.65f, 1.70f, 1.75f,
                                   1.80f, 1.85f, 1.90f, 1.95f, 2.00f, 2.06f, 2.12f, 2.18f, 2.24f, 2.30f};
    for (int i = 0; i < 30; ++i) EXPECT_FLOAT_EQ(s[i], firstThirty[i]) << i;
    EXPECT_FLOAT_EQ(s[397], 92500);
    EXPECT_FLOAT_EQ(s[399], 97500);
    // R80 numbers round 10^(i/80) to at most 1.3 %.
    for (int i = 0; i < kNominalSeries24Count; ++i)
        EXPECT_NEAR(s[i] / std::pow(10.0, i / 80.0), 1.0, 0.013) << i;

    const float octave[17] = {1, 2, 4, 8, 16, 31.5f, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000, 31500, 63000};
    for (int i = 0; i < kOctaveNominalCount; ++i) EXPECT_FLOAT_EQ(OctaveNominals()[i], octave[i]) << i;
    const float half[34] = {1,    1.4f, 2,    2.8f, 4,    5.6f, 8,     11.2f, 16,    22.4f, 31.5f, 45,
                            63,   90,   125,  180,  250,  355,  500,   710,   1000,  1400,  2000,  2800,
                            4000, 5600, 8000, 11200, 16000, 22400, 31500, 45000, 63000, 90000};
    for (int i = 0; i < kHalfOctaveNominalCount; ++i) EXPECT_FLOAT_EQ(HalfOctaveNominals()[i], half[i]) << i;
    const float* third = ThirdOctaveNominals();
    EXPECT_FLOAT_EQ(third[0], 1);
    EXPECT_FLOAT_EQ(third[kThirdOctaveNominalCount - 1], 80000);
    for (int i = 0; i < 31; ++i) EXPECT_FLOAT_EQ(third[13 + i], kThirdOctaves[i]) << i;
}

TEST(ListBandCentres, ExactCentresSnappedToTheStep) {
    float out[300];
    const float want[] = {125, 157, 198, 250, 315, 397, 500, 630, 794, 1000};
    ASSERT_EQ(ListBandCentres(3, 1, 100, 1000, out, 200), 10);
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(out[i], want[i]) << i;

    // With a fine step the values are 1000 * 2^(k/b).
    for (int b : {1, 3, 6, 12, 24}) {
        const int n = ListBandCentres(b, 1e-3f, 20, 20000, out, 300);
        const int k0 = int(std::ceil(b * std::log2(20 / 1000.0)));
        ASSERT_EQ(n, int(std::floor(b * std::log2(20.0)) - k0 + 1)) << b;
        for (int i = 0; i < n; ++i) EXPECT_NEAR(out[i], 1000 * std::pow(2.0, double(k0 + i) / b), 1e-3) << b;
    }
    EXPECT_EQ(ListBandCentres(24, 1, 20, 20000, out, 168), 168);
}

TEST(InterpolateSpectrum, EveryMethodReproducesAStraightLine) {
    const float y[6] = {1, 3, 5, 7, 9, 11}; // 2 per bin from f0 = 10, df = 5
    for (int method : {0, 1, 2}) {
        for (float f : {10.0f, 12.5f, 21.0f, 31.0f, 33.75f, 35.0f}) {
            const double want = 1 + 2 * (f - 10) / 5;
            EXPECT_NEAR(InterpolateSpectrum(6, 10, 5, y, f, method), want, 1e-5) << method << " at " << f;
        }
    }
}

TEST(InterpolateSpectrum, CubicAndAkimaBetweenSamples) {
    // Catmull-Rom reproduces a quadratic in the inner intervals.
    float q[6];
    for (int k = 0; k < 6; ++k) q[k] = float(k * k);
    EXPECT_NEAR(InterpolateSpectrum(6, 0, 1, q, 2.5f, 1), 6.25, 1e-5);
    // Akima keeps a step flat on its flat parts and does not overshoot.
    const float step[6] = {0, 0, 0, 1, 1, 1};
    EXPECT_FLOAT_EQ(InterpolateSpectrum(6, 0, 1, step, 1.5f, 2), 0.0f);
    EXPECT_FLOAT_EQ(InterpolateSpectrum(6, 0, 1, step, 3.5f, 2), 1.0f);
    for (float f = 2; f <= 3; f += 0.125f) {
        const float v = InterpolateSpectrum(6, 0, 1, step, f, 2);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(CLogFreqAxis, PointsOfTheLogAndBandAxes) {
    CLogFreqAxis axis;
    axis.LogAxis = 1;
    axis.Init(3, 48000, 8192);
    const double df = 48000.0 / 8192, width = std::pow(2.0, 1 / 6.0) - std::pow(2.0, -1 / 6.0);
    const double low = std::max(3 * df, df / width), high = std::pow(2.0, -1 / 6.0) * 24000;
    ASSERT_EQ(axis.Count(), 512);
    EXPECT_NEAR(axis.Frequency(0), low, 1e-3);
    EXPECT_NEAR(axis.Frequency(511), high, 0.05);
    EXPECT_NEAR(axis.Frequency(256) / axis.Frequency(255), std::pow(high / low, 1 / 511.0), 1e-5);

    axis.LogAxis = 0;
    axis.BandShapeWeighting = 1;
    axis.Init(3, 48000, 8192);
    const double lowWeighted = std::max(3 * df, 2 * df / width);
    EXPECT_GE(axis.Frequency(0), lowWeighted);
    EXPECT_LT(axis.Frequency(0) / std::pow(2.0, 1 / 3.0), lowWeighted);
    EXPECT_LE(axis.Frequency(axis.Count() - 1), high);
    for (int i = 1; i < axis.Count(); ++i)
        EXPECT_NEAR(axis.Frequency(i) / axis.Frequency(i - 1), std::pow(2.0, 1 / 3.0), 1e-5);
}

TEST(CLogFreqAxis, SmoothOfAFlatSpectrum) {
    const int N = 8192;
    const float fs = 48000;
    const double df = fs / N;
    std::vector<float> power(N / 2, 1.0f);
    const double lowEdge = std::pow(2.0, -1 / 6.0), highEdge = std::pow(2.0, 1 / 6.0);

    CLogFreqAxis axis;
    axis.Init(3, fs, N);
    axis.Smooth(power.data(), 0);
    // Unweighted sum: the number of bins the band spans.
    for (int i = 0; i < axis.Count(); ++i) {
        const double c = axis.Frequency(i);
        EXPECT_NEAR(axis.Value(i), 10 * std::log10(c * (highEdge - lowEdge) / df), 1e-3) << c;
    }
    // Averaged, with and without the band shape: the level of one bin, plus the offset.
    for (int weighting : {0, 1}) {
        axis.Averaging = 1;
        axis.BandShapeWeighting = weighting;
        axis.Init(3, fs, N);
        axis.Smooth(power.data(), -3);
        for (int i = 0; i < axis.Count(); ++i) EXPECT_NEAR(axis.Value(i), -3.0, 1e-4) << weighting << " " << i;
    }
}

// Spectra too short for the axis: with few bins the lowest point lies above half the rate,
// so every point's bins start past the last one. Smoothing reads bins 1 .. N/2-1 only: the
// power array is followed by NaN, which any read past it would carry into a value.
TEST(CLogFreqAxis, SmoothNeverReadsPastTheSpectrum) {
    struct Case { int N; int b; };
    for (Case c : {Case{4, 1}, Case{4, 24}, Case{8, 3}, Case{12, 1}, Case{12, 24}, Case{16, 12}, Case{64, 24},
                   Case{128, 24}, Case{1024, 24}}) {
        std::vector<float> power(c.N / 2 + 64, std::nanf(""));
        std::fill(power.begin(), power.begin() + c.N / 2, 1.0f);
        for (int logAxis : {0, 1})
            for (int weighting : {0, 1})
                for (int averaging : {0, 1}) {
                    CLogFreqAxis axis;
                    axis.LogAxis = logAxis;
                    axis.BandShapeWeighting = weighting;
                    axis.Averaging = averaging;
                    axis.Init(c.b, 48000, c.N);
                    axis.Smooth(power.data(), 0);
                    for (int i = 0; i < axis.Count(); ++i)
                        ASSERT_TRUE(std::isfinite(axis.Value(i)))
                            << "N " << c.N << " b " << c.b << " log " << logAxis << " weighting " << weighting
                            << " averaging " << averaging << " point " << i;
                }
    }
}

// A rate that is no number of hertz gives points that are no frequencies; their bins are
// held inside the spectrum all the same (the sanitizer build checks the conversions).
TEST(CLogFreqAxis, SmoothSurvivesRatesThatAreNotNumbers) {
    std::vector<float> power(2048, 1.0f);
    for (float fs : {0.0f, -48000.0f, std::nanf(""), INFINITY, 1e-45f, 3e38f})
        for (int logAxis : {0, 1})
            for (int weighting : {0, 1}) {
                CLogFreqAxis axis;
                axis.LogAxis = logAxis;
                axis.BandShapeWeighting = weighting;
                axis.Init(3, fs, 4096);
                axis.Smooth(power.data(), 0);
                EXPECT_LE(axis.Count(), CLogFreqAxis::kMaxPoints);
            }
}

TEST(CLogFreqAxis, FindPointAndCursor) {
    CLogFreqAxis axis;
    axis.Init(1, 48000, 4096);
    const int last = axis.Count() - 1;
    EXPECT_EQ(axis.FindPoint(1), 0);
    EXPECT_EQ(axis.FindPoint(1000), 4); // 62.5 .. 16000 (the lowest point is above 3 bins)
    EXPECT_EQ(axis.Cursor(), 4);
    EXPECT_EQ(axis.FindPoint(1001), 5);
    EXPECT_EQ(axis.FindPoint(1e6f), last);
    axis.CursorNext();
    EXPECT_EQ(axis.Cursor(), last);
    axis.FindPoint(1);
    axis.CursorPrev();
    EXPECT_EQ(axis.Cursor(), 0);
}

TEST(CBandAnalyzer, BandCountsAndCentres) {
    CBandAnalyzer bands;
    bands.LogAxis = 1;
    bands.Init(3, 48000, 65536); // about 14.8 octaves of axis: 15 * 48 points
    EXPECT_EQ(bands.Count(), 720);
    bands.Init(3, 48000, 2048); // about 9.8 octaves
    EXPECT_EQ(bands.Count(), 10 * 48);
    bands.InitRange(3, 48000, 2048, 2000, 1000); // one octave: at least 48 points
    EXPECT_EQ(bands.Count(), 48);
    EXPECT_NEAR(bands.Centre(0), 1000, 1e-3);
    EXPECT_NEAR(bands.Centre(47), 2000, 1e-2);

    bands.LogAxis = 0;
    bands.NominalFrequencies = 1;
    bands.InitRange(3, 48000, 8192, 20, 20000);
    ASSERT_EQ(bands.Count(), 31);
    for (int i = 0; i < 31; ++i) EXPECT_FLOAT_EQ(bands.Centre(i), kThirdOctaves[i]);

    bands.NominalFrequencies = 0;
    bands.InitRange(3, 48000, 8192, 20, 20000);
    ASSERT_EQ(bands.Count(), 29); // 1000 * 2^(k/3) for k = -16 .. 12
    EXPECT_NEAR(bands.Centre(16), 1000, 1e-3);

    EXPECT_EQ(bands.FindBand(1), 0);
    EXPECT_EQ(bands.FindBand(1e6f), 28);
    EXPECT_EQ(bands.Cursor(), 28);
}

TEST(CBandAnalyzer, ComputeBandsNarrowAndWide) {
    const int N = 4096;
    const float fs = 48000;
    const double df = fs / N;
    CBandAnalyzer bands;
    bands.LogAxis = 1;
    bands.Init(3, fs, N);
    std::vector<float> out(bands.Count());

    // A flat spectrum gives 1 in every band, by both paths.
    std::vector<float> flat(N / 2, 1.0f);
    for (int db : {0, 1}) {
        bands.ComputeBands(flat.data(), out.data(), db);
        for (int i = 0; i < bands.Count(); ++i) EXPECT_NEAR(out[i], 1.0f, 1e-5) << db << " " << i;
    }

    // A spectrum falling 1 dB per bin: the narrow bands read the line in dB at their centre.
    std::vector<float> slope(N / 2);
    for (int k = 0; k < N / 2; ++k) slope[k] = float(std::pow(10.0, -k / 10.0 / 10.0));
    bands.ComputeBands(slope.data(), out.data(), 1);
    int narrow = 0;
    for (; narrow + 1 < bands.Count() && bands.Centre(narrow + 1) - bands.Centre(narrow) < 2 * df; ++narrow) {
        const double want = -bands.Centre(narrow) / df / 10;
        EXPECT_NEAR(10 * std::log10(out[narrow]), want, 1e-3) << narrow;
    }
    EXPECT_GT(narrow, 100);

    // One line in a wide band: the band's mean power holds it, its neighbours nothing.
    std::vector<float> line(N / 2, 0.0f);
    const int bin = 1000; // 11719 Hz
    line[bin] = 1;
    bands.ComputeBands(line.data(), out.data(), 0);
    int holding = 0;
    for (int i = 0; i < bands.Count(); ++i) {
        if (out[i] == 0) continue;
        ++holding;
        EXPECT_NEAR(1 / out[i], std::round(1 / out[i]), 1e-3) << i; // 1 / bins of the band
    }
    EXPECT_EQ(holding, 1);
}

TEST(CBandAnalyzer, SmoothingKeepsLevelsAndSkipsIndexZero) {
    CBandAnalyzer bands;
    bands.Init(3, 48000, 8192);
    const int n = bands.Count();
    std::vector<float> v(n, 2.0f);
    v[0] = 1000;
    bands.SmoothBands(v.data());
    for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(v[i], 2.0f) << i;

    std::vector<float> flat(4096, 0.5f);
    bands.ComputeDb(flat.data(), 10);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(bands.Value(i), 10 + 10 * std::log10(0.5), 1e-4) << i;

    std::vector<float> zero(4096, 0.0f);
    bands.ComputeBands(zero.data(), bands.Values(), 0);
    bands.SmoothBandsWeighted();
    for (int i = 0; i < n; ++i) EXPECT_EQ(bands.Value(i), 1e-30f) << i;
}

} // namespace
