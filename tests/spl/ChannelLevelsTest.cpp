// tests/spl/ChannelLevelsTest.cpp — the two-channel level meter's measurement fed synthetic
// blocks: sines of known voltage in dBV, the decimated bands against the same band filtered at
// the full rate, band-centre sines inside the class 1 mid-band tolerance, silence, and the user
// time's endless mean.
#include "spl/ChannelLevels.h"
#include "spl/ThirdOct2ChData.h"
#include "dsp/MathConstants.h"

#include "core/SettingsRecords.h"
#include "dsp/BandFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {


std::vector<float> Sine(double frequency, double amplitude, int rate, int count, int start = 0) {
    std::vector<float> x(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) x[std::size_t(i)] = float(amplitude * std::sin(2 * kPi * frequency * (start + i) / rate));
    return x;
}

// Feeds `seconds` of the two signals block by block and takes the levels.
struct Meter {
    CLevelMeterEngine engine;
    CThirdOct2ChData record;
    int timeWeighting;
    int rate;
    int fed = 0;
    Meter(int rate, int letter, int timeWeighting, double userTime = 10) : timeWeighting(timeWeighting), rate(rate) {
        engine.Configure(ChannelLevelsConfig(rate, letter, timeWeighting, userTime));
    }
    template <typename Left, typename Right>
    void Feed(double seconds, Left left, Right right, double leftOffset = 0, double rightOffset = 0) {
        const int n = engine.BlockSize();
        for (int b = 0; b < int(seconds * 10); ++b) {
            std::vector<float> l = left(fed, n), r = right(fed, n);
            engine.ProcessBlock(0, l.data(), n);
            engine.ProcessBlock(1, r.data(), n);
            fed += n;
        }
        TakeChannelLevels(engine, timeWeighting, leftOffset, rightOffset, &record);
    }
};

auto SineOf(double frequency, double amplitude, int rate) {
    return [=](int start, int n) { return Sine(frequency, amplitude, rate, n, start); };
}
auto Silence() {
    return [](int, int n) { return std::vector<float>(std::size_t(n), 0.0f); };
}

}  // namespace

TEST(ChannelLevels, BandRatesAndBlockSize) {
    EXPECT_EQ(FirstFullRateBand(), 26);
    for (int rate : {44100, 48000}) {
        CLevelMeterEngine engine;
        engine.Configure(ChannelLevelsConfig(rate, 'A', kChSlow, 10));
        EXPECT_EQ(engine.BlockSize(), rate / 10);
        ASSERT_EQ(engine.BandCount(), 30);
        for (int k = 0; k < 30; ++k) EXPECT_EQ(engine.BandRate(k), k < 26 ? rate / 2.0 : rate) << k;
    }
}

// A full-scale sine is 1 V peak with a 1000 mV full scale and unit gain: -3.01 dBV, in its
// band and wideband; A weighting is 0 dB at 1 kHz. The offsets of another full scale and gain
// shift every level by 20 log10(F / G / 1000).
TEST(ChannelLevels, KnownSineInDbv) {
    for (int letter : {'Z', 'A', 'C'}) {
        Meter m(48000, letter, kChFast);
        m.Feed(2, SineOf(1000, 1.0, 48000), SineOf(1000, 0.1, 48000));
        EXPECT_NEAR(m.record.leftLevel[17], -3.01, 0.1) << char(letter);
        EXPECT_NEAR(m.record.rightLevel[17], -23.01, 0.1) << char(letter);
        EXPECT_NEAR(m.record.leftLevelW, -3.01, letter == 'C' ? 0.1 : 0.05) << char(letter);
        EXPECT_NEAR(m.record.rightLevelW, -23.01, letter == 'C' ? 0.1 : 0.05) << char(letter);
        EXPECT_EQ(m.record.weightChar, letter);
    }
    DeviceSettings device;
    device.LineInFSmV = 2000;
    device.ExtLeftGain = 0.5f;
    device.RightLineInFSmV = 500;
    const double left = MeterCalibrationOffset(device, 0, MeterLevelUnit::Volts);
    const double right = MeterCalibrationOffset(device, 1, MeterLevelUnit::Volts);
    EXPECT_NEAR(left, 20 * std::log10(4.0), 1e-5);
    Meter m(48000, 'Z', kChSlow);
    m.Feed(5, SineOf(250, 0.5, 48000), SineOf(250, 0.5, 48000), left, right);
    EXPECT_NEAR(m.record.leftLevel[11], 20 * std::log10(0.5 * 4 / std::sqrt(2.0)), 0.1);
    EXPECT_NEAR(m.record.rightLevelW, 20 * std::log10(0.5 * 0.5 / std::sqrt(2.0)), 0.1);
}

