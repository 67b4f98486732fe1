// tests/analyser/CorrModelTest.cpp — the single-channel view's numbers: the response of a
// known FIR to periodic noise, empty and silent bins, calibration and units, averaging and
// restarts, the conversion into an impulse response, captions, read-outs and legend.
#include "analyser/CorrEstimate.h"
#include "analyser/CorrModel.h"
#include "analyser/TfGraphModel.h"
#include "core/SampleBuffers.h"
#include "dsp/Fft.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {


// Feeds the model synthetic blocks whose answers are known and checks the curves, texts and
// headers it gives back. NoisePeriod makes the excitation, ThroughFir passes it through chosen
// taps, and Bench owns the model together with the arrays it works in. Excite must run before
// Block: it leaves the reference spectrum in x, and Block then transforms the captured samples,
// raises the document's flag and calls TakeBlock. After that a test reads the model's results or
// looks straight into h, which the model fills through the pointer it was given.
std::vector<float> ReadCorrFloats(const std::string& name) {
    std::ifstream in(std::string(KELVO_FIXTURE_DIR) + "/corr/" + name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> values(bytes.size() / sizeof(float));
    std::copy(bytes.data(), bytes.data() + values.size() * sizeof(float), reinterpret_cast<char*>(values.data()));
    return values;
}

// One period of periodic noise with a flat spectrum and random phases, as played.
std::vector<float> NoisePeriod(int n, unsigned seed) {
    // The generator is seeded from the argument, so a test gets the same period on every run and
    // its tight tolerances do not depend on chance.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(-kPi, kPi);
    std::vector<float> x(std::size_t(n), 0.0f);
    // Bin j lies at 2j (real) and 2j+1 (imaginary), and cos and sin of one angle give each bin
    // modulus 1. Slots 0 and 1 belong to no bin of this loop and stay zero.
    for (int j = 1; j < n / 2; ++j) {
        const double a = phase(random);
        x[std::size_t(2 * j)] = float(std::cos(a));
        x[std::size_t(2 * j + 1)] = float(std::sin(a));
    }
    RealIfft(x.data(), n);
    return x;
}

// The period through an FIR in steady state (circular convolution), `shift` samples late.
std::vector<float> ThroughFir(const std::vector<float>& x, const std::vector<double>& taps, int shift) {
    const int n = int(x.size());
    std::vector<float> y(x.size());
    // The index wraps around the period, which is what makes this the steady state. C++ keeps the
    // sign in %, hence the added 2n: with n = 8, i = 0, shift = 7 and t = 2, -9 % 8 is -1, plus 16
    // is 15, and 15 % 8 gives sample 7.
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (std::size_t t = 0; t < taps.size(); ++t)
            sum += taps[t] * x[std::size_t(((i - shift - int(t)) % n + 2 * n) % n)];
        y[std::size_t(i)] = float(sum);
    }
    return y;
}

