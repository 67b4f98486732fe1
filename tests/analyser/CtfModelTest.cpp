// tests/analyser/CtfModelTest.cpp — the dual-channel view's numbers: blocks and restarts,
// display arrays on the four axes, scale, fit and steps, cursor, captions and overlays.
#include "analyser/CtfModel.h"
#include "analyser/TfOverlayFile.h"
#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A view's model over a document whose channel records the test fills.
struct Bench {
    // The model gets raw pointers into these vectors, so they are declared before it and must not
    // be resized afterwards. They are sized for the largest FFT, which lets a test change
    // tf.FftLength without touching them.
    explicit Bench(int n = 4096, int fs = 48000) : left(n), right(n), gab(kTfMaxFftLength), gaa(kTfMaxFftLength / 2),
        gbb(kTfMaxFftLength / 2), h(kTfMaxFftLength), model(&record, {gab.data(), gaa.data(), gbb.data(), h.data(), nullptr}) {
        doc.LeftRecord = left.data();
        doc.RightRecord = right.data();
        doc.Params.SampleRate = fs;
        doc.Params.InFullScaleL = doc.Params.InFullScaleR = 1;
        doc.Params.ExtGainL = doc.Params.ExtGainR = 1;
        doc.Params.UseMic = 0;
        doc.Params.InputChannel = 0;
        tf.FftLength = n;
        tf.AveragingType = kTfAvgLinear;
        tf.WindowType = 0;
        tf.ChannelMode = 3;
    }
    // One block: reference (right, input channel 0) noise, measured = gain * reference.
    bool Block(float gain, unsigned seed = 1) {
        std::mt19937 random(seed);
        std::normal_distribution<float> noise;
        // The length is read on every call, so a test that changes tf.FftLength gets records of
        // the new length from its next block.
        const int n = tf.FftLength;
        left.assign(std::size_t(n), 0.0f);
        right.assign(std::size_t(n), 0.0f);
        for (int i = 0; i < n; ++i) {
            right[std::size_t(i)] = noise(random);
            // The measured channel is an exact multiple of the reference, so the expected response
            // is the bare gain with zero phase and full coherence, whatever the noise.
            left[std::size_t(i)] = gain * right[std::size_t(i)];
        }
        // assign may move the storage when the length grows, so the document's pointers are taken
        // again before the model reads through them.
        doc.LeftRecord = left.data();
        doc.RightRecord = right.data();
        // The transform works in place: the records handed to TakeBlock hold spectra, not samples.
        RealFft(left.data(), n);
        RealFft(right.data(), n);
        doc.NewBlockFlag = 1;
        return model.TakeBlock(doc, tf);
    }
    // The model writes settings back through its pointer to this record, which is how the tests
    // see what is stored and what stays in the view alone.
    FrViewSettings record;
    RtaDocData doc;
    AnalyzerSettings tf;
    std::vector<float> left, right, gab, gaa, gbb, h;
    CtfModel model;
};

}  // namespace

// The counter stands one above the number of blocks in a linear average: three blocks leave 4.
// Exponential averaging leaves 10 after the same three, and no averaging leaves 1.
TEST(CtfModel, AveragingCounterAndRestarts) {
    // Blocks, then what happens before the last one, and the counter k afterwards.
    enum Event { None, Restart, NewLength, NewRate, NewType };
    struct Case { int type; int blocks; Event before; int k; };
    for (Case c : {Case{kTfAvgLinear, 3, None, 4}, Case{kTfAvgLinear, 3, Restart, 2}, Case{kTfAvgLinear, 3, NewLength, 2},
                   Case{kTfAvgLinear, 3, NewRate, 2}, Case{kTfAvgExp, 3, None, 10}, Case{kTfAvgNone, 3, None, 1},
                   Case{kTfAvgLinear, 3, NewType, 10}}) {
        Bench b;
        b.tf.AveragingType = c.type;
        for (int i = 0; i < c.blocks; ++i) {
            // The event falls between the second and the third block. A restart there drops the
            // first two, so the last block counts as the first of a new average and leaves k at 2.
            if (i == c.blocks - 1) {
                if (c.before == Restart) b.model.RestartAveraging();
                // Block reads the length from tf, so the records and the settings change together.
                if (c.before == NewLength) b.tf.FftLength = 8192;
                if (c.before == NewRate) b.doc.Params.SampleRate = 44100;
                if (c.before == NewType) b.tf.AveragingType = kTfAvgExp;
            }
            ASSERT_TRUE(b.Block(1, unsigned(i + 1)));
        }
        EXPECT_EQ(b.model.AverageCounter(), c.k) << c.type << " " << c.before;
        EXPECT_EQ(b.doc.NewBlockFlag, 0);
    }
    // No new block: nothing is taken, and a rate chosen meanwhile does not relabel the estimate.
    Bench b;
    // This block is taken and its flag lowered, so the later TakeBlock finds nothing new. It must
    // return false and leave 48000 in place although the document already says 96000.
    ASSERT_TRUE(b.Block(1));
    b.doc.Params.SampleRate = 96000;
    EXPECT_FALSE(b.model.TakeBlock(b.doc, b.tf));
    EXPECT_EQ(b.model.SampleRate(), 48000);
    EXPECT_EQ(b.model.Acquisition().Fs, 48000);
}

