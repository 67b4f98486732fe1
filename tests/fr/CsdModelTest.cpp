// Cumulative spectral decay: grid sizes, the decay and STF windows, blocks past the stretch,
// the normalisation, a steady sine's STF slices against the analytic Hann spectrum and against
// scipy's stft, and a logarithmic grid of very few points that stays inside its arrays.
#include "fr/CsdModel.h"
#include "LinearMicCurve.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {


CsdParams Params(const std::vector<float>& record) {
    CsdParams p;
    p.samples = record.data();
    p.sampleCount = static_cast<int>(record.size());
    return p;
}

float TableMaximum(const CsdModel& model) {
    float peak = -1e9f;
    for (int s = 0; s < model.SliceCount(); ++s)
        for (int k = 0; k < model.BinCount(); ++k)
            peak = std::max(peak, model.Row(s)[k]);
    return peak;
}

}  // namespace

TEST(Csd, GridSizeAndTopFrequency) {
    struct Case { int fft; float fs, maxFrequency; int nbins; };
    const Case cases[] = {
        {256, 48000, 20000, 107},   // 20000 / 187.5 + 0.5 = 107.2
        {256, 48000, 30000, 123},   // cut to N/2 - 5
        {2048, 44100, 1000, 46},
        {128, 48000, 1000, 3},
    };
    const std::vector<float> record(4096, 0.0f);
    for (const Case& c : cases) {
        CsdParams p = Params(record);
        p.fftLength = c.fft;
        p.sampleRate = c.fs;
        p.maxFrequency = c.maxFrequency;
        CsdModel model(p);
        EXPECT_EQ(model.BinCount(), c.nbins) << c.fft << "/" << c.maxFrequency;
        EXPECT_FLOAT_EQ(model.TopFrequency(), c.nbins * c.fs / c.fft);
    }
    CsdParams p = Params(record);
    EXPECT_FLOAT_EQ(CsdModel(p).TimeSpanMs(), 59 * 2 / 48.0f);
}

TEST(Csd, DecayWindowEdges) {
    struct Case { float riseMs; int fft; int edge; };
    const std::vector<float> record(4096, 1.0f);
    for (Case c : {Case{0.2f, 256, 20}, Case{3.0f, 2048, 289}, Case{3.0f, 256, 128}}) {
        CsdParams p = Params(record);
        p.riseTimeMs = c.riseMs;
        p.fftLength = c.fft;
        p.maxSlices = 3;
        CsdModel model(p);
        model.Compute();
        EXPECT_EQ(model.EdgeLength(), c.edge) << c.riseMs << "/" << c.fft;
        const std::vector<float>& w = model.Window();
        EXPECT_NEAR(w[0], (0.5 - 0.62 + 0.122 - 0.001525) / 1.243526, 1e-6);
        for (int i = 0; i < c.fft / 2; ++i)
            ASSERT_EQ(w[c.fft / 2 + i], w[c.fft / 2 - 1 - i]) << i;
        if (c.edge < c.fft / 2)
            EXPECT_EQ(w[c.edge], 1.0f);
        else
            EXPECT_LT(w[c.fft / 2 - 1], 1.0f) << "a full bell without a flat part";
        // Half way up the edge (e = pi/2): (0.5 - 0.122) / 1.243526.
        EXPECT_NEAR(w[c.edge / 2], (0.5 - 0.122) / 1.243526, 0.01) << "half way up";
    }
}

TEST(Csd, StfUsesAPeriodicHannWhateverTheRiseTime) {
    const std::vector<float> record(4096, 1.0f);
    for (float rise : {0.02f, 3.0f}) {
        CsdParams p = Params(record);
        p.analysisKind = kCsdStf;
        p.riseTimeMs = rise;
        p.maxSlices = 3;
        CsdModel model(p);
        model.Compute();
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR(model.Window()[i], 0.5 - 0.5 * std::cos(2 * kPi * i / 256), 1e-6) << rise << " " << i;
    }
}