// The view's model with its four work arrays and a document whose records the test fills.
struct Bench {
    // The work arrays take the greatest FFT length from the start, so a test can go from 4096 to
    // 8192 points without moving memory the model points to. Only left and right are sized to the
    // block.
    explicit Bench(int n = 4096, int fs = 48000)
        : x(kTfMaxFftLength), s(kTfMaxFftLength), h(kTfMaxFftLength), m(kTfMaxFftLength / 2 + 1), left(n), right(n),
          model(&record, x.data(), s.data(), h.data(), m.data()) {
        doc.LeftRecord = left.data();
        doc.RightRecord = right.data();
        doc.Params.SampleRate = fs;
        // Unit full scales and gains make the calibration factor 1 (0 dB), so a test that changes
        // none of them reads the taps' own gain.
        doc.Params.InFullScaleL = doc.Params.InFullScaleR = 1;
        doc.Params.OutFullScale = 1;
        doc.Params.PowerAmpGain = 1;
        doc.Params.ExtGainL = doc.Params.ExtGainR = 1;
        doc.Params.UseMic = 0;
        doc.Params.InputChannel = 0;
        doc.Params.GenType = 4;
        doc.Params.GenVariant = 0;
        tf.FftLength = n;
        // Without averaging each block replaces the one before, so a test can send several blocks
        // and judge the last alone.
        tf.AveragingType = kTfAvgNone;
        tf.InputChannel = 0;
    }
    // The excitation as the generator leaves it: the packed spectrum of the period.
    void Excite(const std::vector<float>& period) {
        // Copied into the existing array, not assigned: x must keep its full length and its
        // address, because the model was given x.data() at construction.
        std::copy(period.begin(), period.end(), x.begin());
        RealFft(x.data(), int(period.size()));
    }
    // A captured block on the chosen channel; the other channel keeps raw samples.
    bool Block(const std::vector<float>& samples) {
        const int n = int(samples.size());
        std::vector<float>& chosen = tf.InputChannel == 1 ? right : left;
        std::vector<float>& other = tf.InputChannel == 1 ? left : right;
        chosen.assign(samples.begin(), samples.end());
        // A constant that is never transformed: if the model read the wrong channel, the result
        // would not match the expected response.
        other.assign(std::size_t(n), 0.25f);
        RealFft(chosen.data(), n);
        // assign may have reallocated the vectors when the block grew, for instance from 4096 to
        // 8192 samples, so the document's pointers are taken afresh each time.
        doc.LeftRecord = left.data();
        doc.RightRecord = right.data();
        doc.NewBlockFlag = 1;
        return model.TakeBlock(doc, tf);
    }
    // The order of declaration matters: members are built in this order, and model comes last
    // because its constructor receives the addresses of the record and of the four arrays.
    FrViewSettings record;
    std::vector<float> x, s, h, m, left, right;
    RtaDocData doc;
    AnalyzerSettings tf;
    CorrModel model;
};

// remainder brings the difference into -pi .. pi, so phases on either side of the wrap count as
// close: 3.1 and -3.1 differ by 6.2, which becomes -0.083.
double WrappedDifference(double a, double b) { return std::remainder(a - b, 2 * kPi); }

}  // namespace

TEST(CorrModel, PeriodicNoiseThroughAnFirGivesItsResponseWithTheShiftAsLinearPhase) {
    // The fixture holds the length n, the number of taps, the taps themselves, then one pair of
    // expected values for each bin.
    const std::vector<float> ref = ReadCorrFloats("fir_response.bin");
    const int n = int(ref[0]);
    const int tapCount = int(ref[1]);
    const std::vector<double> taps(ref.begin() + 2, ref.begin() + 2 + tapCount);
    const float* expected = ref.data() + 2 + tapCount;  // (dB, radians) for bins 1 .. n/2-1
    // The last shift, n - 1 samples late, equals one sample early on a circular period, so it also
    // covers a phase that rises with frequency.
    for (int shift : {0, 1, 37, 300, 2048, n - 1}) {
        Bench b(n);
        b.model.SetAxisType(kTfAxisLinear);
        const std::vector<float> period = NoisePeriod(n, 7);
        b.Excite(period);
        ASSERT_TRUE(b.Block(ThroughFir(period, taps, shift))) << shift;
        double worstDb = 0, worstPhase = 0;
        for (int j = 1; j < n / 2; ++j) {
            // The pairs start at bin 1, hence j - 1: bin 1 is at offsets 0 and 1, bin 5 at 8 and
            // 9.
            const double db = expected[2 * (j - 1)], phase = expected[2 * (j - 1) + 1];
            worstDb = std::max(worstDb, std::fabs(b.model.Magnitude()[j] - db));
            // The phase is taken from the complex response in h, since the magnitude curve has
            // lost it.
            const double measured = std::atan2(double(b.h[std::size_t(2 * j + 1)]), double(b.h[std::size_t(2 * j)]));
            // A delay of `shift` samples turns bin j by -2 pi j shift / n. The product runs
            // through many turns at high bins, so only the wrapped difference can be compared.
            worstPhase = std::max(worstPhase, std::fabs(WrappedDifference(measured, phase - 2 * kPi * j * shift / n)));
        }
        EXPECT_LT(worstDb, 0.001) << "shift " << shift;
        EXPECT_LT(worstPhase, 1e-3) << "shift " << shift;
    }
}

