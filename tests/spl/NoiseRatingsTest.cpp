// tests/spl/NoiseRatingsTest.cpp — the rating tables against the published curves, the five
// ratings on spectra whose answer is known from the curves, the mark boundaries, and the
// rating texts.
#include "spl/NoiseRatingTables.h"
#include "spl/NoiseRatings.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using Spectrum = std::array<double, 10>;  // 31.5 Hz .. 16 kHz

Spectrum Flat(double level) {
    Spectrum s;
    s.fill(level);
    return s;
}

// The RC curve of `rc`: RC at 1 kHz, 5 dB per octave down with frequency.
Spectrum RcCurve(double rc) {
    Spectrum s{};
    for (int k = 0; k < 9; ++k) s[std::size_t(k)] = rc + 25 - 5 * k;
    return s;
}

Spectrum NcbRow(int ncb) {
    InterpolateNcbTable();
    Spectrum s{};
    for (int k = 0; k < 9; ++k) s[std::size_t(k)] = NcbCurves[ncb - kNcbFirst][k];
    return s;
}

}  // namespace

// The NC curves as published (63 Hz .. 8 kHz), typed here from the standard's table rather
// than copied from the code, so a slip in either shows.
TEST(RatingTables, NcCurvesAreThePublishedOnes) {
    const int published[12][8] = {
        {47, 36, 29, 22, 17, 14, 12, 11}, {51, 40, 33, 26, 22, 19, 17, 16},
        {54, 44, 37, 31, 27, 24, 22, 21}, {57, 48, 41, 35, 31, 29, 28, 27},
        {60, 52, 45, 40, 36, 34, 33, 32}, {64, 56, 50, 45, 41, 39, 38, 37},
        {67, 60, 54, 49, 46, 44, 43, 42}, {71, 64, 58, 54, 51, 49, 48, 47},
        {74, 67, 62, 58, 56, 54, 53, 52}, {77, 71, 67, 63, 61, 59, 58, 57},
        {80, 75, 71, 68, 66, 64, 63, 62}, {83, 79, 75, 72, 71, 70, 69, 68}};
    for (int r = 0; r < kNcRows; ++r)
        for (int k = 0; k < kNcBands; ++k)
            EXPECT_EQ(NcCurves[r][k], published[r][k]) << "NC " << 15 + 5 * r << " band " << k;
}

TEST(RatingTables, PncCurvesAreThePublishedOnes) {
    const int published[11][9] = {
        {58, 43, 35, 28, 21, 15, 10, 8, 8},   {59, 46, 39, 32, 26, 20, 15, 13, 13},
        {60, 49, 43, 37, 31, 25, 20, 18, 18}, {61, 52, 46, 41, 35, 30, 25, 23, 23},
        {62, 55, 50, 45, 40, 35, 30, 28, 28}, {64, 59, 54, 50, 45, 40, 35, 33, 33},
        {67, 63, 58, 54, 50, 45, 41, 38, 38}, {70, 66, 62, 58, 54, 50, 46, 43, 43},
        {73, 70, 66, 62, 59, 55, 51, 48, 48}, {76, 73, 69, 66, 63, 59, 56, 53, 53},
        {79, 76, 73, 70, 67, 64, 61, 58, 58}};
    for (int r = 0; r < kPncRows; ++r)
        for (int k = 0; k < kRatingBands; ++k)
            EXPECT_EQ(PncCurves[r][k], published[r][k]) << "PNC " << 15 + 5 * r << " band " << k;
}

TEST(RatingTables, NrCoefficientsAreThePublishedOnes) {
    const double a[9] = {55.4, 35.5, 22.0, 12.0, 4.8, 0.0, -3.5, -6.1, -8.0};
    const double b[9] = {0.681, 0.790, 0.870, 0.930, 0.974, 1.000, 1.015, 1.025, 1.030};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(NrCoefficient.a[i], a[i]) << i;
        EXPECT_EQ(NrCoefficient.b[i], b[i]) << i;
    }
}

