// The decay windows in numbers: the stretch the commands select, what the setups store, the
// labels and titles of both graphs, and graphs of grids too small to draw.
#include "core/ViewSettingsRecords.h"
#include "fr/BurstDecay.h"
#include "fr/BurstDecayGraph.h"
#include "fr/BurstSetupValues.h"
#include "fr/CsdGraph.h"
#include "fr/CsdModel.h"
#include "fr/CsdSetupValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(DecayCommands, StretchFromCursorToMarkerOrEnd) {
    struct Case { int count, cursor, marker; int start, length; bool gated; };
    // Both ends count, so the length is the distance plus one: 100 to 400 gives 301 samples. The
    // start is the smaller of cursor and marker. The last valid index is 999, so a marker at 1000
    // is ignored like -1 and the stretch runs to the end ungated. A marker on the cursor is still
    // a gate, one sample long.
    const Case cases[] = {
        {1000, 100, -1, 100, 900, false},  // to the last sample, both ends included
        {1000, 100, 400, 100, 301, true},
        {1000, 400, 100, 100, 301, true},  // the marker before the cursor
        {1000, 100, 1000, 100, 900, false}, // a marker outside the record bounds nothing
        {1000, 999, -1, 999, 1, false},
        {1000, 300, 300, 300, 1, true},
    };
    for (const Case& c : cases) {
        const AnalysedStretch s = SelectAnalysedStretch(c.count, c.cursor, c.marker);
        EXPECT_EQ(s.start, c.start) << c.cursor << "/" << c.marker;
        EXPECT_EQ(s.count, c.length) << c.cursor << "/" << c.marker;
        EXPECT_EQ(s.gated, c.gated) << c.cursor << "/" << c.marker;
    }
}

TEST(DecayCommands, BurstSetupStoresItsValues) {
    BurstDecaySettings s;
    // The setup shows the resolution as a list index while the record stores a number: index 0
    // stands for 3 and index 1 for 6. The checks below follow both directions.
    BurstSetupValues v = BurstSetupValues::FromSettings(s);
    EXPECT_EQ(v.resolutionIndex, 1) << "the first setup prefers frequency resolution";
    s.Resolution = 3;
    EXPECT_EQ(BurstSetupValues::FromSettings(s).resolutionIndex, 0);

    v.range = 45;
    v.low = 100;
    v.high = 5000;
    v.periods = 20;
    v.points = 10;
    v.useFrComp = true;
    v.resolutionIndex = 0;
    v.Store(s);
    EXPECT_EQ(s.DbRange, 45);
    EXPECT_EQ(s.LowFr, 100);
    EXPECT_EQ(s.HighFr, 5000);
    EXPECT_EQ(s.NumPeriods, 20);
    EXPECT_EQ(s.StepsPerPeriod, 10);
    EXPECT_EQ(s.UseFrComp, 1);
    EXPECT_EQ(s.Resolution, 3);
    v.resolutionIndex = 1;
    // The setup still holds 20 periods from above. With a minimum of 24, Store raises them to 24 +
    // 1 = 25; in the first Store the 20 passed unchanged.
    s.MinPeriods = 24;  // periods are at least one more than the record's minimum
    v.Store(s);
    EXPECT_EQ(s.Resolution, 6);
    EXPECT_EQ(s.NumPeriods, 25);
}

TEST(DecayCommands, CsdSetupStoresItsValues) {
    struct Case { float entered, fs, stored; };
    // The entry is held between 1000 Hz and the sample rate divided by 2.1, a little below half
    // the rate. At 48 kHz the top is about 22857 Hz, so 30000 is cut to it and 20000 stays. At 8
    // kHz it is about 3810 Hz, so 5000 is cut.
    for (Case c : {Case{500, 48000, 1000}, Case{30000, 48000, 48000 / 2.1f}, Case{20000, 48000, 20000},
                   Case{999, 8000, 1000}, Case{5000, 8000, 8000 / 2.1f}})
        EXPECT_FLOAT_EQ(CsdMaxFrequencyFor(c.entered, c.fs), c.stored) << c.entered << " at " << c.fs;
    // The list is not evenly spaced, so both directions are checked for each entry. An index that
    // does not map back would show another smoothing when the setup is opened again.
    const int resolutions[5] = {1, 3, 6, 9, 12};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(CsdSmoothingResFromIndex(i), resolutions[i]);
        EXPECT_EQ(CsdSmoothingIndexOf(resolutions[i]), i);
    }

    CsdSettings s;
    CsdSetupValues v = CsdSetupValues::FromSettings(s);
    EXPECT_EQ(v.fftIndex, 1);
    EXPECT_EQ(v.smoothingIndex, 1);
    // Index 4 is the FFT length 2048 and smoothing index 0 is 1, so neither index may be stored as
    // it stands.
    v.fftIndex = 4;
    v.smoothingIndex = 0;
    v.analysisKind = 1;
    v.useFrComp = true;
    v.shift = 8;
    v.maxSlices = 200;
    v.Store(s);
    EXPECT_EQ(s.FftLength, 2048);
    EXPECT_EQ(s.SmoothingRes, 1);
    EXPECT_EQ(s.AnalysisKind, 1);
    EXPECT_EQ(s.UseFrComp, 1);
    EXPECT_EQ(s.Shift, 8);
    EXPECT_EQ(s.MaxSlices, 200);
    // Store gets no sample rate and so cannot limit the frequency. It leaves HighFr at its
    // default, and CsdMaxFrequencyFor does that work separately.
    EXPECT_EQ(s.HighFr, 20000) << "the maximum frequency needs the record's rate";
}