TEST(CorrModel, EmptyExcitationBinsStayFiniteAndSilenceReadsTheFloor) {
    const int n = 4096;
    // Speech-like excitation: every third bin of the spectrum empty.
    Bench b(n);
    b.model.SetAxisType(kTfAxisLinear);
    b.doc.Params.InFullScaleL = 2;  // q = 2: the floor lies at 6.02 - 200 dB
    const std::vector<float> period = NoisePeriod(n, 3);
    b.Excite(period);
    // Cleared after the transform, while the captured block below still comes from the full
    // period. These bins therefore hold input energy with no excitation to divide by, the case
    // where a plain quotient would be infinite.
    for (int j = 3; j < n / 2; j += 3)
        b.x[std::size_t(2 * j)] = b.x[std::size_t(2 * j + 1)] = 0;
    ASSERT_TRUE(b.Block(ThroughFir(period, {0.5, 0.25}, 5)));
    // The floor is 200 dB below the calibration factor, here 6.02 - 200 = -193.98 dB. A floor that
    // ignored the input full scale would miss by 6 dB.
    const double floor = 20 * std::log10(2.0) - 200;
    for (int j = 1; j < n / 2; ++j) {
        ASSERT_TRUE(std::isfinite(b.h[std::size_t(2 * j)]) && std::isfinite(b.h[std::size_t(2 * j + 1)])) << j;
        ASSERT_TRUE(std::isfinite(b.model.Magnitude()[j])) << j;
        if (j % 3 == 0) {
            EXPECT_NEAR(b.model.Magnitude()[j], floor, 1e-3) << j;
        }
    }
    // A silent input reads the floor everywhere, on every axis.
    EXPECT_TRUE(b.Block(std::vector<float>(std::size_t(n), 0.0f)));
    // Lowest and highest level both on the floor mean that the whole curve is flat there, with no
    // need to look at single bins.
    EXPECT_NEAR(b.model.MinLevel(), floor, 1e-3);
    EXPECT_NEAR(b.model.MaxLevel(), floor, 1e-3);
    // On these axes a point can cover several bins. It must still read the floor, so the bins have
    // to be averaged: a sum of equal powers would read higher.
    for (int axis : {kTfAxisSmoothing, kTfAxisBands}) {
        b.model.SetAxisType(axis);
        b.model.ComputeDisplayCurves();
        EXPECT_NEAR(b.model.MaxLevel(), floor, 1e-2) << axis;
    }
}