// Every curve family rises with its rating at every band and falls (or stays) from band to
// band towards high frequencies; a mistyped entry almost always breaks one of the two.
TEST(RatingTables, CurvesRiseWithTheRatingAndFallWithFrequency) {
    InterpolateNcbTable();
    auto check = [](const char* name, int rows, int bands, auto at) {
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < bands; ++k) {
                if (r > 0) {
                    EXPECT_GT(at(r, k), at(r - 1, k)) << name << " row " << r << " band " << k;
                }
                if (k > 0) {
                    EXPECT_LE(at(r, k), at(r, k - 1)) << name << " row " << r << " band " << k;
                }
            }
    };
    check("NC", kNcRows, kNcBands, [](int r, int k) { return double(NcCurves[r][k]); });
    check("PNC", kPncRows, kRatingBands, [](int r, int k) { return double(PncCurves[r][k]); });
    check("NCB", kNcbRows, kRatingBands, [](int r, int k) { return NcbCurves[r][k]; });
    check("NR graph", kNrGraphRows, kRatingBands, [](int r, int k) { return double(NrGraphCurves[r][k]); });
}

// An NCB curve is drawn so that the mean of its 500 .. 4000 Hz levels is its number; that is
// what lets NCB be rated from that mean.
TEST(RatingTables, EachNcbFiveDecibelRowAveragesToItsNumberOverTheSpeechBands) {
    for (int n = kNcbFirst; n <= kNcbLast; n += 5) {
        const double* row = NcbCurves[n - kNcbFirst];
        EXPECT_NEAR((row[4] + row[5] + row[6] + row[7]) / 4, n, 0.25) << "NCB " << n;
    }
}

TEST(RatingTables, NrGraphRowsLieWithinADecibelOfTheirCurves) {
    for (int r = 0; r < kNrGraphRows; ++r)
        for (int i = 0; i < kRatingBands; ++i)
            EXPECT_NEAR(NrGraphCurves[r][i], NrCoefficient.a[i] + NrCoefficient.b[i] * 10 * r, 1.0)
                << "NR " << 10 * r << " band " << i;
}

TEST(RatingTables, NcbRowsBetweenTheFiveDecibelRowsAreStraightStepsAndFillingTwiceChangesNothing) {
    InterpolateNcbTable();
    double first[kNcbRows][kRatingBands];
    std::memcpy(first, NcbCurves, sizeof first);
    InterpolateNcbTable();
    EXPECT_EQ(std::memcmp(first, NcbCurves, sizeof first), 0);

    // NCB 12 at 31.5 Hz: two fifths of the way from 59 (NCB 10) to 61 (NCB 15).
    EXPECT_NEAR(NcbCurves[12 - kNcbFirst][0], 59.8, 1e-12);
    // NCB 58 at 1 kHz: three fifths of the way from 56 to 62.
    EXPECT_NEAR(NcbCurves[58 - kNcbFirst][5], 59.6, 1e-12);
    for (int n = kNcbFirst; n < kNcbLast; n += 5)
        for (int band = 0; band < kRatingBands; ++band) {
            const double step = NcbCurves[n + 1 - kNcbFirst][band] - NcbCurves[n - kNcbFirst][band];
            for (int k = 1; k <= 5; ++k)
                EXPECT_NEAR(NcbCurves[n + k - kNcbFirst][band] - NcbCurves[n + k - 1 - kNcbFirst][band], step, 1e-12)
                    << "NCB " << n + k << " band " << band;
        }
}

TEST(Ratings, SpectraOnEachNcRowRateAsThatRow) {
    for (int r = 0; r < kNcRows; ++r) {
        Spectrum s = Flat(0);
        s[0] = 150;  // NC does not look at 31.5 Hz
        s[9] = 150;  // nor at 16 kHz
        for (int k = 0; k < kNcBands; ++k) s[std::size_t(k + 1)] = NcCurves[r][k];
        EXPECT_EQ(ComputeNC(s.data()), 15 + 5 * r) << "NC " << 15 + 5 * r;
    }
}

