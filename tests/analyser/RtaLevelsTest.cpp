// tests/analyser/RtaLevelsTest.cpp — level spectra of the analyser against analytic levels.
#include "RtaTestSignals.h"

#include "fr/FrCompData.h"

#include <gtest/gtest.h>

#include <random>

namespace {

double LevelAtBin(const RtaModel& model, int bin) { return model.Levels()[bin]; }

}  // namespace

// A sine of amplitude A (full scale 1) reads 20 log10 A dBFS at its bin centre, whatever
// window the block was taken with (each window's amplitude correction undoes its gain).
TEST(RtaLevels, SineReadsItsDbfsAtItsBin) {
    struct Case { int window; double amplitude; double tolerance; };
    for (Case c : {Case{0, 1.0, 0.03}, Case{0, 0.1, 0.03}, Case{1, 1.0, 0.03}, Case{1, 0.01, 0.03}, Case{6, 0.5, 0.05}}) {
        RtaBench b(4096, 48000, c.window);
        ASSERT_TRUE(b.Feed(Sines(4096, {{c.amplitude, 200}})));
        EXPECT_NEAR(LevelAtBin(b.model, 200), 20 * std::log10(c.amplitude), c.tolerance) << "window " << c.window;
        EXPECT_NEAR(b.model.MaxLevel(), LevelAtBin(b.model, 200), 1e-4);
    }
}

// Voltage and pressure units: a sine of amplitude 0.5 (of a 2 V full scale behind a gain
// of 1, or 4 V behind a gain of 2) is 1 V peak, 0.7071 V RMS.
TEST(RtaLevels, VoltageAndPressureUnits) {
    const double vrms = 1.0 / std::sqrt(2.0);
    struct Case { const char* name; int levelUnits, splUnits, useMic, micChannel; double expected; };
    const double sensitivity = 0.05; // V/Pa
    for (Case c : {Case{"dBV", 0, 0, 0, 0, 20 * std::log10(vrms)},
                   Case{"dBu", 1, 0, 0, 0, 20 * std::log10(vrms / 0.775)},
                   Case{"dB re 20 uPa", 0, 0, 1, 0, 20 * std::log10(vrms / sensitivity / 2e-5)},
                   Case{"dB re 1 Pa", 0, 1, 1, 0, 20 * std::log10(vrms / sensitivity)},
                   // the microphone is on the other channel: the input reads volts
                   Case{"mic elsewhere", 0, 0, 1, 1, 20 * std::log10(vrms)}}) {
        for (int channel : {0, 1}) {
            RtaBench b(2048, 48000, 1);
            b.doc.Params.InputChannel = channel;
            b.doc.Params.MicChannel = c.useMic && c.micChannel == 1 ? 1 - channel : channel;
            b.doc.Params.UseMic = c.useMic;
            b.doc.Params.Sensitivity = float(sensitivity);
            b.doc.Params.InFullScaleL = 2;
            b.doc.Params.ExtGainL = 1;
            b.doc.Params.InFullScaleR = 4;
            b.doc.Params.ExtGainR = 2;
            b.model.Settings().SpectrumMode = 1;
            b.model.Settings().LevelUnits = c.levelUnits;
            b.model.Settings().SplUnits = c.splUnits;
            ASSERT_TRUE(b.Feed(Sines(2048, {{0.5, 100}}), channel));
            EXPECT_NEAR(LevelAtBin(b.model, 100), c.expected, 0.03) << c.name << " channel " << channel;
        }
    }
}

// With the uniform window a density is the level in the same unit less 10 log10(df).
TEST(RtaLevels, PsdIsLevelLessBinWidthWithUniformWindow) {
    RtaBench b(1024, 44100, 0);
    b.model.Settings().SpectrumMode = 1;
    ASSERT_TRUE(b.Feed(Sines(1024, {{0.3, 37}, {0.001, 300}})));
    const std::vector<float> levels(b.L.begin(), b.L.end());
    b.model.Settings().SpectrumMode = 2;
    b.model.ComputeLevels();
    const double df = 44100.0 / 1024;
    for (int bin : {37, 100, 300})
        EXPECT_NEAR(b.L[bin], levels[bin] - 10 * std::log10(df), 1e-3) << bin;
}

// White noise of variance s^2 has the one-sided density 2 s^2 / fs (V^2/Hz at a 1 V full
// scale); averaged over many Hann-windowed blocks the PSD read-out finds it.
TEST(RtaLevels, WhiteNoiseDensity) {
    const int n = 4096, fs = 48000;
    const double sigma = 0.1;
    RtaBench b(n, fs, 1, 1);
    b.model.Settings().SpectrumMode = 2;
    std::mt19937 rng(7);
    std::normal_distribution<double> gauss(0.0, sigma);
    for (int block = 0; block < 64; ++block) {
        std::vector<float> x(n);
        for (float& v : x)
            v = float(gauss(rng));
        ASSERT_TRUE(b.Feed(x));
    }
    double meanPower = 0;
    int count = 0;
    for (int i = 20; i < n / 2 - 20; ++i, ++count)
        meanPower += std::pow(10.0, b.L[i] / 10.0);
    meanPower /= count;
    EXPECT_NEAR(10 * std::log10(meanPower), 10 * std::log10(2 * sigma * sigma / fs), 0.15);
}

