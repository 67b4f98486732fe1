// tests/analyser/RtaModelTest.cpp — averaging, graph scaling, captions and cursor of the
// spectrum analyser.
#include "RtaTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A block whose bin 10 holds the power p (the packed pair (sqrt p, 0)).
std::vector<float> PackedWithPower(int n, int bin, double p) {
    std::vector<float> s(n, 0.0f);
    s[2 * bin] = float(std::sqrt(p));
    return s;
}

bool FeedPacked(RtaBench& b, const std::vector<float>& packed) {
    b.SetRecord(0, packed);
    b.doc.NewBlockFlag = 1;
    return b.model.TakeBlock(b.doc, b.analyzer);
}

}  // namespace

TEST(RtaAveraging, KindsOverBlocks) {
    const std::vector<double> powers = {4, 1, 16, 2};
    struct Case { int type; double expected; const char* label; };
    // linear: the mean; peak hold: the maximum; none: the last block; exponential: the first
    // block, then each new one weighted 1/8.
    double expo = powers[0];
    for (size_t i = 1; i < powers.size(); ++i)
        expo = expo * 7 / 8 + powers[i] / 8;
    for (Case c : {Case{0, 2, "Left  Avg:0"}, Case{1, 23.0 / 4, "Left  Avg:4"}, Case{2, expo, "Left  Avg:Exp"},
                   Case{3, 16, "Left  Avg:4"}}) {
        RtaBench b(64, 48000, 0, c.type);
        for (double p : powers)
            ASSERT_TRUE(FeedPacked(b, PackedWithPower(64, 10, p)));
        EXPECT_NEAR(b.P[10], c.expected, 1e-5 * c.expected) << "type " << c.type;
        EXPECT_EQ(b.model.AveragingLabel(), c.label) << "type " << c.type;
        EXPECT_EQ(b.doc.NewBlockFlag, 0);
    }
}

TEST(RtaAveraging, RightChannelLabels) {
    RtaBench b(64, 48000, 0, 2);
    b.doc.Params.InputChannel = 1;
    b.SetRecord(1, PackedWithPower(64, 3, 1));
    b.doc.NewBlockFlag = 1;
    ASSERT_TRUE(b.model.TakeBlock(b.doc, b.analyzer));
    EXPECT_EQ(b.model.AveragingLabel(), "Right Avg:Exp");
    EXPECT_NEAR(b.P[3], 1, 1e-6) << "the right record is the one measured";
    EXPECT_FLOAT_EQ(b.P[5], 1e-24f) << "a spectrum that starts an average is floored";
    b.analyzer.AveragingType = 1;
    b.doc.NewBlockFlag = 1;
    ASSERT_TRUE(b.model.TakeBlock(b.doc, b.analyzer));
    EXPECT_EQ(b.model.AveragingLabel(), "Right  Avg:1");
}

// A change of FFT length, rate or averaging type, or a restart, starts a new average.
TEST(RtaAveraging, RestartConditions) {
    enum Change { Restart, FftLength, SampleRate, AveragingType, Nothing };
    for (Change change : {Restart, FftLength, SampleRate, AveragingType, Nothing}) {
        RtaBench b(128, 48000, 0, 1);
        ASSERT_TRUE(FeedPacked(b, PackedWithPower(128, 5, 8)));
        ASSERT_TRUE(FeedPacked(b, PackedWithPower(128, 5, 8)));
        std::vector<float> next = PackedWithPower(128, 5, 2);
        switch (change) {
        case Restart: b.model.RestartAveraging(); break;
        case FftLength: b.analyzer.FftLength = 64; next = PackedWithPower(64, 5, 2); break;
        case SampleRate: b.doc.Params.SampleRate = 44100; break;
        case AveragingType: b.analyzer.AveragingType = 3; break;
        case Nothing: break;
        }
        ASSERT_TRUE(FeedPacked(b, next));
        const double expected = change == Nothing ? 6.0 : 2.0; // mean of 8, 8, 2 or a fresh start
        EXPECT_NEAR(b.P[5], expected, 1e-5) << "change " << change;
    }
}

TEST(RtaAveraging, NoNewBlockLeavesTheSpectrum) {
    RtaBench b(64, 48000, 0, 1);
    ASSERT_TRUE(FeedPacked(b, PackedWithPower(64, 10, 4)));
    b.SetRecord(0, PackedWithPower(64, 10, 100));
    EXPECT_FALSE(b.model.TakeBlock(b.doc, b.analyzer));
    EXPECT_NEAR(b.P[10], 4, 1e-6);
    EXPECT_EQ(b.model.BlockCount(), 1);
}