TEST(Ratings, SpectraOnEachPncRowRateAsThatRow) {
    for (int r = 0; r < kPncRows; ++r) {
        Spectrum s = Flat(150);
        for (int k = 0; k < kRatingBands; ++k) s[std::size_t(k)] = PncCurves[r][k];
        EXPECT_EQ(ComputePNC(s.data()), 15 + 5 * r) << "PNC " << 15 + 5 * r;
    }
}

TEST(Ratings, SpectraOnEachNcbRowRateAsThatRowWithoutRumble) {
    for (int n = kNcbFirst; n <= kNcbLast; ++n) {
        const Spectrum s = NcbRow(n);
        const MarkedRating ncb = ComputeNCB(s.data());
        EXPECT_EQ(ncb.value, n) << "NCB " << n;
        EXPECT_EQ(ncb.marks & kMarkRumble, 0) << "NCB " << n;
        // NCB 65's own 125 .. 500 Hz mean (71.7) lies above every 250 Hz value (71 at most), so
        // hiss is judged against NCB 10 there, and its high bands are far above that.
        EXPECT_EQ(ncb.marks & kMarkHiss, n == kNcbLast ? kMarkHiss : 0) << "NCB " << n;
        EXPECT_EQ(ncb.marks & kMarkVibration, s[0] > 65 || s[1] > 70 ? kMarkVibration : 0) << "NCB " << n;
    }
}

TEST(Ratings, NrOfACurveIsItsNumber) {
    for (double n : {0.0, 7.5, 25.0, 42.3, 100.0, 130.0, 135.0}) {
        Spectrum s{};
        for (int i = 0; i < 9; ++i) s[std::size_t(i)] = NrCoefficient.a[i] + NrCoefficient.b[i] * n;
        s[9] = 300;  // 16 kHz plays no part
        EXPECT_NEAR(ComputeNR(s.data()), n, 1e-9) << n;
        // One band above the curve decides alone: 2 dB at 31.5 Hz is 2 / 0.681 of NR.
        s[0] += 2;
        EXPECT_NEAR(ComputeNR(s.data()), n + 2 / 0.681, 1e-9) << n;
    }
}

TEST(Ratings, NrIsNeverBelowZero) {
    EXPECT_EQ(ComputeNR(Flat(-200).data()), 0);
    // 0 dB everywhere lies above the NR 0 curve at 8 kHz (-8 dB), by 8 / 1.03.
    EXPECT_NEAR(ComputeNR(Flat(0).data()), 8 / 1.03, 1e-12);
}

TEST(Ratings, QuietSpectraGiveTheLowestCurvesAndNoMarks) {
    for (double level : {0.0, -200.0}) {
        const Spectrum s = Flat(level);
        EXPECT_EQ(ComputeNC(s.data()), 15) << level;
        EXPECT_EQ(ComputePNC(s.data()), 15) << level;
        const MarkedRating rc = ComputeRC(s.data()), ncb = ComputeNCB(s.data());
        EXPECT_EQ(rc.value, std::floor(level + 0.5)) << level;
        EXPECT_EQ(rc.marks, 0) << level;
        EXPECT_EQ(ncb.value, std::floor(level + 0.5)) << level;
        EXPECT_EQ(ncb.marks, 0) << level;
    }
}