TEST(CtfModel, IdenticalChannelsGiveZeroDecibelsZeroPhaseFullCoherence) {
    for (int axis : {kTfAxisLinear, kTfAxisLog}) {
        Bench b;
        b.model.SetAxisType(axis);
        // Coherence estimated from a single block is 1 for any pair of signals, so it takes
        // several averaged blocks for the check to mean something.
        for (unsigned i = 1; i <= 4; ++i)
            ASSERT_TRUE(b.Block(1, i));
        // 2048 is half of the 4096-point transform, so the loop covers each bin above zero.
        for (int j = 1; j < 2048; ++j) {
            ASSERT_NEAR(b.model.Magnitude()[j], 0, 1e-4) << j;
            ASSERT_NEAR(b.model.Phase()[j], 0, 1e-3) << j;
            ASSERT_NEAR(b.model.Coherence()[j], 1, 1e-5) << j;
        }
    }
}

TEST(CtfModel, FlatResponseStaysFlatOnSmoothingAndBands) {
    // A gain of 0.5 is 20*log10(0.5) = -6.0206 dB, and averaging a constant over any bandwidth
    // must give the same constant back.
    for (int axis : {kTfAxisSmoothing, kTfAxisBands})
        for (int bands : {1, 3, 12, 24}) {
            Bench b;
            b.model.SetAxisType(axis);
            b.model.SetSmoothing(bands);
            ASSERT_TRUE(b.Block(0.5f));
            const CBandAnalyzer& a = b.model.Bands();
            // Without this an axis with no points would pass the loops below unchecked.
            ASSERT_GT(a.Count(), 4);
            for (int i = 0; i < a.Count(); ++i)
                ASSERT_NEAR(a.Value(i), -6.0206, 0.01) << axis << " 1/" << bands << " point " << i;
            if (axis == kTfAxisSmoothing)
                for (int i = 1; i < a.Count(); ++i) {
                    ASSERT_NEAR(b.model.SmoothedPhase()[i], 0, 0.01) << i;
                    ASSERT_NEAR(b.model.SmoothedCoherence()[i], 1, 1e-3) << i;
                }
        }
}

TEST(CtfModel, CalibrationAndChannelRolesReachTheLevels) {
    // Input channel 1: the right channel is measured, the left is the reference, and the
    // ratio of full scales and external gains turns digits into volts.
    Bench b;
    // Channel 1 as input swaps the roles that Block assumes, so its gain now appears inverted.
    b.doc.Params.InputChannel = 1;
    b.doc.Params.InFullScaleR = 2; // the measured channel's digits are worth twice the volts
    ASSERT_TRUE(b.Block(0.25f));   // left = 0.25 right: right/left = 4 digits
    // Full scale 2 on the measured side over 1 on the reference gives 2. With the digit ratio of 4
    // that makes 8 V/V, about 18.06 dB.
    EXPECT_FLOAT_EQ(b.model.CalibrationRatio(), 2.0f);
    EXPECT_NEAR(b.model.Magnitude()[100], 20 * std::log10(8.0), 1e-3);
    // With a microphone the levels are in the pressure units.
    b.doc.Params.UseMic = 1;
    // Dividing by 0.01 V/Pa and by the 20 uPa reference adds 20*log10(1 / (0.01 * 0.00002)) =
    // 133.9794 dB.
    b.doc.Params.Sensitivity = 0.01f;
    ASSERT_TRUE(b.Block(0.25f, 2));
    EXPECT_NEAR(b.model.Magnitude()[100], 20 * std::log10(8.0) + 133.9794, 1e-3);
    EXPECT_EQ(b.model.Title(), "FR Magnitude (dB re 20 uPa/V)");
    // In these units only the sensitivity counts: 20*log10(1 / 0.01) = 40 dB. RefreshDisplay
    // recomputes the levels from the estimate already held, with no new block.
    b.model.SetUnits(2);
    EXPECT_TRUE(b.model.RefreshDisplay());
    EXPECT_NEAR(b.model.Magnitude()[100], 20 * std::log10(8.0) + 40, 1e-3);
}