// Every band reads a sine at its centre within the class 1 mid-band tolerance of +-0.4 dB
// (the decimated ones too), and its neighbours a third of an octave away read well below it.
TEST(ChannelLevels, BandCentreSines) {
    for (int rate : {44100, 48000})
        for (int k = 0; k < 30; ++k) {
            if (kThirdOctCentres[k] * std::pow(2.0, 1.0 / 6) > rate / 2.0) continue;
            Meter m(rate, 'Z', kChUser, 0);
            const double f = 1000 * std::pow(10.0, (k - 17) / 10.0);  // exact base-ten centre
            m.Feed(k < 6 ? 4 : 1, SineOf(f, 1.0, rate), Silence());
            EXPECT_NEAR(m.record.leftLevel[k], -3.01, 0.4) << rate << " Hz, band " << kThirdOctCentres[k];
            if (k > 0) {
                EXPECT_LT(m.record.leftLevel[k - 1], -3.01 - 10) << rate << ", below " << kThirdOctCentres[k];
            }
            if (k < 29) {
                EXPECT_LT(m.record.leftLevel[k + 1], -3.01 - 10) << rate << ", above " << kThirdOctCentres[k];
            }
            EXPECT_EQ(m.record.rightLevel[k], -200);
        }
}

// In each decimated band's pass band the meter reads what the same band filter reads when it
// runs at the full rate. From 80 Hz up: below, the single-precision filter at the full rate is
// itself a few tenths of a dB off (band-centre sines above hold the decimated bands to truth).
TEST(ChannelLevels, DecimatedBandsMatchFullRateFiltering) {
    const int rate = 48000;
    for (int k = 6; k < FirstFullRateBand(); k += 2) {
        for (double offset : {-1.0 / 12, 0.0, 1.0 / 12}) {
            const double f = kThirdOctCentres[k] * std::pow(2.0, offset);
            const int seconds = k < 6 ? 6 : 2;
            Meter m(rate, 'Z', kChUser, 0);
            m.Feed(seconds, SineOf(f, 1.0, rate), Silence());
            CBandFilter full;
            full.Design(3, float(kThirdOctCentres[k]), float(rate));
            const std::vector<float> x = Sine(f, 1.0, rate, seconds * rate);
            double sum = 0;
            for (float v : x) {
                const double y = full.Process(v);
                sum += y * y;
            }
            EXPECT_NEAR(m.record.leftLevel[k], 10 * std::log10(sum / x.size()), 0.1)
                << "band " << kThirdOctCentres[k] << " at " << f << " Hz";
        }
    }
}

TEST(ChannelLevels, SilenceReadsMinus200) {
    for (int letter : {'A', 'C', 'Z'}) {
        Meter m(44100, letter, kChImpulse);
        m.Feed(1, Silence(), Silence());
        EXPECT_EQ(m.record.leftLevelW, -200) << char(letter);
        EXPECT_EQ(m.record.rightLevelW, -200) << char(letter);
        for (int k = 0; k < 30; ++k) ASSERT_EQ(m.record.leftLevel[k], -200) << k;
    }
}

// A user time of 0 integrates from the start without end: one second of a sine and one of
// silence read 3 dB below the sine, also long after any time constant.
TEST(ChannelLevels, UserTimeZeroIsAnEndlessMean) {
    Meter m(48000, 'Z', kChUser, 0);
    m.Feed(1, SineOf(1000, 1.0, 48000), SineOf(1000, 1.0, 48000));
    m.Feed(1, Silence(), Silence());
    EXPECT_NEAR(m.record.leftLevelW, -3.01 - 3.01, 0.05);
    // A 0.5 s time forgets the sine: two time constants of silence take it 8.7 dB down.
    Meter timed(48000, 'Z', kChUser, 0.5);
    timed.Feed(1, SineOf(1000, 1.0, 48000), Silence());
    timed.Feed(1, Silence(), Silence());
    EXPECT_NEAR(timed.record.leftLevelW, -3.01 - 8.69, 0.3);
}

TEST(ChannelLevels, LevelTextsAndWeightChoices) {
    CThirdOct2ChData r;
    r.leftLevelW = -3.014;
    r.rightLevelW = -200;
    r.weightChar = 'Z';
    EXPECT_EQ(ChannelLevelText(r, 0), "L -3.01 dBV(Z)");
    EXPECT_EQ(ChannelLevelText(r, 1), "R -200.00 dBV(Z)");
    for (int index = 0; index < 3; ++index) EXPECT_EQ(WeightIndexOfLetter(WeightLetterOfIndex(index)), index);
    EXPECT_EQ(WeightLetterOfIndex(2), 'Z');
    EXPECT_EQ(WeightIndexOfLetter('Q'), 2);
    struct Case { int weighting; double time; };
    for (Case c : {Case{kChSlow, 1.0}, Case{kChFast, 0.125}, Case{kChImpulse, 0.035}, Case{kChUser, 7.5}})
        EXPECT_EQ(ChannelLevelsIntegrationTime(c.weighting, 7.5), c.time);
}