// The highest curve any band reaches decides; the band nearest under it places the rating
// between that curve and the one below, and of two equally near bands the lower one does.
TEST(Ratings, NcTangentBandAndInterpolation) {
    struct Case {
        const char* what;
        double l63, l250, l1k;
        double nc;
    };
    const Case cases[] = {
        // 63 Hz between NC 35 (60) and NC 40 (64); 250 Hz between 45 and 50.
        {"63 Hz alone, 1 dB over NC 35", 61, 0, 0, 36},     // 35 + 1 x 5/4 = 36.25
        {"63 Hz and 250 Hz tie 3 dB under NC 40", 61, 47, 0, 36},  // not 37 from 250 Hz
        {"250 Hz nearer NC 40 decides", 61, 48, 0, 38},     // 35 + 3 x 5/5
        {"half-way rounds up", 0, 47.5, 0, 38},              // 37.5
        {"on NC 40 at 63 Hz", 64, 0, 0, 40},
        {"a higher curve outranks a nearer band", 61, 0, 44, 43},  // 1 kHz: 40 + 3 x 5/5
    };
    for (const Case& c : cases) {
        Spectrum s = Flat(0);
        s[1] = c.l63;
        s[3] = c.l250;
        s[5] = c.l1k;
        EXPECT_EQ(ComputeNC(s.data()), c.nc) << c.what;
    }
}

TEST(Ratings, ABandAboveTheTopCurveGivesTheAboveValue) {
    struct Case {
        int band;
        double level;
        double nc, pnc;
    };
    const Case cases[] = {
        {1, 76.0, 58, 65},  // 63 Hz: NC 55 + 2 x 5/3; on PNC 65
        {1, 76.5, 59, kAboveCurves},
        {1, 83.0, 70, kAboveCurves},  // on NC 70
        {1, 83.1, kAboveCurves, kAboveCurves},
        {8, 68.1, kAboveCurves, kAboveCurves},  // over NC 70 (68) and PNC 65 (58) at 8 kHz
        {0, 79.1, 15, kAboveCurves},  // NC does not see 31.5 Hz
        {9, 150, 15, 15},             // nor does either see 16 kHz
    };
    for (const Case& c : cases) {
        Spectrum s = Flat(0);
        s[std::size_t(c.band)] = c.level;
        EXPECT_EQ(ComputeNC(s.data()), c.nc) << c.band << " " << c.level;
        EXPECT_EQ(ComputePNC(s.data()), c.pnc) << c.band << " " << c.level;
    }
}

TEST(Ratings, RcValueAndMarkBoundaries) {
    struct Case {
        const char* what;
        double rc;  // the RC curve the spectrum starts from
        int band;   // then this band set to `level`
        double level;
        double value;
        int marks;
        int quietBand = -1;  // and this band set to 0 dB
    };
    const int R = kMarkRumble, H = kMarkHiss, V = kMarkVibration;
    const Case cases[] = {
        {"on its curve", 35, 0, 60, 35, 0},
        {"31.5 Hz just over 5 dB above, RC 25", 25, 0, 55.1, 25, R},
        {"31.5 Hz exactly 5 dB above", 25, 0, 55.0, 25, 0},
        {"500 Hz is a rumble band", 40, 4, 60, 45, R},  // and lifts RC to 45: limit 55
        {"250 Hz just over", 40, 3, 55.1, 40, R},
        {"1 kHz 3.1 dB over lifts RC to 31, under its limit", 30, 5, 33.1, 31, 0},
        {"1 kHz over the RC 31 limit", 30, 5, 34.1, 31, H},
        {"8 kHz just over 3 dB above", 30, 8, 18.1, 30, H},
        {"8 kHz exactly 3 dB above", 30, 8, 18.0, 30, 0},
        {"63 Hz over 70", 46, 1, 70.1, 46, V, 0},
        {"63 Hz at 70", 46, 1, 70.0, 46, 0, 0},
        {"31.5 Hz over 65", 41, 0, 65.1, 41, V},
        {"31.5 Hz at 65", 41, 0, 65.0, 41, 0},
        {"31.5 Hz over 65 and 5 dB above RC 30", 30, 0, 65.1, 30, R | V},
        {"RC 50 still marked", 50, 0, 80.1, 50, R | V},
        {"RC 24 unmarked however loud", 24, 0, 120, 24, 0},
        {"RC 51 unmarked however loud", 51, 8, 120, 51, 0},
    };
    for (const Case& c : cases) {
        Spectrum s = RcCurve(c.rc);
        s[std::size_t(c.band)] = c.level;
        if (c.quietBand >= 0)
            s[std::size_t(c.quietBand)] = 0;
        const MarkedRating rc = ComputeRC(s.data());
        EXPECT_EQ(rc.value, c.value) << c.what;
        EXPECT_EQ(rc.marks, c.marks) << c.what;
    }
    // RC rounds the 500 .. 2000 Hz mean half up.
    Spectrum s = RcCurve(30);
    s[5] = 31.5;  // mean 30.5
    EXPECT_EQ(ComputeRC(s.data()).value, 31);
    s[5] = 31.49;
    EXPECT_EQ(ComputeRC(s.data()).value, 30);
}