TEST(CtfModel, TopIsFittedOnTheFirstCapturedBlockAndAfterAUnitsChange) {
    Bench b;
    b.record.MagnTop = 20;
    b.record.MagnRange = 100;
    CtfModel& m = b.model;
    ASSERT_TRUE(b.Block(0)); // the cleared records at creation count as the first block
    m.ComputeAxisScale();    // the view's creation asks for a fit
    ASSERT_TRUE(b.Block(100, 2)); // +40 dB: the first captured block
    m.ComputeAxisScale();
    EXPECT_FLOAT_EQ(m.Top(), 40);
    EXPECT_FLOAT_EQ(b.record.MagnTop, 40);
    // The gain of 1000 is the largest in the average, so no bin exceeds +60 dB. The top of 40 is
    // now too low for the curve and still stays, because nothing has asked for a fit.
    ASSERT_TRUE(b.Block(1000, 3)); // +60 dB later: no refit
    m.ComputeAxisScale();
    EXPECT_FLOAT_EQ(m.Top(), 40);
    m.SetUnits(1); // no microphone: same levels, but the change asks for a fit
    m.RefreshDisplay();
    m.ComputeAxisScale();
    EXPECT_FLOAT_EQ(m.Top(), 60);
}

// The two operations run in opposite senses: d = 1 raises the top but narrows the range. A step
// refused at a limit returns false and leaves both values alone. From 23 the top goes to 40, a
// multiple of the 10 dB step, not to 33.
TEST(CtfModel, ScaleFitAndStepEdges) {
    struct Case { const char* name; float top; float range; int op; int d; bool changes; float topAfter; float rangeAfter; };
    enum { Top, Range };
    for (Case c : {Case{"Ctrl+Up at 200 dB", 20, 200, Range, -1, false, 20, 200},
                   Case{"Ctrl+Down at 0.1 dB", 20, 0.1f, Range, 1, false, 20, 0.1f},
                   Case{"Ctrl+Up from 100 dB", 20, 100, Range, -1, true, 20, 120},
                   Case{"up at 200", 200, 50, Top, 1, false, 200, 50},
                   Case{"down at the floor", -150, 50, Top, -1, false, -150, 50},
                   Case{"up one step", 20, 100, Top, 1, true, 30, 100},
                   Case{"down one step", 20, 100, Top, -1, true, 10, 100},
                   Case{"up from between steps", 23, 100, Top, 1, true, 40, 100}}) {
        Bench b;
        b.record.MagnTop = c.top;
        b.record.MagnRange = c.range;
        // b.model was built before the record was changed, so a second model is made over the same
        // record and spectra to start from the values of this case.
        CtfModel m(&b.record, b.model.Spectra());
        const bool changed = c.op == Top ? m.StepGraphTop(c.d) : m.StepGraphRange(c.d);
        EXPECT_EQ(changed, c.changes) << c.name;
        EXPECT_FLOAT_EQ(m.Top(), c.topAfter) << c.name;
        EXPECT_FLOAT_EQ(m.Range(), c.rangeAfter) << c.name;
        EXPECT_FLOAT_EQ(b.record.MagnTop, c.topAfter) << c.name;
    }
    // The fitted top: kept within one step below the top, else the maximum rounded up.
    Bench b;
    b.record.MagnTop = 50;
    b.record.MagnRange = 100;
    CtfModel m(&b.record, b.model.Spectra());
    // No block is taken here, so the length, rate and calibration that TakeBlock would bring are
    // given directly.
    m.SetAcquisition(4096, 48000, 1, 0, 1);
    // h holds real and imaginary parts in turn, so index 2 * j is the real part of bin j. A value
    // of 10 there is +20 dB with zero phase.
    b.h.assign(b.h.size(), 0.0f);
    for (int j = 1; j < 2048; ++j) b.h[2 * j] = 10; // +20 dB
    m.ComputeDisplayCurves();
    // The maximum of 20 lies more than one step below the top of 50, so the fit takes the maximum
    // itself, already a multiple of 10.
    EXPECT_FLOAT_EQ(m.FittedTop(), 20);
    m.FitTop();
    EXPECT_FLOAT_EQ(m.FittedTop(), 20); // 20 lies at the top: kept
    // The bottom of the scale is the top less the range: 20 - 100 = -80.
    EXPECT_FLOAT_EQ(m.FirstGridLevel(), -80);
}