// A long silence after a tone decays the exponential mean to exact zero, the same spectrum
// that a run from silence ends in: no bin is left among the subnormal numbers (slow, and
// never reaching zero), and every level stays a number.
TEST(RtaAveraging, ExponentialMeanOfALongSilenceIsZero) {
    const int n = 64;
    auto runEndingInSilence = [&](bool toneFirst) {
        auto b = std::make_unique<RtaBench>(n, 48000, 0, 2);
        for (int i = 0; toneFirst && i < 20; ++i)
            EXPECT_TRUE(FeedPacked(*b, PackedWithPower(n, 10, 1e4)));
        for (int i = 0; i < 1000; ++i)
            EXPECT_TRUE(FeedPacked(*b, std::vector<float>(n, 0.0f)));
        return b;
    };
    const auto afterTone = runEndingInSilence(true);
    const auto fromSilence = runEndingInSilence(false);
    for (int i = 1; i < n / 2; ++i) {
        EXPECT_NE(std::fpclassify(afterTone->P[i]), FP_SUBNORMAL) << "bin " << i << ": " << afterTone->P[i];
        EXPECT_EQ(afterTone->P[i], 0.0f) << "bin " << i;
        EXPECT_EQ(afterTone->P[i], fromSilence->P[i]) << "bin " << i;
        EXPECT_TRUE(std::isfinite(afterTone->L[i])) << "bin " << i;
        EXPECT_EQ(afterTone->L[i], fromSilence->L[i]) << "bin " << i;
    }
}

// Fit: the top stays when the maximum lies in the top division, else it becomes the next
// multiple of the grid step above the maximum; a bottom below -200 dB pins the graph.
TEST(RtaScaling, FitTop) {
    struct Case { float top, range; double maxLevel; float expected; };
    // range 140 dB: grid step 20 dB; range 50 dB: 5 dB
    for (Case c : {Case{0, 140, -10, 0}, Case{0, 140, -25, -20}, Case{0, 140, 5, 20}, Case{0, 140, 0, 0},
                   Case{20, 50, 3.2, 5}, Case{0, 140, -150, -60}}) {
        RtaBench b(64);
        b.model.Settings().Top = c.top;
        b.model.Settings().Range = c.range;
        // a flat spectrum at the wanted maximum (dBFS: L0 = 6 dB with the uniform window)
        std::vector<float> s(64, 0.0f);
        for (int k = 1; k < 32; ++k)
            s[2 * k] = float(std::sqrt(std::pow(10.0, (c.maxLevel - 6) / 10)));
        ASSERT_TRUE(FeedPacked(b, s));
        ASSERT_NEAR(b.model.MaxLevel(), c.maxLevel, 1e-3);
        b.model.FitTop(false);
        EXPECT_FLOAT_EQ(b.model.Settings().Top, c.expected) << c.top << " " << c.range << " " << c.maxLevel;
    }
}

TEST(RtaScaling, FitTopAtThePaintPinsLower) {
    RtaBench b(64);
    b.model.Settings().Range = 140;
    ASSERT_TRUE(FeedPacked(b, std::vector<float>(64, 0.0f))); // floor: -240 + 6 dB
    b.model.FitTop(false);
    EXPECT_FLOAT_EQ(b.model.Settings().Top, -60);
    b.model.FitTop(true);
    EXPECT_FLOAT_EQ(b.model.Settings().Top, -80);
}

TEST(RtaScaling, StepGraphTop) {
    struct Case { float top, range; int dir; bool changed; float expected; };
    for (Case c : {Case{0, 140, 1, true, 20}, Case{5, 140, 1, true, 40}, Case{0, 140, -1, true, -20},
                   Case{5, 140, -1, true, 0}, Case{190, 140, 1, true, 200}, Case{200, 140, 1, false, 200},
                   Case{-60, 140, -1, false, -60}, Case{-50, 140, -1, true, -60}, Case{3, 10, 1, true, 4}}) {
        RtaBench b(64);
        RtaViewSettings record;
        b.model.SetSettingsRecord(&record);
        b.model.Settings().Top = c.top;
        b.model.Settings().Range = c.range;
        EXPECT_EQ(b.model.StepGraphTop(c.dir), c.changed) << c.top << " dir " << c.dir;
        EXPECT_NEAR(b.model.Settings().Top, c.expected, 1e-4) << c.top << " dir " << c.dir;
        if (c.changed) {
            EXPECT_NEAR(record.Top, c.expected, 1e-4);
        }
    }
}