TEST(DecayGraphs, BurstLabels) {
    // Six labels split the depth into five equal steps, largest first: 30 / 5 = 6 periods each.
    // Only the first carries the unit, and values below 10 are padded with a space, except the
    // closing 0.0.
    EXPECT_EQ(BurstDepthLabels(30), (std::vector<std::string>{"30.0 Periods", "24.0", "18.0", "12.0", " 6.0", "0.0"}));
    EXPECT_EQ(BurstDepthLabels(25), (std::vector<std::string>{"25.0 Periods", "20.0", "15.0", "10.0", " 5.0", "0.0"}));
    const std::vector<std::string> time = BurstSonogramTimeLabels(30);
    // An ASSERT, because the checks below index up to element 10. Ten steps of 30 / 10 = 3 periods
    // need eleven labels.
    ASSERT_EQ(time.size(), 11u);
    EXPECT_EQ(time[0], "0");
    EXPECT_EQ(time[1], " 3.0");
    EXPECT_EQ(time[10], "30.0");
    // 4800 samples at 48000 Hz are 100 ms. The trailing space is part of the caption.
    EXPECT_EQ(GatedCaption(4800, 48000), "Gated 100.00 ms ");
    // The low limit is rounded down and the high one up, both in place, so the rounded axis still
    // encloses all the data.
    float low = 40.3f, high = 19999.2f;
    RoundFrequencyLimits(&low, &high);
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 20000);
}

TEST(DecayGraphs, CsdTimeLabelsFollowTheSpan) {
    // 60 blocks, shift 8, 48 kHz: T = 59 x 8 / 48 = 9.833 ms.
    EXPECT_EQ(CsdDepthLabels(59 * 8 / 48.0f), (std::vector<std::string>{"9.83 ms", "7.87", "5.90", "3.93", "1.97", "  0"}));
    struct Case { float span, value; const char* text; };
    // The span sets the decimals, not the value: two at spans of 5 and 50, one at 500, none at
    // 5000 and 20000. All labels of one axis thus share a format. The texts without decimals start
    // with a space.
    for (Case c : {Case{5, 1.25f, "1.25"}, Case{50, 12.25f, "12.25"}, Case{500, 123.3f, "123.3"},
                   Case{5000, 1234, " 1234"}, Case{20000, 12345, " 12345"}})
        EXPECT_EQ(CsdTimeText(c.span, c.value), c.text) << c.span;
    const std::vector<std::string> time = CsdSonogramTimeLabels(100);
    // On this axis the unit stands in the first label, in front of the zero, and the last label is
    // the plain span.
    EXPECT_EQ(time[0], "ms 0");
    EXPECT_EQ(time[10], "100.0");
}

TEST(DecayGraphs, CsdTitles) {
    CsdParams p;
    struct Case { int kind; bool smooth, log; int res; const char* title; };
    // The octave suffix needs both smoothing and the logarithmic axis, and its number is the
    // smoothing resolution. The analysis kind picks only the words before it.
    const Case cases[] = {
        {0, false, true, 3, "Cumulative Spectral Decay"},
        {1, false, true, 3, "Cumulative STF Spectrum"},
        {0, true, true, 3, "Cumulative Spectral Decay (smoothed 1/3 octave)"},
        {1, true, true, 12, "Cumulative STF Spectrum (smoothed 1/12 octave)"},
        {0, true, false, 3, "Cumulative Spectral Decay"},  // smoothing needs the logarithmic axis
    };
    for (const Case& c : cases) {
        p.analysisKind = c.kind;
        p.smooth = c.smooth;
        p.logFrAxis = c.log;
        p.smoothingRes = c.res;
        EXPECT_EQ(CsdTitle(p, true), c.title);
        // With false the title is the sonogram's, which carries no suffix even when the same
        // parameters give the waterfall one.
        EXPECT_EQ(CsdTitle(p, false), c.kind ? "Cumulative STF Spectrum" : "Cumulative Spectral Decay") << "sonogram";
    }
}