TEST(CorrModel, CalibrationReadsTheVoltageRatioWhateverTheFullScales) {
    // A device of voltage gain G between the power amplifier's output and the external
    // input amplifier: the digital input is x * out FS * PA gain * G * ext gain / in FS.
    struct Case { int channel; float inFs, outFs, paGain, extGain, deviceGain; };
    // Last case of the second row: the digital gain is 1 * 4 * 0.5 * 2 / 2 = 2. Scaling back by in
    // FS / (out FS * PA gain * ext gain) = 2 / 8 gives 0.5, the device's own gain, or -6.02 dB.
    for (Case c : {Case{0, 1, 1, 1, 1, 1}, Case{0, 2, 0.5f, 1, 1, 1}, Case{1, 0.25f, 4, 1, 1, 1},
                   Case{1, 1.5f, 1, 1, 1, 1}, Case{0, 1, 1, 10, 0.1f, 1}, Case{1, 2, 1, 4, 2, 0.5f},
                   Case{0, 1, 0.7f, 1, 1, 3.16228f}}) {
        const int n = 4096;
        Bench b(n);
        // The channel is set in both places: Bench puts the spectrum in the record chosen by tf,
        // and the document's parameters carry the same choice.
        b.tf.InputChannel = c.channel;
        b.doc.Params.InputChannel = c.channel;
        (c.channel == 1 ? b.doc.Params.InFullScaleR : b.doc.Params.InFullScaleL) = c.inFs;
        (c.channel == 1 ? b.doc.Params.ExtGainR : b.doc.Params.ExtGainL) = c.extGain;
        // The other channel's values must not count.
        (c.channel == 1 ? b.doc.Params.InFullScaleL : b.doc.Params.InFullScaleR) = 9;
        (c.channel == 1 ? b.doc.Params.ExtGainL : b.doc.Params.ExtGainR) = 9;
        b.doc.Params.OutFullScale = c.outFs;
        b.doc.Params.PowerAmpGain = c.paGain;
        b.model.SetAxisType(kTfAxisLog);
        const std::vector<float> period = NoisePeriod(n, 11);
        b.Excite(period);
        const float digitalGain = c.outFs * c.paGain * c.deviceGain * c.extGain / c.inFs;
        ASSERT_TRUE(b.Block(ThroughFir(period, {digitalGain}, 0)));
        const double expected = 20 * std::log10(double(c.deviceGain));
        // A single tap has a flat response, so the minimum and the maximum must both equal the
        // device gain. A ripple or one stray bin would separate them.
        EXPECT_NEAR(b.model.MinLevel(), expected, 1e-3) << c.channel << " " << c.inFs << " " << c.outFs;
        EXPECT_NEAR(b.model.MaxLevel(), expected, 1e-3) << c.channel << " " << c.inFs << " " << c.outFs;
    }
}

TEST(CorrModel, MicrophoneUnitsShiftTheCurveByTheirReferences) {
    const int n = 4096;
    Bench b(n);
    b.doc.Params.UseMic = 1;
    b.doc.Params.Sensitivity = 0.0125f;
    const std::vector<float> period = NoisePeriod(n, 5);
    b.Excite(period);
    ASSERT_TRUE(b.Block(ThroughFir(period, {0.6, 0.2, -0.1}, 3)));
    // Units 0 read s in dB re 20 uPa: 20 log10(1 / (0.0125 * 2e-5)) above dB V/V.
    struct Case { int units; double offsetFromPaPerV; const char* text; };
    // The reference is measured again on each axis, because the maximum of a smoothed or banded
    // curve differs from that of single bins. Only the shift between units has to agree.
    for (int axis : {kTfAxisLinear, kTfAxisSmoothing, kTfAxisBands}) {
        b.model.SetAxisType(axis);
        b.model.SetUnits(kUnitsPaPerV);
        b.model.ComputeDisplayCurves();
        const double reference = b.model.MaxLevel();
        // The base unit must come first, since the curves were just computed in it. The expected
        // shifts are 0, +9.04 dB for 2.83 V, and -93.98 dB for going from 20 uPa to 1 Pa (a ratio
        // of 50000).
        for (Case c : {Case{kUnitsPaPerV, 0, "dB re 20 uPa/V"}, Case{kUnitsPaPer283V, 20 * std::log10(2.83), "dB re 20 uPa/2.83V"},
                       Case{kUnitsOnePaPerV, -20 * std::log10(1 / 0.00002), "dB re 1 Pa/V"}}) {
            b.model.SetUnits(c.units);
            // RefreshDisplay returns true when the curves had to be brought up to date, so it is
            // false for the first case, whose units are already on display.
            EXPECT_EQ(b.model.RefreshDisplay(), c.units != kUnitsPaPerV) << axis << " " << c.units;
            EXPECT_NEAR(b.model.MaxLevel() - reference, c.offsetFromPaPerV, 1e-3) << axis << " " << c.units;
            EXPECT_EQ(b.model.UnitsText(), c.text);
        }
    }
    EXPECT_NEAR(20 * std::log10(2.83), 9.04, 0.005);
    // Without the microphone the level is a voltage ratio whatever the units.
    b.doc.Params.UseMic = 0;
    // The microphone switch sits in the document, so another block is taken to bring it to the
    // model. The units are still those of the last case above, yet the text must ignore them.
    b.Block(ThroughFir(period, {0.6, 0.2, -0.1}, 3));
    EXPECT_EQ(b.model.UnitsText(), "dB V/V");
}