TEST(CtfModel, FrequencyStepsAreStoredOnTheLogarithmicAxisOnly) {
    Bench b;
    CtfModel& m = b.model;
    m.SetAxisType(kTfAxisLinear);
    b.record.LowFr = 20;
    b.record.HighFr = 20000;
    // Here -1 raises the limit, by a tenth of the span: (20000 - 20) / 10 = 1998 Hz. The view
    // moves while the record keeps its 20.
    ASSERT_TRUE(m.StepLowFrequency(-1));
    EXPECT_NEAR(m.LowFr(), 20 + 1998, 1e-2);
    EXPECT_FLOAT_EQ(b.record.LowFr, 20);
    ASSERT_TRUE(m.StepHighFrequency(-1));
    EXPECT_FLOAT_EQ(b.record.HighFr, 20000);
    m.SetAxisType(kTfAxisLog);
    ASSERT_TRUE(m.StepHighFrequency(1));
    EXPECT_FLOAT_EQ(b.record.HighFr, m.HighFr());
    // Limits: the high limit on the linear axis stops at 100 kHz.
    CtfGraphSetupValues v = m.GraphSetupValues();
    // The span is 98000 Hz, and a tenth of it added to 99000 would pass 100000, so the step is
    // refused.
    v.AxisType = kTfAxisLinear;
    v.Low = 1000;
    v.High = 99000;
    m.TakeGraphSetup(v);
    EXPECT_FALSE(m.StepHighFrequency(-1));
    // Low >= high in the setup keeps the pair but takes the rest.
    v.Low = 1000;
    v.High = 500;
    v.Units = 2;
    m.TakeGraphSetup(v);
    EXPECT_FLOAT_EQ(m.HighFr(), 99000);
    EXPECT_EQ(m.Units(), 2);
}

TEST(CtfModel, CursorKeysAccelerateAndStopAtTheEnds) {
    Bench b;
    b.model.SetAxisType(kTfAxisLinear);
    ASSERT_TRUE(b.Block(1));
    CtfModel& m = b.model;
    // The cursor goes on an exact multiple of the bin width, so the starting bin does not depend
    // on rounding.
    m.PlaceCursor(100 * m.Df(), 100 * m.Df(), 100 * m.Df());
    ASSERT_EQ(m.CursorBin(), 100);
    m.MoveCursor(1);
    m.MoveCursor(1);
    m.MoveCursor(1);
    EXPECT_EQ(m.CursorBin(), 106); // 1 + 2 + 3
    // Releasing the key puts the step back to 1. Without it the next move would continue the
    // growth and go further than one bin.
    m.KeyUp();
    m.MoveCursor(-1);
    EXPECT_EQ(m.CursorBin(), 105);
    m.KeyUp();
    m.PlaceCursor(1 * m.Df(), 1 * m.Df(), 1 * m.Df());
    m.MoveCursor(-1); // step 1 is not smaller than bin 1: no move, no growth
    EXPECT_EQ(m.CursorBin(), 1);
}

