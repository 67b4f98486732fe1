// The band meters read white and pink noise at the power the noise itself holds in each band:
// the sum of its spectrum's bin powers between the band's exact edges, seen through the meter's
// DC blocker. The noise is periodic, each FFT bin with a set magnitude (flat, or falling 3 dB
// an octave) and a seeded random phase, and the meters average whole periods once their
// filters settled; so the expected band power holds no scatter, and what remains is the band
// filters' own error.
#include "audio/LevelMeterEngine.h"
#include "dsp/Fft.h"
#include "spl/ChannelLevels.h"
#include "spl/OctaveSplMeter.h"
#include "spl/ThirdOctMeter.h"
#include "support/FractionalOctaveBands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// One period of n samples: bin k (k = 1 .. n/2 - 1) of power binPower[k] in the mean square
// (0 at DC and at half the rate), its phase drawn from `seed`.
std::vector<float> PeriodicNoise(const std::vector<double>& binPower, unsigned seed) {
    const int n = int(binPower.size());
    std::vector<float> x(std::size_t(n), 0.0f);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0, 2 * bands::kPi);
    for (int k = 1; k < n / 2; ++k) {
        // The unscaled inverse puts 2 |X_k|^2 of the bin into the mean square.
        const double magnitude = std::sqrt(binPower[std::size_t(k)] / 2), p = phase(random);
        x[std::size_t(2 * k)] = float(magnitude * std::cos(p));
        x[std::size_t(2 * k + 1)] = float(magnitude * std::sin(p));
    }
    RealIfft(x.data(), n);
    return x;
}

// The mean square each band's linear averager takes over the second of two periods.
std::vector<double> SecondPeriodMeanSquares(const LevelMeterConfig& config, const std::vector<float>& period) {
    CLevelMeterEngine engine;
    engine.Configure(config);
    const int n = int(period.size()), block = engine.BlockSize();
    std::vector<double> first(std::size_t(engine.BandCount()));
    for (int pass = 0; pass < 2; ++pass) {
        for (int at = 0; at < n; at += block) engine.ProcessBlock(0, period.data() + at, std::min(block, n - at));
        if (pass == 0)
            for (int b = 0; b < engine.BandCount(); ++b)
                first[std::size_t(b)] = engine.BandMeanSquare(0, b, MeterTimeWeighting::Linear);
    }
    // Both periods hold equally many samples at every band's rate.
    std::vector<double> second(first.size());
    for (int b = 0; b < engine.BandCount(); ++b)
        second[std::size_t(b)] = 2 * engine.BandMeanSquare(0, b, MeterTimeWeighting::Linear) - first[std::size_t(b)];
    return second;
}

struct Meter {
    std::string name;
    LevelMeterConfig config;
};

// The band meters at `rate`, each averaging linearly without end, unweighted.
std::vector<Meter> Meters(int rate) {
    OctaveSplMeter octave;
    octave.rate = rate;
    octave.weighting = 'Z';
    octave.timeWeighting = 3;
    octave.userTime = 0;
    ThirdOctMeter third;
    third.rate = rate;
    third.weighting = 'Z';
    third.timeWeighting = 3;
    third.userTime = 0;
    return {{"octave meter", octave.EngineConfig()},
            {"third-octave meter", third.EngineConfig()},
            {"two-channel meter", ChannelLevelsConfig(rate, 'Z', kChUser, 0)}};
}

}  // namespace

// From 25 Hz up, at the rates the meters run at and the next one up; the 16 kHz octave is not
// class 1 at 44.1 and 48 kHz (its upper edge lies beyond half the rate or close to it, where
// the bilinear map squeezes it) and reads less than its band.
TEST(BandLevelsOfNoise, WhiteAndPinkNoiseReadTheirOwnBandPowerInEveryBand) {
    struct Case { int rate, length; };
    for (Case c : {Case{44100, 1 << 20}, Case{48000, 1 << 20}, Case{96000, 1 << 21}}) {
        const double df = double(c.rate) / c.length;
        for (bool pink : {false, true}) {
            std::vector<double> binPower(std::size_t(c.length), 0.0);
            for (int k = 1; k < c.length / 2; ++k)
                binPower[std::size_t(k)] = 1e-7 * (pink ? 1000 / (k * df) : 1.0);
            const std::vector<float> period = PeriodicNoise(binPower, pink ? 11 : 7);
            double meanSquare = 0;
            for (float v : period) meanSquare += double(v) * v;
            double total = 0;
            for (double p : binPower) total += p;
            ASSERT_NEAR(meanSquare / period.size() / total, 1.0, 1e-4);

            for (const Meter& m : Meters(c.rate)) {
                const std::vector<double> measured = SecondPeriodMeanSquares(m.config, period);
                for (std::size_t band = 0; band < measured.size(); ++band) {
                    const double nominal = m.config.bandCentres[band];
                    const bands::Edges e = bands::BandEdges(m.config.bandsPerOctave, nominal);
                    if (nominal < 25 || (m.config.bandsPerOctave == 1 && nominal == 16000 && c.rate < 96000))
                        continue;
                    double expected = 0;
                    for (int k = int(std::ceil(e.lower / df)); k * df <= e.upper; ++k)
                        expected += binPower[std::size_t(k)] *
                                    (m.config.dcBlocker ? bands::DcBlockerPower(k * df, c.rate) : 1.0);
                    EXPECT_NEAR(10 * std::log10(measured[band] / expected), 0.0, 0.1)
                        << m.name << " at " << c.rate << " Hz, " << (pink ? "pink" : "white") << " noise, band "
                        << nominal << " Hz";
                }
            }
        }
    }
}