TEST(Ratings, NcbMarkBoundaries) {
    const int R = kMarkRumble, H = kMarkHiss, V = kMarkVibration;
    struct Case {
        const char* what;
        int row;
        int band;
        double level;
        int marks;
        int quietBand = -1;  // and this band set to 0 dB
    };
    // NCB 20: 63 49 38 30 25 22 18 15 12. Its 125 .. 500 Hz mean is 31, which NCB 21 reaches
    // exactly at 250 Hz, so hiss is judged against NCB 21 (8 kHz: 13).
    const Case cases[] = {
        {"on its row", 20, 0, 63, 0},
        {"125 Hz just over 5 dB above", 20, 2, 43.1, R},
        {"125 Hz exactly 5 dB above", 20, 2, 43.0, 0},
        {"8 kHz just over NCB 21", 20, 8, 13.1, H},
        {"8 kHz on NCB 21", 20, 8, 13.0, 0},
        {"63 Hz over 70", 50, 1, 70.1, V, 0},  // under NCB 50's rumble limit of 74
        {"63 Hz at 70", 50, 1, 70.0, 0, 0},
        {"31.5 Hz over 65 is vibration and, on NCB 20, rumble", 20, 0, 68.1, R | V},
    };
    for (const Case& c : cases) {
        Spectrum s = NcbRow(c.row);
        s[std::size_t(c.band)] = c.level;
        if (c.quietBand >= 0)
            s[std::size_t(c.quietBand)] = 0;
        const MarkedRating ncb = ComputeNCB(s.data());
        EXPECT_EQ(ncb.value, c.row) << c.what;
        EXPECT_EQ(ncb.marks, c.marks) << c.what;
    }
}

// A 125 .. 500 Hz mean above every 250 Hz value of the table falls back to the NCB 10 row.
TEST(Ratings, NcbHissFallsBackToTheLowestRow) {
    //            31.5 63  125  250  500 1k 2k 4k 8k  16k
    Spectrum s = {0, 0, 120, 120, 13, 12, 8, 5, 2.0, 0};  // NCB (13+12+8+5)/4 = 9.5 -> 10
    MarkedRating ncb = ComputeNCB(s.data());
    EXPECT_EQ(ncb.value, 10);
    EXPECT_EQ(ncb.marks, kMarkRumble);  // 120 dB at 125 Hz; 8 kHz sits on NCB 10's 2 dB
    s[8] = 2.1;
    ncb = ComputeNCB(s.data());
    EXPECT_EQ(ncb.marks, kMarkRumble | kMarkHiss);
}

TEST(Ratings, NcbOutsideItsRangeCarriesNoMarks) {
    for (double mid : {9.0, 66.0}) {
        Spectrum s = Flat(mid);
        s[0] = s[1] = 120;  // rumble and vibration, were NCB in range
        s[8] = 120;         // and hiss
        const MarkedRating ncb = ComputeNCB(s.data());
        EXPECT_EQ(ncb.value, mid);
        EXPECT_EQ(ncb.marks, 0) << mid;
    }
}

TEST(RatingTexts, MarksInOrderRumbleHissVibration) {
    const std::pair<int, const char*> cases[] = {{0, ""},      {kMarkHiss, "(H)"},  {kMarkRumble, "(R)"},
                                                 {kMarkVibration, "(V)"}, {3, "(RH)"}, {5, "(HV)"},
                                                 {6, "(RV)"},  {7, "(RHV)"},      {8, ""}};
    for (const auto& c : cases) EXPECT_EQ(RatingMarksText(c.first), c.second) << c.first;
}