TEST(CorrModel, AveragingCounterRestartsAndCaption) {
    // Blocks of gains g1, g2, g3 after one another; then the response read and k.
    enum Event { Nothing, Restart, NewLength, NewRate, NewType };
    struct Case { int type; Event beforeLast; double expectedGain; int k; const char* left; const char* right; };
    const double g[] = {1.0, 3.0, 5.0};
    // Linear averaging gives (1 + 3 + 5) / 3 = 3, a mean of amplitudes, where powers would give
    // 3.42. The exponential one takes the first block whole, then 0.9 old + 0.1 new: 1, 1.2, 1.58.
    // The counter is one more than the blocks averaged, except for the exponential type, where it
    // reads 10. After a restart only the gain 5 is left, with counter 2.
    for (Case c : {Case{kTfAvgNone, Nothing, 5.0, 1, "Left  Avg:0", "Right  Avg:0"},
                   Case{kTfAvgLinear, Nothing, 3.0, 4, "Left  Avg:3", "Right  Avg:3"},
                   Case{kTfAvgExp, Nothing, 0.9 * (0.9 * 1 + 0.1 * 3) + 0.5, 10, "Left  Avg:Exp", "Right Avg:Exp"},
                   Case{kTfAvgLinear, Restart, 5.0, 2, "Left  Avg:1", "Right  Avg:1"},
                   Case{kTfAvgLinear, NewLength, 5.0, 2, "Left  Avg:1", "Right  Avg:1"},
                   Case{kTfAvgLinear, NewRate, 5.0, 2, "Left  Avg:1", "Right  Avg:1"},
                   Case{kTfAvgExp, NewType, 5.0, 2, "Left  Avg:1", "Right  Avg:1"}}) {
        Bench b(4096);
        b.tf.AveragingType = c.type;
        std::vector<float> period = NoisePeriod(4096, 9);
        b.Excite(period);
        for (int i = 0; i < 3; ++i) {
            // The event falls between the second and third block, so two averaged blocks are there
            // to be forgotten. If they were kept, the level would not read gain 5.
            if (i == 2) {
                switch (c.beforeLast) {
                case Restart: b.model.RestartAveraging(); break;
                case NewLength:
                    // A new length needs a new excitation as well: block and reference spectrum
                    // must have the same number of bins before TakeBlock compares them.
                    b.tf.FftLength = 8192;
                    period = NoisePeriod(8192, 9);
                    b.Excite(period);
                    break;
                // The samples stay the same and only the rate differs, so the restart has to come
                // from the change of rate itself.
                case NewRate: b.doc.Params.SampleRate = 44100; break;
                case NewType: b.tf.AveragingType = kTfAvgLinear; break;
                case Nothing: break;
                }
            }
            ASSERT_TRUE(b.Block(ThroughFir(period, {g[i]}, 0)));
        }
        EXPECT_EQ(b.model.AverageCounter(), c.k) << c.type << " " << c.beforeLast;
        EXPECT_NEAR(b.model.MaxLevel(), 20 * std::log10(c.expectedGain), 1e-3) << c.type << " " << c.beforeLast;
        EXPECT_EQ(b.model.AveragingCaption(0), c.left);
        EXPECT_EQ(b.model.AveragingCaption(1), c.right);
    }
}

TEST(CorrModel, ABlockIsTakenOnlyWhenTheDocumentHasOne) {
    Bench b(4096);
    const std::vector<float> period = NoisePeriod(4096, 2);
    b.Excite(period);
    ASSERT_TRUE(b.Block(period));
    // TakeBlock clears the flag, which is how the same block is kept from being averaged twice.
    EXPECT_EQ(b.doc.NewBlockFlag, 0);
    EXPECT_FALSE(b.model.TakeBlock(b.doc, b.tf));  // no new block: nothing changes
    EXPECT_EQ(b.model.BlockCount(), 1);
    // The flag is raised again so that the refusal below can only come from the absent record. The
    // block count stays at 1 in both refusals.
    b.doc.NewBlockFlag = 1;
    b.doc.LeftRecord = nullptr;  // the chosen channel's record is missing
    EXPECT_FALSE(b.model.TakeBlock(b.doc, b.tf));
    EXPECT_EQ(b.model.BlockCount(), 1);
}