TEST(CtfModel, CaptionsAndReadouts) {
    Bench b;
    b.model.SetAxisType(kTfAxisLinear);
    b.tf.AveragingType = kTfAvgLinear;
    ASSERT_TRUE(b.Block(1));
    ASSERT_TRUE(b.Block(1, 2));
    CtfModel& m = b.model;
    // The caption gives the blocks averaged, 2, which is one less than the counter k.
    EXPECT_EQ(m.AveragingCaption(0), "Left/Right  Avg:2");
    EXPECT_EQ(m.AveragingCaption(1), "Right/Left  Avg:2");
    EXPECT_EQ(m.Title(), "FR Magnitude (dB V/V)");
    EXPECT_EQ(m.CopyHeaderText(), "Dual Ch: Fs=48000Hz, FFTsize=4096, Window=Uniform");
    // The bin width is 48000 / 4096 = 11.71875 Hz and 1000 / 11.71875 = 85.3, so the readout shows
    // bin 85 at 996.09 Hz, not the frequency asked for.
    m.PlaceCursor(1000, 1000, 1000); // bin 85 at 11.72 Hz
    EXPECT_EQ(m.ReadoutText(), "Crs:996.09 Hz, 0.00 dB, 0.0\xC2\xB0, Coh:1.00");
    // Chart mode 2 leaves the phase out of the readout and spells the cursor label in full.
    m.SetChartMode(2);
    EXPECT_EQ(m.ReadoutText(), "Cursor:996.09 Hz, 0.00 dB, Coh:1.00");
    b.tf.AveragingType = kTfAvgExp;
    ASSERT_TRUE(b.Block(1, 3));
    EXPECT_EQ(m.AveragingCaption(0), "Left/Right  Avg:Exp");
    // The comparison is exact, down to the single space before Avg in this text.
    EXPECT_EQ(m.AveragingCaption(1), "Right/Left Avg:Exp");
    b.tf.AveragingType = kTfAvgNone;
    ASSERT_TRUE(b.Block(1, 4));
    EXPECT_EQ(m.AveragingCaption(0), "Left/Right  Avg:0");
    m.SetAxisType(kTfAxisSmoothing);
    m.SetSmoothing(6);
    m.RefreshDisplay();
    EXPECT_EQ(m.Title(), "FR Magnitude (dB V/V - 1/6 oct)");
}

TEST(CtfModel, DifferenceOnlyForThisViewsOverlayAtItsLengthAndRate) {
    Bench b;
    CSpectrumOverlay overlay;
    b.model.SetOverlay(&overlay);
    b.model.SetAxisType(kTfAxisLinear);
    b.tf.AveragingType = kTfAvgNone; // each block on its own: 4 against 2
    b.tf.DisplayField2 = 1;
    // The gain of 2 becomes the overlay and the later block has 4, so the difference is 20*log10(4
    // / 2) = 6.0206 dB. Linear averaging would mix the two blocks and spoil the ratio.
    ASSERT_TRUE(b.Block(2));
    ASSERT_TRUE(b.model.SetAsOverlay(nullptr));
    EXPECT_EQ(overlay.Source, 2);
    EXPECT_FLOAT_EQ(overlay.FullScale, 1);
    ASSERT_TRUE(b.Block(4, 2));
    ASSERT_TRUE(b.model.DifferenceShown());
    EXPECT_NEAR(b.model.Difference(200), 6.0206, 1e-3);
    b.model.PlaceCursor(1000, 1000, 1000);
    EXPECT_NE(b.model.ReadoutText().find(", Diff: 6.02 dB"), std::string::npos);
    overlay.Source = 1; // made by the single-channel view
    EXPECT_FALSE(b.model.DifferenceShown());
    overlay.Source = 2;
    overlay.Fs = 44100;
    EXPECT_FALSE(b.model.DifferenceShown());
    // The rate is put back to 48000 so that only the switch can explain the missing difference.
    // The switch sits in the analyser settings and reaches the model with the next block.
    b.tf.DisplayField2 = 0;
    overlay.Fs = 48000;
    ASSERT_TRUE(b.Block(4, 3));
    EXPECT_FALSE(b.model.DifferenceShown());
}

TEST(CtfModel, FixedOverlaysOnTheOctaveAxesOnly) {
    Bench b;
    TargetFrMagArray targets;
    ASSERT_TRUE(b.Block(1));
    EXPECT_FALSE(b.model.AddFixedOverlay(0, targets));
    b.model.SetAxisType(kTfAxisSmoothing);
    // The points of the new axis have to be computed before they can be copied into a fixed
    // overlay.
    b.model.RefreshDisplay();
    // The first argument is an offset in dB: the response is flat at 0 dB, so the stored points
    // lie at 3.
    ASSERT_TRUE(b.model.AddFixedOverlay(3, targets));
    b.model.SetAxisType(kTfAxisBands);
    b.model.RefreshDisplay();
    ASSERT_TRUE(b.model.AddFixedOverlay(0, targets));
    ASSERT_EQ(targets.size(), 2u);
    // The type records the axis the overlay came from: 2 for smoothing, 3 for bands.
    EXPECT_EQ(targets[0]->Type, 2);
    EXPECT_EQ(targets[0]->Name, "SmoothedFR");
    EXPECT_NEAR(targets[0]->Mag[5], 3, 0.01);
    EXPECT_EQ(targets[1]->Type, 3);
    EXPECT_EQ(targets[1]->Name, "OctaveBand");
    EXPECT_EQ(targets[1]->BandsPerOctave, 3);
    EXPECT_EQ(targets[1]->Count, b.model.Bands().Count());
}