// A steady sine on a bin: every full STF block reads the same spectrum, whose peak is 0 dB
// after normalisation and whose neighbours lie 6.02 dB lower (the Hann window's side bins).
TEST(Csd, SteadySineStfSlicesAndBlocksPastTheStretch) {
    const int n = 256, bin = 20;
    std::vector<float> record(600);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<float>(std::sin(2 * kPi * bin * static_cast<double>(i) / n));
    CsdParams p = Params(record);
    p.analysisKind = kCsdStf;
    p.logFrAxis = false;
    p.shift = 8;
    p.maxSlices = 100;  // the last blocks start past the 600 samples
    CsdModel model(p);
    model.Compute();
    EXPECT_EQ(TableMaximum(model), 0.0f);
    for (int s = 0; s * 8 + n <= 600; ++s) {
        EXPECT_NEAR(model.Row(s)[bin - 1], 0.0, 1e-3) << s;
        EXPECT_NEAR(model.Row(s)[bin - 2], -20 * std::log10(2.0), 1e-2) << s;
        EXPECT_NEAR(model.Row(s)[bin], -20 * std::log10(2.0), 1e-2) << s;
    }
    // Slice 80 starts at 640, past the stretch: fMin = fs / 2 and every point is silent.
    for (int k = 0; k < model.BinCount(); ++k)
        ASSERT_EQ(model.Row(80)[k], model.Row(80)[0]) << k;
    EXPECT_LT(model.Row(80)[0], -250.0f);
}

TEST(Csd, SmoothingLeavesALinearGridAlone) {
    std::vector<float> record(2048);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<float>(std::exp(-0.01 * static_cast<double>(i)) * std::sin(0.37 * static_cast<double>(i)));
    CsdParams p = Params(record);
    p.logFrAxis = false;
    CsdModel plain(p);
    plain.Compute();
    p.smooth = true;
    CsdModel smoothed(p);
    smoothed.Compute();
    for (int s = 0; s < p.maxSlices; ++s)
        for (int k = 0; k < plain.BinCount(); ++k)
            ASSERT_EQ(plain.Row(s)[k], smoothed.Row(s)[k]) << s << "/" << k;
}

// Few points: FFT 128 at 48 kHz to 1000 Hz gives three points, all closer than two bins
// (and 192 kHz a single point); the mapping stays on the grid and the bins that exist.
TEST(Csd, FewPointLogGridStaysInside) {
    struct Case { float fs; int points; };
    std::vector<float> record(1024);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    for (Case c : {Case{48000, 3}, Case{192000, 1}}) {
        CsdParams p = Params(record);
        p.fftLength = 128;
        p.sampleRate = c.fs;
        p.maxFrequency = 1000;
        p.smooth = true;
        CsdModel model(p);
        ASSERT_EQ(model.BinCount(), c.points) << c.fs;
        model.Compute();
        EXPECT_EQ(model.Frequencies()[static_cast<std::size_t>(c.points)], 0.0f) << "the spare slot stays untouched";
        for (int k = 0; k < c.points; ++k)
            EXPECT_TRUE(std::isfinite(model.Row(0)[k])) << c.fs << " " << k;
        EXPECT_EQ(TableMaximum(model), 0.0f);
    }
}

// The microphone curve comes off each point inside it before the table is normalised, and
// only when both the analysis asks for it and the curve is in use for responses: against the
// uncompensated table every point moves by the curve's value there, up to one offset that a
// point above the curve shows.
TEST(Csd, MicrophoneCurveComesOffEachPoint) {
    std::vector<float> record(4096, 0.0f);
    // A ringing tone at 3 kHz over an impulse: levels everywhere, the peak inside the curve.
    record[0] = 1;
    for (int i = 0; i < 2000; ++i)
        record[i] += 0.5f * std::exp(-i / 300.0f) * std::sin(static_cast<float>(kTwoPi) * 3000.0f * i / 48000.0f);
    struct Case { bool useFrComp; int useMicComp; bool compensated; };
    for (bool log : {true, false})
        for (Case c : {Case{true, 1, true}, Case{true, 0, false}, Case{false, 1, false}}) {
            CsdParams p = Params(record);
            p.logFrAxis = log;
            CsdModel plain(p);
            plain.Compute();
            const LinearMicCurve mic(500, 10000, 0.001f, c.useMicComp);  // 0 .. 9.5 dB, none above 10 kHz
            p.useFrComp = c.useFrComp;
            CsdModel model(p);
            model.Compute();
            const int above = model.BinCount() - 1;
            ASSERT_GT(model.Frequencies()[above], 10000.0f);
            for (int s = 0; s < model.SliceCount(); ++s) {
                const float offset = plain.Row(s)[above] - model.Row(s)[above];
                for (int k = 0; k < model.BinCount(); ++k) {
                    const float f = model.Frequencies()[k];
                    const float expected = c.compensated ? mic.ValueAt(f) : 0.0f;
                    ASSERT_NEAR(plain.Row(s)[k] - model.Row(s)[k] - offset, expected, 2e-3)
                        << (log ? "log" : "linear") << " grid, use " << c.useFrComp << "/" << c.useMicComp << " at " << f
                        << " Hz, slice " << s;
                }
            }
        }
}

