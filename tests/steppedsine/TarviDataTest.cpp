// The result record's operations: point and harmonic limits, cuts, cursor, level shift,
// smoothing against numpy, percentages and the level offset of the pressure units.
#include "FixtureFiles.h"
#include "TarviRecordBytes.h"

#include <gtest/gtest.h>

#include <cmath>

// The harmonic arrays end one entry before the points do: with 1023 points they hold 1022, so the
// setters refuse once the last point is in. A refused call returns 0 and leaves the counts alone.
TEST(TarviData, HoldsAtMost1023PointsAndTheLastCarriesNoHarmonic) {
    TarviData r;
    for (int i = 0; i < kTarviMaxPoints; ++i) {
        ASSERT_EQ(r.AddPoint(20.0f + i, 0, 0), 1);
        if (i < kTarviMaxPoints - 1) {
            ASSERT_EQ(r.SetD2(-40), 1);
            ASSERT_EQ(r.SetThd(-39), 1);
        }
    }
    EXPECT_EQ(r.AddPoint(5000, 0, 0), 0);
    EXPECT_EQ(r.count, 1023);
    EXPECT_EQ(r.SetD2(-40), 0);
    EXPECT_EQ(r.SetThd(-40), 0);
    EXPECT_EQ(r.nD2, 1022);

    TarviData empty;
    EXPECT_EQ(empty.SetD3(-40), 0);  // no newest point to carry it
    EXPECT_EQ(empty.nD3, 0);
}

TEST(TarviData, CutsMoveEveryArrayAndRefuseAtTheEnds) {
    TarviData r = MakeRecord(10, 10);
    // One harmonic array shorter than the others shows that each count is cut by itself.
    r.nD4 = 5;
    const TarviData before = r;
    // Three points lie below the cursor, so 10 become 7 and the five d4 values become 2. Old index
    // 4 moves to 1, and the cursor follows its point to 0.
    r.cursor = 3;
    ASSERT_EQ(r.CutBelowCursor(), 1);
    EXPECT_EQ(r.count, 7);
    EXPECT_EQ(r.nD2, 7);
    EXPECT_EQ(r.nD4, 2);
    EXPECT_EQ(r.cursor, 0);
    EXPECT_EQ(r.frequency[0], before.frequency[3]);
    EXPECT_EQ(r.magnitude[0], before.magnitude[3]);
    EXPECT_EQ(r.phase[6], before.phase[9]);
    EXPECT_EQ(r.thd[0], before.thd[3]);
    EXPECT_EQ(r.d4[1], before.d4[4]);
    EXPECT_EQ(r.d6plus[6], before.d6plus[9]);

    // The cursor's own point stays: indexes 0 to 4 make five points. The d4 array, with 2 values,
    // already ends before the cut and keeps its count.
    r.cursor = 4;
    ASSERT_EQ(r.CutAboveCursor(), 1);
    EXPECT_EQ(r.count, 5);
    EXPECT_EQ(r.nD2, 5);
    EXPECT_EQ(r.nD4, 2);
    EXPECT_EQ(r.cursor, 4);

    EXPECT_EQ(r.CutAboveCursor(), 0);  // the cursor is on the last point
    r.cursor = 0;
    EXPECT_EQ(r.CutBelowCursor(), 0);
    TarviData none;
    EXPECT_EQ(none.CutAboveCursor(), 0);
    EXPECT_EQ(none.CutBelowCursor(), 0);
}

// The cases run in order on one record: the last frequency lies above every point, returns -1 and
// leaves the cursor at 3, where the case before put it. A frequency midway between points 1 and 2
// selects 2.
TEST(TarviData, CursorPlacement) {
    TarviData r = MakeRecord(5);
    struct Case { float f; int result; int cursor; };
    r.cursor = 2;
    for (const Case& c : {Case{50, 0, 0}, Case{(r.frequency[1] + r.frequency[2]) / 2, 2, 2},
                          Case{r.frequency[3], 3, 3}, Case{1e5f, -1, 3}})
    {
        EXPECT_EQ(r.SetCursorAtFrequency(c.f), c.result) << c.f;
        EXPECT_EQ(r.cursor, c.cursor) << c.f;
    }
    // Moves stop at the ends: 3 + 10 gives 4, the last of five points, and 2 - 7 gives 0.
    r.MoveCursorRight(10);
    EXPECT_EQ(r.cursor, 4);
    r.MoveCursorLeft(2);
    EXPECT_EQ(r.cursor, 2);
    r.MoveCursorLeft(7);
    EXPECT_EQ(r.cursor, 0);
    TarviData none;
    EXPECT_EQ(none.SetCursorAtFrequency(100), -1);
}