TEST(CorrModel, ConversionPutsTheOnsetOnSample300WhateverTheDelay) {
    const int n = 8192;
    // The delays lie before, on and after sample 300, then far beyond it. With n - 40 the
    // reflection lands on sample n, which wraps to 0, so direct sound and reflection sit at
    // opposite ends of the period.
    for (int delay : {0, 120, 299, 300, 301, 1000, 5000, n - 40}) {
        Bench b(n);
        b.tf.AveragingType = kTfAvgLinear;
        b.doc.Params.InFullScaleL = 2;  // q' = 2: the impulse of a unit-gain loop-back reads 2
        b.doc.Params.GenType = 4;
        const std::vector<float> period = NoisePeriod(n, 13);
        b.Excite(period);
        // A small reflection 40 samples after the direct sound keeps the onset the direct one.
        const std::vector<double> taps = [] {
            std::vector<double> t(41, 0.0);
            t[0] = 0.5;
            t[40] = 0.2;
            return t;
        }();
        // Three equal blocks leave the mean unchanged but bring the averaging counter to 4, the
        // number the header must show.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(b.Block(ThroughFir(period, taps, delay)));
        std::vector<float> samples(kPirMaxSamples, 0.0f);
        RtaDocData out;
        // The header starts with a rate of 44100, so the 48000 checked below can only come from
        // the conversion.
        out.ResetRecord(NewDocumentHeader(44100, false, 5));
        ConvertSpectrumToImpulseResponse(b.h.data(), b.model.Acquisition().N, b.model.Conversion(b.doc.Params), out);
        // The response is turned around the circle until its peak is on 300: a delay of 0 moves it
        // 300 samples later, a delay of 5000 moves it 4700 earlier. The reflection keeps its
        // distance and stays on 340.
        EXPECT_EQ(FindPeakIndex(out.Samples, n), 300) << delay;
        EXPECT_NEAR(out.Samples[300], 2 * 0.5, 1e-3) << delay;
        EXPECT_NEAR(out.Samples[340], 2 * 0.2, 1e-3) << delay;
        const PirHeader& h = out.Header;
        EXPECT_EQ(h.RecordKind, kRecordImpulseResponse);
        EXPECT_EQ(h.SampleRate, 48000);
        EXPECT_FLOAT_EQ(h.SampleRateKHz, 48.0f);
        EXPECT_EQ(h.NumSamples, n);
        EXPECT_EQ(h.NumAverages, 4);  // three blocks averaged, plus one
        EXPECT_EQ(h.ExcitationType, 4);
        EXPECT_EQ(h.ExcitationVariant, 0);
        EXPECT_EQ(h.MeasuredFlag, 0);
        EXPECT_EQ(h.DualChFilter, 0);
    }
}

TEST(CorrModel, ConversionHeaderCarriesMicrophoneAndSpeechKind) {
    struct Case { int genType; int variant; int useMic; float sensitivity; int expectedVariant; float expectedSens; };
    // The variant passes through for generator type 5 but becomes 0 for type 3. Without the
    // microphone the sensitivity becomes 1, whatever the document holds.
    for (Case c : {Case{5, 3, 1, 0.02f, 3, 0.02f}, Case{3, 3, 0, 0.02f, 0, 1.0f}}) {
        Bench b(4096);
        b.doc.Params.GenType = c.genType;
        b.doc.Params.GenVariant = c.variant;
        b.doc.Params.UseMic = c.useMic;
        b.doc.Params.Sensitivity = c.sensitivity;
        const std::vector<float> period = NoisePeriod(4096, 1);
        b.Excite(period);
        ASSERT_TRUE(b.Block(period));
        const ImpulseConversion conv = b.model.Conversion(b.doc.Params);
        EXPECT_EQ(conv.GenType, c.genType);
        EXPECT_EQ(conv.GenVariant, c.expectedVariant);
        EXPECT_EQ(conv.MicInUse, c.useMic);
        EXPECT_FLOAT_EQ(conv.Sensitivity, c.expectedSens);
        EXPECT_EQ(conv.RecordKind, kRecordImpulseResponse);
    }
}