// Both analyses on both grids against numpy (fixtures/make_csd_reference.py), 0.01 dB down
// to 50 dB below the peak (single-precision transforms); on the logarithmic grid the band
// means only, up to one offset.
TEST(Csd, TablesMatchTheReference) {
    std::ifstream in(KELVO_FIXTURE_DIR "/csd_reference.txt");
    std::string word;
    int fs = 0, count = 0;
    in >> word >> fs >> count;
    std::vector<float> record(static_cast<std::size_t>(count));
    for (float& v : record)
        in >> v;
    int cases = 0;
    while (in >> word && word == "case") {
        ++cases;
        CsdParams p = Params(record);
        int log = 0, nbins = 0;
        in >> p.analysisKind >> log >> p.fftLength >> p.shift >> p.maxSlices >> p.riseTimeMs >> p.maxFrequency >> nbins;
        p.logFrAxis = log != 0;
        p.sampleRate = static_cast<float>(fs);
        CsdModel model(p);
        model.Compute();
        ASSERT_EQ(model.BinCount(), nbins) << cases;
        for (int k = 0; k < nbins; ++k) {
            double f;
            in >> f;
            ASSERT_NEAR(model.Frequencies()[k], f, 1e-4 * f) << cases << " point " << k;
        }
        double offset = std::nan("");
        int compared = 0;
        for (int s = 0; s < p.maxSlices; ++s)
            for (int k = 0; k < nbins; ++k) {
                std::string text;
                in >> text;
                if (text == "nan")
                    continue;
                const double expected = std::stod(text);
                if (expected < -50)
                    continue;
                if (std::isnan(offset))
                    offset = p.logFrAxis ? model.Row(s)[k] - expected : 0.0;
                ++compared;
                ASSERT_NEAR(model.Row(s)[k] - offset, expected, 0.01) << "case " << cases << " slice " << s << " point " << k;
            }
        EXPECT_GT(compared, 100) << cases;
    }
    EXPECT_EQ(cases, 4) << "missing fixture";
}

// A steady sine off the bins against scipy.signal.stft with its periodic Hann window
// (fixtures/make_stf_reference.py): every slice, 0.01 dB down to 60 dB below the peak.
TEST(Csd, StfSlicesOfASteadySineMatchScipy) {
    std::ifstream in(KELVO_FIXTURE_DIR "/stf_reference.txt");
    std::string word;
    int fs = 0, fft = 0, shift = 0, slices = 0, count = 0;
    double frequency = 0, amplitude = 0;
    ASSERT_TRUE(in >> word >> fs >> fft >> shift >> slices >> count >> frequency >> amplitude) << "missing fixture";
    std::vector<float> record(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        record[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * std::sin(2 * kPi * frequency * i / fs));
    CsdParams p = Params(record);
    p.analysisKind = kCsdStf;
    p.logFrAxis = false;
    p.fftLength = fft;
    p.shift = shift;
    p.maxSlices = slices;
    p.sampleRate = static_cast<float>(fs);
    p.maxFrequency = static_cast<float>(fs) / 2;
    CsdModel model(p);
    model.Compute();
    ASSERT_EQ(model.BinCount(), fft / 2 - 5);
    int compared = 0;
    for (int s = 0; s < slices; ++s)
        for (int k = 0; k < model.BinCount(); ++k) {
            double expected = 0;
            ASSERT_TRUE(in >> expected);
            if (expected < -60)
                continue;
            ++compared;
            ASSERT_NEAR(model.Row(s)[k], expected, 0.01) << "slice " << s << " bin " << k + 1;
        }
    EXPECT_GT(compared, 300);
}