TEST(TarviData, ShiftLevelMovesDistortionOnlyWhenAsked) {
    TarviData r = MakeRecord(4, 3);
    const TarviData before = r;
    // A shift of zero counts as nothing done and returns 0, as does any shift of an empty record.
    EXPECT_EQ(r.ShiftLevel(0, 1), 0);
    ASSERT_EQ(r.ShiftLevel(1.5f, 0), 1);
    EXPECT_EQ(r.magnitude[3], before.magnitude[3] + 1.5f);
    EXPECT_EQ(r.d2[0], before.d2[0]);
    // The first shift left the distortion alone, so the copy taken at the start still serves as
    // its reference here.
    ASSERT_EQ(r.ShiftLevel(-2, 1), 1);
    EXPECT_EQ(r.thd[2], before.thd[2] - 2);
    EXPECT_EQ(r.d5[1], before.d5[1] - 2);
    EXPECT_EQ(TarviData().ShiftLevel(3, 1), 0);
}

// The first fixture row holds the input after one label. Each later row holds the resolution and
// the smoothing number, both behind a one-letter prefix, and then the expected magnitudes.
TEST(TarviData, SmoothingMatchesNumpy) {
    const auto rows = FixtureRows("smoothing.txt");
    ASSERT_EQ(rows.size(), 7u);
    const std::vector<double> input = Numbers(rows[0], 1);
    for (std::size_t row = 1; row < rows.size(); ++row) {
        TarviData r;
        r.resolution = std::stoi(rows[row][0].substr(1));
        const int k = std::stoi(rows[row][1].substr(1));
        for (double m : input)
            r.AddPoint(100, static_cast<float>(m), 12.5f);
        ASSERT_EQ(r.SmoothMagnitude(k), 1);
        EXPECT_EQ(r.smoothing, k);
        const std::vector<double> reference = Numbers(rows[row], 2);
        for (std::size_t i = 0; i < input.size(); ++i)
            EXPECT_NEAR(r.magnitude[i], reference[i], 2e-4) << rows[row][0] << " " << rows[row][1] << " point " << i;
        // Smoothing changes the magnitude and leaves the phase alone.
        EXPECT_EQ(r.phase[5], 12.5f);
    }
    // Smoothing numbers 0 and 4 are refused, and the record keeps its mark of 0, unsmoothed.
    TarviData r = MakeRecord(3);
    EXPECT_EQ(r.SmoothMagnitude(0), 0);
    EXPECT_EQ(r.SmoothMagnitude(4), 0);
    EXPECT_EQ(r.smoothing, 0);
}

// A percentage is 100 x 10^((distortion - magnitude) / 20). The thd of point 0 lies 42 - 80 = -38
// dB from the magnitude, about 1.26 %, and is the maximum; the extremes are taken across the
// different harmonic arrays.
TEST(TarviData, PercentagesAndTheirExtremes) {
    TarviData r = MakeRecord(3, 2);  // magnitude 80, 80.5; d2 40, 39; thd 42, 41
    r.ComputePercentDistortion();
    EXPECT_NEAR(r.d2Percent[0], 1.0, 1e-5);                            // 40 dB below
    EXPECT_NEAR(r.thdPercent[1], 100 * std::pow(10, (41 - 80.5) / 20), 1e-6);
    EXPECT_NEAR(r.maxPercent, r.thdPercent[0], 1e-7);
    EXPECT_NEAR(r.minPercent, r.d6plusPercent[1], 1e-9);
}

// With a sensitivity of 0.01, units 2 give -20 log10(0.01) = 40 dB. Units 0 add 93.98 dB for the
// reference of 2e-5. Units 1 add a further 20 log10(2.83) = 9.04 dB, but only with two channels;
// with one they equal units 0. Microphone positions 0 and 1 give no offset.
TEST(TarviData, LevelOffsetFollowsTheViewsRule) {
    struct Case { int mic, channels, units; double offset; };
    for (const Case& c : {Case{2, 2, 0, 133.9794}, Case{2, 2, 1, 143.0151}, Case{2, 2, 2, 40.0},
                          Case{2, 1, 0, 133.9794}, Case{2, 1, 1, 133.9794}, Case{2, 1, 2, 40.0},
                          Case{1, 2, 1, 0.0}, Case{0, 2, 0, 0.0}}) {
        TarviData r;
        r.micPosition = c.mic;
        r.numChannels = c.channels;
        r.micSensitivity = 0.01f;
        EXPECT_NEAR(LevelOffset(r, c.units), c.offset, 1e-3) << c.mic << "/" << c.channels << "/" << c.units;
    }
}