TEST(RtaScaling, StepGraphRange) {
    struct Case { float range, top; int dir; bool changed; float expectedRange, expectedTop; };
    for (Case c : {Case{140, 0, 1, true, 120, 0}, Case{140, 0, -1, true, 160, 0}, Case{50, 3, -1, true, 60, 10},
                   Case{0.1f, 0, 1, false, 0.1f, 0}, Case{200, 0, -1, false, 200, 0}, Case{200, 195, 1, true, 180, 200}}) {
        RtaBench b(64);
        b.model.Settings().Range = c.range;
        b.model.Settings().Top = c.top;
        EXPECT_EQ(b.model.StepGraphRange(c.dir), c.changed) << c.range << " dir " << c.dir;
        EXPECT_FLOAT_EQ(b.model.Settings().Range, c.expectedRange) << c.range;
        EXPECT_FLOAT_EQ(b.model.Settings().Top, c.expectedTop) << c.range;
    }
}

TEST(RtaScaling, StepFrequencyLimits) {
    enum Which { Low, High };
    struct Case { int axis; Which which; float low, high; int dir; bool changed; float expectedLow, expectedHigh; bool stored; };
    for (Case c : {
             Case{1, Low, 20, 20000, 1, true, 10, 20000, true},
             Case{1, Low, 20, 20000, -1, true, 30, 20000, true},
             Case{1, Low, 9000, 19000, -1, false, 9000, 19000, false},  // 10000 > 19000 / 2
             Case{1, High, 20, 20000, -1, true, 20, 30000, true},
             Case{3, High, 25, 50, 1, false, 25, 50, false},             // 40 < 2 * 25
             Case{0, Low, 0, 10000, -1, true, 1000, 10000, false},
             Case{0, Low, 100, 1000, 1, true, 10, 1000, false},
             Case{0, Low, 0.5f, 10, 1, true, 0.1f, 10, false},
             Case{0, High, 0, 10000, 1, true, 0, 9000, false},
             Case{0, High, 0, 95000, -1, false, 0, 95000, false},        // 104500 Hz is too high
         }) {
        RtaBench b(64);
        RtaViewSettings record;
        record.LowFr = -1;
        record.HighFr = -1;
        b.model.SetSettingsRecord(&record);
        b.model.Settings().FrAxisType = c.axis;
        b.model.Settings().LowFr = c.low;
        b.model.Settings().HighFr = c.high;
        const bool changed = c.which == Low ? b.model.StepLowFrequency(c.dir) : b.model.StepHighFrequency(c.dir);
        const std::string name = "axis " + std::to_string(c.axis) + (c.which == Low ? " low " : " high ") + std::to_string(c.dir);
        EXPECT_EQ(changed, c.changed) << name;
        EXPECT_NEAR(b.model.Settings().LowFr, c.expectedLow, 1e-3) << name;
        EXPECT_NEAR(b.model.Settings().HighFr, c.expectedHigh, 1e-2) << name;
        EXPECT_EQ(record.LowFr != -1 || record.HighFr != -1, c.stored) << name;
    }
}

TEST(RtaCaptions, YCaption) {
    struct Case { int mode, axis, b, mic, units; const char* expected; };
    for (Case c : {Case{0, 1, 3, 0, 0, "Spectrum magnitude (dBFS)"},
                   Case{1, 1, 3, 0, 1, "Spectrum magnitude (dBu)"},
                   Case{2, 0, 3, 1, 0, "Spectral density (dB re 20 uPa/sqrt(Hz))"},
                   Case{1, 2, 12, 0, 0, "Spectrum magnitude (dBV - 1/12 oct)"},
                   Case{2, 3, 2, 0, 0, "Spectral density (dBV/sqrt(Hz) - 1/2 oct)"}}) {
        RtaBench b(64);
        b.doc.Params.UseMic = c.mic;
        b.model.Settings().SpectrumMode = c.mode;
        b.model.Settings().FrAxisType = c.axis;
        b.model.Settings().Smoothing = c.b;
        b.model.Settings().LevelUnits = c.units;
        ASSERT_TRUE(FeedPacked(b, PackedWithPower(64, 3, 1)));
        EXPECT_EQ(b.model.YCaption(), c.expected);
    }
}

