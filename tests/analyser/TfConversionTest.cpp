// tests/analyser/TfConversionTest.cpp — a dual-channel transfer function becomes an impulse
// response: identical channels, a delay, no capture, a rate changed after the run, header.
#include "analyser/CtfModel.h"
#include "analyser/TfConversion.h"
#include "core/SampleBuffers.h"
#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Fixture that drives a CtfModel with synthetic two-channel spectra and turns its estimate into an
// impulse response in `doc`. `doc` and `model` keep raw pointers into the vectors, so these must
// not reallocate and the object should not be copied. The vectors are declared before `model`
// because members are built in declaration order and its constructor takes their data pointers.
struct Measurement {
    explicit Measurement(int n) : left(n), right(n), gab(kTfMaxFftLength), gaa(kTfMaxFftLength / 2), gbb(kTfMaxFftLength / 2),
        h(kTfMaxFftLength), model(nullptr, {gab.data(), gaa.data(), gbb.data(), h.data(), nullptr}) {
        doc.LeftRecord = left.data();
        doc.RightRecord = right.data();
        doc.Params.SampleRate = 48000;
        doc.Params.InFullScaleL = doc.Params.InFullScaleR = 1;
        doc.Params.ExtGainL = doc.Params.ExtGainR = 1;
        doc.Params.UseMic = 0;
        doc.Params.InputChannel = 0;
        doc.Params.GenType = 4;
        doc.Params.GenVariant = 0;
        tf.FftLength = n;
        tf.AveragingType = kTfAvgLinear;
    }
    // Periodic noise on the reference (right); the measured channel (left) is it `delay`
    // samples late, times `gain`.
    void Blocks(int count, int delay, float gain) {
        const int n = tf.FftLength;
        // The fixed seed gives the same noise on every run, so the tolerances in the tests meet
        // repeatable data.
        std::mt19937 random(5);
        std::normal_distribution<float> noise;
        std::vector<float> period(static_cast<std::size_t>(n));
        for (float& v : period) v = noise(random);
        for (int b = 0; b < count; ++b) {
            // Both records are refilled on each pass because RealFft works in place and has
            // replaced the samples with their spectrum.
            for (int i = 0; i < n; ++i) {
                right[std::size_t(i)] = period[std::size_t(i)];
                // The index wraps in both directions: with n = 4096, delay 7 reads period[4089] at
                // i = 0, and delay -3 reads period[2] at i = 4095. A circular shift keeps the
                // delay exact within one block, with no edge effects.
                left[std::size_t(i)] = gain * period[std::size_t(((i - delay) % n + n) % n)];
            }
            RealFft(left.data(), n);
            RealFft(right.data(), n);
            doc.NewBlockFlag = 1;
            ASSERT_TRUE(model.TakeBlock(doc, tf));
        }
    }
    void Convert() {
        // The record starts at 44100 Hz, unlike the 48000 Hz of the run, so a header showing 48000
        // must have got it from the conversion.
        doc.ResetRecord(NewDocumentHeader(44100, false, 5));
        // The settings come from what the model stored with its estimate, not from doc.Params,
        // which may have changed since.
        const TfAcquisition& a = model.Acquisition();
        ConvertSpectrumToImpulseResponse(model.Spectra().H, a.N,
                                         DualChannelConversion(a.Cal, a.N, int(a.Fs), a.MicInUse, a.Sensitivity,
                                                               model.AverageCounter(), a.GenType, a.GenVariant),
                                         doc);
    }
    RtaDocData doc;
    AnalyzerSettings tf;
    std::vector<float> left, right, gab, gaa, gbb, h;
    CtfModel model;
};

}  // namespace

TEST(TfConversion, ImpulseLandsAtSample300PlusTheDelay) {
    struct Case { int delay; float gain; };
    for (Case c : {Case{0, 1}, Case{7, 1}, Case{0, 0.5f}, Case{-3, 1}}) {
        Measurement r(4096);
        r.Blocks(3, c.delay, c.gain);
        r.Convert();
        const int peak = FindPeakIndex(r.doc.Samples, 4096);
        // Time zero sits at sample 300, which leaves room for negative delays: -3 peaks at 297, 7
        // at 307.
        EXPECT_EQ(peak, 300 + c.delay) << c.delay;
        EXPECT_NEAR(r.doc.Samples[peak], c.gain, 1e-3) << c.delay;
        double rest = 0;
        for (int i = 0; i < 4096; ++i)
            if (i != peak) rest = std::max(rest, double(std::fabs(r.doc.Samples[i])));
        EXPECT_LT(rest, 1e-3) << c.delay;
    }
}

TEST(TfConversion, HeaderDescribesTheEstimateNotLaterChoices) {
    Measurement r(8192);
    r.Blocks(4, 0, 1);
    // A rate chosen in the bar after the run reaches the document's acquisition at once.
    r.doc.Params.SampleRate = 96000;
    r.model.TakeBlock(r.doc, r.tf); // an update without a block
    r.Convert();
    const PirHeader& h = r.doc.Header;
    EXPECT_EQ(h.SampleRate, 48000);
    EXPECT_FLOAT_EQ(h.SampleRateKHz, 48.0f);
    EXPECT_EQ(h.NumSamples, 8192);
    EXPECT_EQ(h.RecordKind, kRecordDualChannelResponse);
    // The expected count is one above the number of blocks taken.
    EXPECT_EQ(h.NumAverages, 5); // four blocks averaged
    EXPECT_EQ(h.ExcitationType, 4);
    EXPECT_EQ(h.InputDevice, 0);
    EXPECT_FLOAT_EQ(h.Sensitivity, 1.0f);
    EXPECT_EQ(h.MarkerPos, -1);
    EXPECT_EQ(h.CursorPos, 0);
}

TEST(TfConversion, WithoutCaptureTheResponseIsSilent) {
    Measurement r(4096);
    // Assigning the same length reuses the storage, so the pointers held by `doc` stay valid.
    r.left.assign(4096, 0.0f); // the cleared records of the view's creation
    r.right.assign(4096, 0.0f);
    r.doc.NewBlockFlag = 1;
    ASSERT_TRUE(r.model.TakeBlock(r.doc, r.tf));
    r.Convert();
    // Exact equality also catches NaN, which a zero-by-zero division in the estimate would
    // produce.
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(r.doc.Samples[i], 0.0f) << i;
}