TEST(DecayGraphs, CsdOptionsByAnalysis) {
    std::vector<float> record(4096, 0.0f);
    record[10] = 1;
    CsdParams p;
    p.samples = record.data();
    // Only 300 of the 4096 samples are handed over. The gate caption follows this count: 300 / 48
    // = 6.25 ms.
    p.sampleCount = 300;
    for (int kind : {kCsdDecay, kCsdStf}) {
        p.analysisKind = kind;
        CsdModel model(p);
        model.Compute();
        WaterfallOptions o;
        SetCsdOptions(o, false, model, p, true);
        EXPECT_FLOAT_EQ(o.depthFactor, kind == kCsdStf ? 2.25f : 0.9f);
        // The axis starts at the first bin above zero, 187.5 Hz, and ends at bin 107.
        EXPECT_FLOAT_EQ(o.fLow, 187.5f);
        EXPECT_FLOAT_EQ(o.fHigh, 107 * 187.5f);
        EXPECT_EQ(o.gatedText, "Gated 6.25 ms ");
        const WaterfallTable t = CsdTable(model);
        EXPECT_EQ(t.frequencies, 107);
        // Rows lie 108 entries apart although 107 frequencies are drawn. Stepping by 107 would
        // shift each further row by one more entry, which the comparison with the model's own row
        // guards against.
        EXPECT_EQ(t.sliceStride, 108);
        EXPECT_EQ(t.Level(2, 5), model.Row(2)[5]);
    }
}

// An empty burst grid (the clamped low limit above the high one) and a one-point CSD grid
// (FFT 128 at 192 kHz to 1000 Hz) give tables the waterfall draws as axes only.
TEST(DecayGraphs, GridsTooSmallDrawEmptyGraphs) {
    std::vector<float> record(48000, 0.0f);
    record[0] = 1;
    BurstDecayResult burst;
    ComputeBurstDecay(burst, record.data(), 4000, 8000, 10000, 20000, 30, 3, 3, 12, false, nullptr);
    // Makes sure the grid really is empty; with any frequency in it the drawings below would test
    // an ordinary graph.
    ASSERT_EQ(burst.numFrequencies, 0);
    // Called on the empty result on purpose: there is no peak to find, and it has to cope with
    // that.
    burst.NormalizeToPeak();
    CsdParams p;
    p.samples = record.data();
    p.sampleCount = 4000;
    // 192000 / 128 puts the bins 1500 Hz apart, so the first one already lies past the 1000 Hz
    // maximum and is the only one kept.
    p.fftLength = 128;
    p.sampleRate = 192000;
    p.maxFrequency = 1000;
    CsdModel csd(p);
    csd.Compute();
    ASSERT_EQ(csd.BinCount(), 1);

    // The drawing functions get a bare pointer to the colours, so the vector must have the full
    // palette size.
    std::vector<ColorRef> palette(kWaterfallPaletteSize, Rgb(1, 2, 3));
    for (int which = 0; which < 2; ++which) {
        WaterfallOptions o;
        const WaterfallTable table = which == 0 ? BurstDecayTable(burst) : CsdTable(csd);
        if (which == 0)
            SetBurstDecayOptions(o, 0, burst, 0, 0, false, 4000, 8000);
        else
            SetCsdOptions(o, false, csd, p, false);
        // Three ways of drawing for two tables make six drawings. Mode 0 is the waterfall by
        // frequency, 1 by periods and 2 the sonogram.
        for (int mode = 0; mode < 3; ++mode) {
            // Buffer and horizon are new for each drawing, so nothing left over from an earlier
            // one can affect the result.
            PixelBuffer pixels(500, 400, Rgb(255, 255, 255));
            FloatingHorizon horizon;
            const IntRect client{0, 0, 500, 400};
            const WaterfallDrawing d =
                mode == 0 ? DrawWaterfallByFrequency(pixels, horizon, palette.data(), table, o, client, 8, 16)
                : mode == 1 ? DrawWaterfallByPeriods(pixels, horizon, palette.data(), table, o, client, 8, 16)
                            : DrawSonogram(pixels, palette.data(), table, o, client, 8, 16);
            // With no surface to draw, the grid lines must still be there, so the user sees axes
            // and not a blank area.
            EXPECT_FALSE(d.gridLines.empty()) << which << "/" << mode;
        }
    }
}