TEST(RtaScaling, GridStartAndLabels) {
    struct Case { float top, range; float start; const char* format; };
    for (Case c : {Case{0, 140, -140, "%6.1f"}, Case{5, 140, -135, "%6.1f"}, Case{3, 13, -10, "%6.1f"},
                   Case{0, 0.1f, -0.1f, "%6.2f"}}) {
        RtaBench b(64);
        b.model.Settings().Top = c.top;
        b.model.Settings().Range = c.range;
        EXPECT_NEAR(b.model.GridStart(), c.start, 1e-4) << c.range;
        EXPECT_STREQ(b.model.YLabelFormat(), c.format) << c.range;
    }
}

// On the linear and logarithmic axes a click snaps to the highest bin between those of the
// pixels either side; the keys move by an accelerating step inside 1 .. N/2-2.
TEST(RtaCursor, SnapAndKeys) {
    RtaBench b(256, 25600); // df = 100 Hz
    b.model.Settings().FrAxisType = 0;
    std::vector<float> s(256, 0.0f);
    s[2 * 20] = 0.5f;
    s[2 * 22] = 1.0f;
    s[2 * 23] = 1.0f; // tie with bin 22: the first wins
    ASSERT_TRUE(FeedPacked(b, s));
    b.model.SnapCursor(1800, 2050, 2340);
    EXPECT_EQ(b.model.CursorBin(), 22);
    b.model.SnapCursor(2100, 2000, 1900); // an empty span: the bin of the pixel itself
    EXPECT_EQ(b.model.CursorBin(), 20);
    EXPECT_EQ(b.model.CursorText(), "Cursor: 2000.00 Hz, -0.02 dB");
    b.model.SnapCursor(-50, 0, 30); // clamped to bin 1
    EXPECT_EQ(b.model.CursorBin(), 1);

    b.model.MoveCursor(1);  // +1
    b.model.MoveCursor(1);  // +2
    b.model.MoveCursor(1);  // +3
    EXPECT_EQ(b.model.CursorBin(), 7);
    b.model.KeyUp();
    b.model.MoveCursor(-1);
    EXPECT_EQ(b.model.CursorBin(), 6);
    b.model.KeyUp();
    for (int i = 0; i < 3; ++i)
        b.model.MoveCursor(-1); // -1, -2, then -3 would leave the range: ignored
    EXPECT_EQ(b.model.CursorBin(), 3);

    // the logarithmic axis keeps a cursor of its own, on the first bin of its axis (20 Hz up)
    b.model.Settings().FrAxisType = 1;
    EXPECT_EQ(b.model.CursorBin(), 1);
    EXPECT_NEAR(b.model.ClampLogFrequency(1.0), 100, 1e-3);     // 10 Hz: below df and the axis
    EXPECT_NEAR(b.model.ClampLogFrequency(3.0), 1000, 1e-2);
    EXPECT_NEAR(b.model.ClampLogFrequency(4.5), 12700, 1e-2);   // (N/2-1) df
}

TEST(RtaCursor, PointsInSmoothingMode) {
    RtaBench b(4096, 48000);
    b.model.Settings().FrAxisType = 3;
    ASSERT_TRUE(FeedPacked(b, PackedWithPower(4096, 100, 1)));
    ASSERT_TRUE(b.model.PlaceCursorAtFrequency(1000));
    const int at = b.model.CursorBin();
    EXPECT_GE(b.model.Axis().Frequency(at), 1000);
    EXPECT_LT(b.model.Axis().Frequency(at - 1), 1000);
    EXPECT_FALSE(b.model.PlaceCursorAtFrequency(30000)) << "beyond the last point";
    EXPECT_EQ(b.model.CursorBin(), at);
    b.model.MoveCursor(1);
    EXPECT_EQ(b.model.CursorBin(), at + 1);
}

TEST(RtaCurve, ShownBins) {
    struct Case { float low, high; int first, last; };
    // N = 1024 at 48 kHz: df = 46.875 Hz, N/2 = 512
    for (Case c : {Case{20, 20000, 1, 426}, Case{100, 1000, 2, 21}, Case{20, 23950, 1, 510}, Case{20, 23900, 1, 509}}) {
        RtaBench b(1024, 48000);
        b.model.SetAcquisition(1024, 48000, 0, 0);
        b.model.Settings().LowFr = c.low;
        b.model.Settings().HighFr = c.high;
        EXPECT_EQ(b.model.FirstShownBin(), c.first) << c.low;
        EXPECT_EQ(b.model.LastShownBin(), c.last) << c.high;
    }
}
