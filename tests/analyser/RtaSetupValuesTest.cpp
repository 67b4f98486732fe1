// tests/analyser/RtaSetupValuesTest.cpp — the button rules of "Spectrum Graph Setup" and
// "Spectrum Scaling".
#include "RtaTestSignals.h"

#include <gtest/gtest.h>

// Checks the value rules behind the two setup dialogs without opening a window. Settings are read
// from a record into a plain struct, edited there, and then applied back to the record or handed
// to a model held by RtaBench. Refused input must leave the old fields as they were, and a choice
// that is missing from a list must come back as a defined substitute.
TEST(RtaGraphSetup, ResolutionList) {
    struct Case { int b, index, back; };
    // 1/2 octave is offered by the menu only: no selection, and OK then sets 1/3 octave
    for (Case c : {Case{1, 0, 1}, Case{3, 1, 3}, Case{24, 5, 24}, Case{2, 6, 3}}) {
        EXPECT_EQ(ResolutionIndexOf(c.b), c.index) << c.b;
        EXPECT_EQ(BandsPerOctaveAt(ResolutionIndexOf(c.b)), c.back) << c.b;
    }
}

TEST(RtaGraphSetup, OkKeepsTheFrequenciesUnlessLowIsBelowHigh) {
    RtaViewSettings record;
    RtaGraphSetupValues v = GraphSetupFromSettings(record);
    v.Low = 5000;
    v.High = 1000;
    v.Top = 10;
    v.Range = 60;
    ApplyGraphSetup(v, &record);
    EXPECT_EQ(record.LowFr, 20);
    EXPECT_EQ(record.HighFr, 20000);
    EXPECT_EQ(record.Top, 10);
    EXPECT_EQ(record.Range, 60);
    v.Low = 100;
    ApplyGraphSetup(v, &record);
    EXPECT_EQ(record.LowFr, 100);
    EXPECT_EQ(record.HighFr, 1000);

    // The model starts at 30 instead of the record's default 20, so a kept pair can be told from
    // one that was reset.
    RtaBench b(64);
    b.model.Settings().LowFr = 30;
    v.Low = 5000;
    b.model.TakeGraphSetup(v);
    EXPECT_EQ(b.model.Settings().LowFr, 30) << "the view keeps its pair too";
    EXPECT_EQ(b.model.Settings().Top, 10);
}

TEST(RtaGraphSetup, RangeCheckAndViewAll) {
    struct Case { float top, range, high, low; bool accepted; };
    // Each refused case breaks one limit: top 201, range 0.05, high 200000 and low 0. The second
    // case sits on the limits that are still accepted.
    for (Case c : {Case{0, 140, 20000, 20, true}, Case{200, 0.1f, 100000, 0.1f, true}, Case{201, 140, 20000, 20, false},
                   Case{0, 0.05f, 20000, 20, false}, Case{0, 140, 200000, 20, false}, Case{0, 140, 20000, 0, false}}) {
        RtaGraphSetupValues v;
        v.Top = c.top;
        v.Range = c.range;
        v.High = c.high;
        v.Low = c.low;
        EXPECT_EQ(CheckGraphSetup(v).empty(), c.accepted) << c.top << " " << c.range << " " << c.high << " " << c.low;
    }
    RtaGraphSetupValues v;
    // Low is one bin width, 48000 / 8192 = 5.859375 Hz, and high lies one bin below half the
    // sample rate: 24000 - 5.859375.
    GraphSetupViewAll(48000.0f / 8192, 48000, &v);
    EXPECT_DOUBLE_EQ(v.Low, 5.859375);
    EXPECT_DOUBLE_EQ(v.High, 23994.140625);
}

TEST(RtaScale, LowCutList) {
    struct Case { float stored; int index; float back; };
    // 50 Hz is not in the list, so it selects entry 0 and is written back as 0.
    for (Case c : {Case{0, 0, 0}, Case{20, 2, 20}, Case{400, 4, 400}, Case{50, 0, 0}}) {
        RtaViewSettings record;
        record.ThdnLowFr = c.stored;
        const RtaScaleValues v = ScaleFromSettings(record);
        EXPECT_EQ(v.LowCutIndex, c.index) << c.stored;
        ApplyScale(v, &record);
        EXPECT_EQ(record.ThdnLowFr, c.back) << c.stored;
    }
}

// "Update" with another spectrum mode fits the top at the next paint; OK does not.
TEST(RtaScale, UpdateRefitsOnModeChange) {
    for (bool update : {true, false}) {
        RtaBench b(1024);
        ASSERT_TRUE(b.Feed(Sines(1024, {{0.5, 10}})));
        // The bench's L array is the model's own output, so the old level has to be copied before
        // TakeScale recomputes it.
        const float before = b.L[10];
        RtaScaleValues v = ScaleFromSettings(b.model.Settings());
        v.SpectrumMode = 1;
        v.LevelUnits = 1;
        b.model.TakeScale(v, update);
        EXPECT_EQ(b.model.TakeFitTopRequest(), update);
        // Reading the request clears it, so one update fits the top once.
        EXPECT_FALSE(b.model.TakeFitTopRequest());
        // recomputed at once: dBu at a 1 V full scale is dBFS - 6 + 3 + 2.22 dB
        EXPECT_NEAR(b.L[10], before - 6 + 3 - 20 * std::log10(0.775), 1e-3);
    }
}