TEST(RatingTexts, LimitsOfEachScheme) {
    struct Case {
        int scheme;
        double value;
        RatingRange range;
        int number;
    };
    using RR = RatingRange;
    const Case cases[] = {
        {kRatingNR, 130.0, RR::Inside, 130},  {kRatingNR, 130.01, RR::Above, 130},
        {kRatingNR, 0.0, RR::Inside, 0},      {kRatingNR, 99.99, RR::Inside, 99},
        {kRatingNC, 70, RR::Inside, 70},      {kRatingNC, kAboveCurves, RR::Above, 70},
        {kRatingNC, 15, RR::Inside, 15},      {kRatingNC, 14.9, RR::Below, 15},
        {kRatingPNC, 65, RR::Inside, 65},     {kRatingPNC, kAboveCurves, RR::Above, 65},
        {kRatingPNC, 0, RR::Below, 15},       {kRatingRC, 50, RR::Inside, 50},
        {kRatingRC, 51, RR::Above, 50},       {kRatingRC, 25, RR::Inside, 25},
        {kRatingRC, 24, RR::Below, 25},       {kRatingNCB, 65, RR::Inside, 65},
        {kRatingNCB, 66, RR::Above, 65},      {kRatingNCB, 10, RR::Inside, 10},
        {kRatingNCB, 9, RR::Below, 10},
    };
    for (const Case& c : cases) {
        const RatingLimitText t = ClassifyRating(c.scheme, c.value);
        EXPECT_EQ(int(t.range), int(c.range)) << c.scheme << " " << c.value;
        EXPECT_EQ(t.number, c.number) << c.scheme << " " << c.value;
    }
}

TEST(RatingTexts, MeterTexts) {
    struct Case {
        int scheme;
        double value;
        int marks;
        const char* text;
    };
    const Case cases[] = {
        {kRatingNone, 42, 7, "...."},
        {kRatingNR, 0, 0, "NR 0"},          // a fresh record
        {kRatingNC, 0, 0, "NC < 15"},
        {kRatingPNC, 0, 0, "PNC < 15"},
        {kRatingRC, 0, 0, "RC < 25"},
        {kRatingNCB, 0, 0, "NCB < 10"},
        {kRatingNR, 12.9, 7, "NR 12"},       // truncated; NR carries no marks
        {kRatingNR, 130.5, 0, "NR > 130"},
        {kRatingNC, kAboveCurves, 0, "NC > 70"},  // the top NC curve, not 75
        {kRatingNC, 70, 0, "NC 70"},
        {kRatingPNC, kAboveCurves, 0, "PNC > 65"},
        {kRatingPNC, 40, 0, "PNC 40"},
        {kRatingRC, 35, kMarkRumble | kMarkVibration, "RC 35(RV)"},
        {kRatingRC, 25, 0, "RC 25"},
        {kRatingRC, 51, 7, "RC > 50"},
        {kRatingRC, 24, 2, "RC < 25"},
        {kRatingNCB, 40, 7, "NCB 40(RHV)"},
        {kRatingNCB, 10, kMarkHiss, "NCB 10(H)"},
        {kRatingNCB, 66, 7, "NCB > 65"},
    };
    for (const Case& c : cases) EXPECT_EQ(RatingText(c.scheme, c.value, c.marks), c.text) << c.text;
}

// A spectrum over the NC 70 curve reads as above the top curve end to end.
TEST(RatingTexts, ASpectrumAboveTheNcCurvesReadsAboveSeventy) {
    Spectrum s = Flat(0);
    s[6] = 75;  // 2 kHz: NC 70 is 70 there
    EXPECT_EQ(RatingText(kRatingNC, ComputeNC(s.data()), 0), "NC > 70");
    EXPECT_EQ(RatingText(kRatingPNC, ComputePNC(s.data()), 0), "PNC > 65");
}