// The per-bin microphone compensation divides the power the read-outs see and lowers the
// levels by its dB value.
TEST(RtaLevels, MicrophoneCompensationPerBin) {
    RtaBench b(1024, 48000, 0);
    std::vector<float> db(512, 0.0f), power(512, 1.0f);
    db[50] = 6;
    power[50] = float(std::pow(10.0, 0.6));
    ASSERT_TRUE(b.Feed(Sines(1024, {{1.0, 50}})));
    const float plain = b.L[50];
    b.model.SetCompensation(1, db.data(), power.data());
    ASSERT_TRUE(b.Feed(Sines(1024, {{1.0, 50}})));
    EXPECT_NEAR(b.L[50], plain - 6, 1e-3);
    EXPECT_NEAR(b.Pc[50], b.P[50] / power[50], 1e-6);
}

// Smoothed and band levels lie between the bins: they lose the curve itself at their own
// frequencies, inside its table only, and only while compensation is on.
TEST(RtaLevels, MicrophoneCompensationOnSmoothedAndBandPoints) {
    CFrCompData mic;
    mic.FileName = "mic.txt";
    mic.Freq = {200, 500, 1000, 4000, 8000};
    mic.Mag = {-2, 1, 4, -3, 2};
    std::vector<float> db(4096, 0.0f), power(4096, 1.0f);
    for (int axisType : {2, 3}) {
        RtaBench plain(8192, 48000, 1), compensated(8192, 48000, 1), off(8192, 48000, 1);
        for (RtaBench* b : {&plain, &compensated, &off})
            b->model.Settings().FrAxisType = axisType;
        compensated.model.SetCompensation(1, db.data(), power.data(), &mic);
        off.model.SetCompensation(0, db.data(), power.data(), &mic);
        const auto noise = Sines(8192, {{0.3, 100.5}, {0.3, 777.25}, {0.3, 2001.5}});
        for (RtaBench* b : {&plain, &compensated, &off})
            ASSERT_TRUE(b->Feed(noise));
        const CLogFreqAxis& a = plain.model.Axis();
        ASSERT_EQ(compensated.model.Axis().Count(), a.Count());
        int inside = 0;
        for (int i = 0; i < a.Count(); ++i) {
            const float f = a.Frequency(i);
            const float want = f < 200 || f > 8000 ? a.Value(i) : a.Value(i) - mic.GetValueAt(f);
            ASSERT_NEAR(compensated.model.Axis().Value(i), want, 1e-4) << "axis " << axisType << " at " << f;
            ASSERT_EQ(off.model.Axis().Value(i), a.Value(i)) << "axis " << axisType << " at " << f;
            inside += f >= 200 && f <= 8000;
        }
        EXPECT_GT(inside, 5) << axisType;
        EXPECT_EQ(compensated.model.CompensationCurve(), &mic);
        EXPECT_EQ(off.model.CompensationCurve(), nullptr);
    }
}

// Smoothing and bands: a sine's power lands in the point or band around it, and the
// maximum of the shown curve follows the axis type.
TEST(RtaLevels, BandsHoldTheSinePower) {
    const int n = 8192, fs = 48000;
    RtaBench b(n, fs, 1);
    b.model.Settings().FrAxisType = 3;
    b.model.Settings().Smoothing = 3;
    const double bin = 1000.0 / (double(fs) / n); // 1 kHz, between bins
    ASSERT_TRUE(b.Feed(Sines(n, {{0.5, bin}})));
    const CLogFreqAxis& axis = b.model.Axis();
    ASSERT_GT(axis.Count(), 10);
    int band = 0;
    for (int i = 1; i < axis.Count(); ++i)
        if (std::fabs(axis.Frequency(i) - 1000) < std::fabs(axis.Frequency(band) - 1000))
            band = i;
    ASSERT_NEAR(axis.Frequency(band), 1000, 1);
    // A band sums the power of its bins: the whole Hann-windowed sine, which the amplitude
    // correction reads 10 log10(1.5) dB (the window's noise bandwidth in bins) above its peak.
    EXPECT_NEAR(axis.Value(band), 20 * std::log10(0.5) + 10 * std::log10(1.5), 0.1);
    EXPECT_NEAR(b.model.MaxLevel(), axis.Value(band), 1e-4);
    EXPECT_FALSE(b.model.LevelsStale());
    b.model.Settings().FrAxisType = 1;
    EXPECT_TRUE(b.model.LevelsStale());
}