TEST(CorrModel, ReadoutOnEveryAxisAndTheDifferenceOnlyAgainstAComparableOverlay) {
    const int n = 4096;
    Bench b(n);
    CSpectrumOverlay overlay;
    b.model.SetOverlay(&overlay);
    const std::vector<float> period = NoisePeriod(n, 4);
    b.Excite(period);
    ASSERT_TRUE(b.Block(ThroughFir(period, {0.5}, 0)));
    // regex_match must cover the whole text, so this pattern also fails when a difference is
    // appended where none belongs.
    const std::regex plain(R"(Cursor: -?\d+\.\d\d Hz, -?\d+\.\d\d dB)");
    const std::regex withDiff(R"(Cursor: -?\d+\.\d\d Hz, -?\d+\.\d\d dB      Diff: -?\d+\.\d\d dB)");
    for (int axis = 0; axis < 4; ++axis) {
        b.model.SetAxisType(axis);
        b.model.ComputeDisplayCurves();
        // The cursor is clamped after the curves are computed, because a position valid on one
        // axis may lie outside the points of the next.
        b.model.ClampCursor();
        EXPECT_TRUE(std::regex_match(b.model.ReadoutText(), plain)) << axis << " " << b.model.ReadoutText();
    }
    // Overlay set from gain 0.5, live gain 1: the difference reads +6.02 dB.
    b.model.SetAxisType(kTfAxisLog);
    ASSERT_TRUE(b.model.SetAsOverlay(nullptr));
    EXPECT_EQ(overlay.Source, 1);
    ASSERT_TRUE(b.Block(ThroughFir(period, {1.0}, 0)));
    struct Case { int source; int n; float fs; bool flag; bool shown; };
    // Sources 1 and 0 can be compared with the live curve, source 2 cannot. The later rows spoil
    // one condition at a time: the length, the rate, then the user's own switch.
    for (Case c : {Case{1, n, 48000, true, true}, Case{0, n, 48000, true, true}, Case{2, n, 48000, true, false},
                   Case{1, 8192, 48000, true, false}, Case{1, n, 44100, true, false}, Case{1, n, 48000, false, false}}) {
        overlay.Source = c.source;
        overlay.N = c.n;
        overlay.Fs = c.fs;
        b.model.SetShowDifference(c.flag);
        EXPECT_EQ(b.model.DifferenceShown(), c.shown) << c.source << " " << c.n << " " << c.fs << " " << c.flag;
        for (int axis = 0; axis < 4; ++axis) {
            b.model.SetAxisType(axis);
            overlay.N = n;  // the curve is prepared from the overlay's own bins
            b.model.ComputeDisplayCurves();
            // The case's length goes back in before the text is made, since the read-out decides
            // from it whether the overlay is comparable.
            overlay.N = c.n;
            b.model.ClampCursor();
            const std::string text = b.model.ReadoutText();
            EXPECT_TRUE(std::regex_match(text, c.shown ? withDiff : plain)) << axis << " " << text;
            if (c.shown) {
                // Both curves are flat, so 20 log10(1 / 0.5) = 6.02 dB holds at whatever point the
                // cursor stands, on each of the four axes.
                EXPECT_NE(text.find("Diff: 6.02 dB"), std::string::npos) << axis << " " << text;
            }
        }
    }
    overlay.Free();
}

TEST(CorrModel, CopyHeaderNamesTheWindowThisModeDoesNotApply) {
    Bench b(16384, 44100);
    b.tf.WindowType = 1;
    const std::vector<float> period = NoisePeriod(16384, 4);
    b.Excite(period);
    ASSERT_TRUE(b.Block(period));
    EXPECT_EQ(b.model.CopyHeaderText(), "Single Ch: Fs=44100Hz, FFTsize=16384, Window=Hanning");
}

TEST(CorrGraph, LegendListsFixedOverlaysOfTheAxisTheyWereMadeOn) {
    // Kind 3 made on the band axis, kind 2 on the smoothing axis, and a plain target.
    const int n = 4096;
    Bench b(n);
    const std::vector<float> period = NoisePeriod(n, 8);
    b.Excite(period);
    ASSERT_TRUE(b.Block(ThroughFir(period, {0.5, 0.1}, 0)));
    TargetFrMagArray targets;
    b.model.SetAxisType(kTfAxisBands);
    b.model.ComputeDisplayCurves();
    // The curves are computed for the new axis before each call, and the kind of overlay follows
    // from that axis. The order of the calls fixes the order in targets: kind 3 first, then kind
    // 2.
    ASSERT_TRUE(b.model.AddFixedOverlay(0, targets));
    b.model.SetAxisType(kTfAxisSmoothing);
    b.model.ComputeDisplayCurves();
    ASSERT_TRUE(b.model.AddFixedOverlay(-3, targets));
    b.model.SetAxisType(kTfAxisLinear);
    b.model.ComputeDisplayCurves();
    EXPECT_FALSE(b.model.AddFixedOverlay(0, targets));  // only on the octave axes
    std::vector<float> f = {100, 1000}, mag = {0, -3};
    auto plain = std::make_unique<CTargetFrMag>();
    plain->Type = 0;
    plain->Name = "Target";
    plain->Count = 2;
    plain->Freq = f;
    plain->Mag = mag;
    targets.push_back(std::move(plain));
    // Three entries, not four: the refused call on the linear axis must not have left anything in
    // the list.
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0]->Type, 3);
    EXPECT_EQ(targets[0]->Name, "OctaveBand");
    EXPECT_EQ(targets[1]->Type, 2);
    EXPECT_EQ(targets[1]->Name, "SmoothedFR");

    TfGraphModel graph(&b.model, &targets);
    graph.ComputeMargins({0, 0, 800, 500}, 56, 14);
    const GraphColors colors{};
    struct Case { int axis; std::vector<std::string> labels; int drawnTargets; };
    // Of the two fixed overlays just one is shown on any axis, and it is numbered among those
    // shown, hence Fov1 throughout. With the plain target that makes two strokes besides the live
    // curve.
    for (const Case& c : {Case{kTfAxisLinear, {"Magn", "Fov1", "Tgt1"}, 2}, Case{kTfAxisLog, {"Magn", "Fov1", "Tgt1"}, 2},
                          Case{kTfAxisSmoothing, {"Magn", "Fov1", "Tgt1"}, 2},
                          Case{kTfAxisBands, {"Magn", "Fov1", "Tgt1"}, 2}}) {
        b.model.SetAxisType(c.axis);
        b.model.ComputeDisplayCurves();
        std::vector<std::string> labels;
        for (const LegendEntry& e : graph.Legend(colors))
            labels.push_back(e.text);
        EXPECT_EQ(labels, c.labels) << c.axis;
        // The band axis draws the kind-3 curve (and the plain one); the others the kind-2 one.
        EXPECT_EQ(int(graph.Strokes().size()) - 1, c.drawnTargets) << c.axis;
    }
    // The fixed overlay the legend lists takes the third overlay pen.
    b.model.SetAxisType(kTfAxisBands);
    // Called for its side effect: building the legend also gives the listed targets their pens.
    // Index 2 counts from zero.
    graph.Legend(colors);
    EXPECT_EQ(targets[0]->PenIndex, 2);
    // Without overlay and targets there is no legend.
    targets.clear();
    EXPECT_TRUE(graph.Legend(colors).empty());
}
