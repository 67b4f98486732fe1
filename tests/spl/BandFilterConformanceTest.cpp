// Class 1 conformance of every band filter a meter or a room analysis runs, at every rate it
// runs at: the relative attenuation at the fractional-octave standard's normalised frequencies
// and the effective bandwidth, of the whole path from the input to the band. A meter's path
// (its DC blocker, the half-band decimators the band sits behind, the band filter at its own
// rate) is evaluated from the designed coefficients; a room analysis's band run, which may
// filter at twice the response's rate, from what it makes of an impulse.
#include "audio/LevelMeterEngine.h"
#include "dsp/BandFilters.h"
#include "dsp/HalfBandDecimator.h"
#include "dsp/MathConstants.h"
#include "room/RevEstData.h"
#include "room/SpatialMeasurement.h"
#include "room/SpatialParameters.h"
#include "room/StiOctSplMeter.h"
#include "spl/ChannelLevels.h"
#include "spl/OctaveSplMeter.h"
#include "spl/ThirdOctMeter.h"
#include "support/FractionalOctaveBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;

Complex Z1(double f, double fs) { return std::polar(1.0, -2 * kPi * f / fs); }

Complex BandResponse(const CBandFilter& filter, double f, double fs) {
    const Complex z1 = Z1(f, fs), z2 = z1 * z1;
    Complex h = filter.Gain();
    for (int k = 0; k < filter.SectionCount(); ++k) {
        double b1, b2, a1, a2;
        filter.Section(k, &b1, &b2, &a1, &a2);
        h *= (1.0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
    }
    return h;
}

// (A(z^2) + z^-1 B(z^2)) / 2.
Complex DecimatorResponse(const CHalfBandDecimator& d, double f, double fs) {
    const Complex z1 = Z1(f, fs), z2 = z1 * z1;
    Complex a = 1.0, b = 1.0;
    for (int i = 0; i < d.SectionCount(); ++i) {
        a *= (d.CoefficientA(i) + z2) / (1.0 + d.CoefficientA(i) * z2);
        b *= (d.CoefficientB(i) + z2) / (1.0 + d.CoefficientB(i) * z2);
    }
    return (a + z1 * b) / 2.0;
}

// The transform of h (at rate fs) at f, the phasor turned on sample by sample.
Complex Spectrum(const std::vector<double>& h, double f, double fs) {
    const Complex turn = Z1(f, fs);
    Complex z = 1, sum = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        sum += h[i] * z;
        z *= turn;
        if (i % 1024 == 1023) z /= std::abs(z);
    }
    return sum;
}

// The path of one band from the input at rate fs: what reaches its averagers of an input sine
// at f, which a decimation folds into the lower rate's band.
struct BandPath {
    std::string analysis;
    int rate = 0;
    int b = 3;
    double nominal = 0;
    bool dcBlocker = false;
    int stages = 0;
    CHalfBandDecimator decimator;
    CBandFilter filter;
    std::vector<double> impulseResponse;  // when measured rather than designed

    double Gain(double f) const {
        if (!impulseResponse.empty()) return std::abs(Spectrum(impulseResponse, f, rate));
        double fs = rate;
        double g = 1;
        if (dcBlocker) g *= std::sqrt(bands::DcBlockerPower(f, fs));
        for (int s = 0; s < stages; ++s) {
            g *= std::abs(DecimatorResponse(decimator, f, fs));
            fs /= 2;
            f = std::fmod(f, fs);
            if (f > fs / 2) f = fs - f;
        }
        return g * std::abs(BandResponse(filter, f, fs));
    }
};

std::vector<BandPath> MeterPaths(const std::string& analysis, const LevelMeterConfig& config) {
    CLevelMeterEngine engine;
    engine.Configure(config);
    std::vector<BandPath> paths;
    for (int band = 0; band < engine.BandCount(); ++band) {
        BandPath p;
        p.analysis = analysis;
        p.rate = config.sampleRate;
        p.b = config.bandsPerOctave;
        p.nominal = config.bandCentres[std::size_t(band)];
        p.dcBlocker = config.dcBlocker;
        p.stages = engine.BandStage(band);
        p.decimator.Design(config.decimatorOrder, 0);
        p.filter.Design(p.b, p.nominal, engine.BandRate(band));
        paths.push_back(p);
    }
    return paths;
}

// The room analyses filter whole responses band by band. The impulse stands clear of the start,
// as an upsampler answers before its input, and the response runs on until the band's ringing
// has died away far below the float samples' resolution.
std::vector<BandPath> RoomPaths(const std::string& analysis, int rate, int b, const double* centres, int count) {
    std::vector<BandPath> paths;
    for (int i = 0; i < count; ++i) {
        if (centres[i] == 0) continue;  // the wideband column
        BandPath p;
        p.analysis = analysis;
        p.rate = rate;
        p.b = b;
        p.nominal = centres[i];
        const bands::Edges e = bands::BandEdges(b, p.nominal);
        const int lead = 64;
        std::vector<float> x(std::size_t(lead + std::max(1024.0, 12 * rate / (e.upper - e.lower))), 0.0f);
        x[lead] = 1;
        FilterBand(x.data(), int(x.size()), b, p.nominal, rate);
        p.impulseResponse.assign(x.begin(), x.end());
        paths.push_back(p);
    }
    return paths;
}

std::vector<BandPath> ReverberationPaths(int rate, int b) {
    CRevEstData plan;
    plan.SetBandMode(b, 1);  // the extended plan holds the other one
    // The analysis leaves out the bands whose nominal upper edge lies beyond half the rate.
    int count = plan.nBands;
    for (int i = 1; i < plan.nBands; ++i)
        if (std::pow(2.0, 1.0 / (2 * b)) * plan.freq[i] > rate / 2.0) { count = i; break; }
    return RoomPaths(b == 1 ? "reverberation octaves" : "reverberation third octaves", rate, b, plan.freq, count);
}

// Every analysis that filters bands, at the rates it offers or reads. The reverberation plans
// serve the energy decay too, and hold the octaves of the modulation transfer function.
std::vector<BandPath> AllPaths() {
    std::vector<BandPath> all;
    auto add = [&](std::vector<BandPath> paths) { all.insert(all.end(), paths.begin(), paths.end()); };
    for (int rate : {44100, 48000}) {
        OctaveSplMeter octave;
        octave.rate = rate;
        add(MeterPaths("octave meter", octave.EngineConfig()));
        ThirdOctMeter third;
        third.rate = rate;
        add(MeterPaths("third-octave meter", third.EngineConfig()));
        StiOctSplMeter speech;
        speech.rate = rate;
        add(MeterPaths("speech and noise meter", speech.EngineConfig()));
        add(MeterPaths("two-channel meter", ChannelLevelsConfig(rate, 'Z', kChSlow, 10)));
    }
    for (int rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 192000}) {
        add(ReverberationPaths(rate, 1));
        add(ReverberationPaths(rate, 3));
    }
    for (int rate : kSpatialRates)
        add(RoomPaths("spatial parameters", rate, 1, kSpatialBandCentres, kSpatialBandCount));
    return all;
}

// Class 1: the relative attenuation in dB at x octaves above and below mid-band, between a
// minimum and a maximum. At mid-band itself the attenuation is taken against no attenuation at
// all, since a meter reads a band's level as that of a unit pass band.
struct Limit {
    double x, minimumDb, maximumDb;
};
constexpr double kNone = std::numeric_limits<double>::infinity();
const Limit kClass1[] = {{0, -0.3, 0.3},    {0.125, -0.3, 0.4}, {0.25, -0.3, 0.6},
                         {0.375, -0.3, 1.3}, {0.5, 2.0, 5.0},    {1, 17.5, kNone},
                         {2, 42.0, kNone},   {3, 61.0, kNone},   {4, 70.0, kNone}};
constexpr double kBandwidthToleranceDb = 0.4;

// The points where a meter's band cannot meet the limits by design, as README.md names them:
// near half the rate the bilinear map of the third-order Butterworth squeezes a band's upper
// skirt and widens its lower one. The 16 kHz octave falls short at 48 kHz (its upper edge,
// 22.39 kHz, lies below half the rate) and at 44.1 kHz, where that edge lies beyond half the
// rate and its filter is cut below it; the top third octaves (and the two-channel meter's
// 6.3 kHz band, behind its decimator at half the rate) fall short two and three octaves below
// mid-band. The room analyses, which run whole responses, filter such bands at twice the rate
// and meet the limits. kBandwidth stands for the effective bandwidth; the other points are
// signed, below mid-band negative.
constexpr double kBandwidth = -100;
struct Exemption {
    std::vector<std::string> analyses;
    int rate;
    double nominal;
    std::vector<double> points;
};
const std::vector<std::string> kOctaveMeters = {"octave meter", "speech and noise meter"};
const std::vector<std::string> kThirdOctaveMeters = {"third-octave meter", "two-channel meter"};
const std::vector<std::string> kTwoChannelMeter = {"two-channel meter"};
const std::vector<Exemption> kExemptions = {
    {kOctaveMeters, 44100, 16000, {-0.375, -1, -2, -3, kBandwidth}},
    {kOctaveMeters, 48000, 16000, {-0.375, 0.5, -1, -2, -3}},
    {kThirdOctaveMeters, 44100, 12500, {-2, -3}},
    {kThirdOctaveMeters, 44100, 16000, {-2, -3}},
    {kTwoChannelMeter, 44100, 6300, {-2, -3}},
    {kThirdOctaveMeters, 48000, 12500, {-3}},
    {kThirdOctaveMeters, 48000, 16000, {-2, -3}},
    {kTwoChannelMeter, 48000, 6300, {-3}},
};

bool Exempt(const BandPath& p, double x) {
    for (const Exemption& e : kExemptions)
        if (e.rate == p.rate && e.nominal == p.nominal &&
            std::find(e.analyses.begin(), e.analyses.end(), p.analysis) != e.analyses.end() &&
            std::find(e.points.begin(), e.points.end(), x) != e.points.end())
            return true;
    return false;
}

int ExemptPointCount() {
    int count = 0;
    for (const Exemption& e : kExemptions) count += int(e.analyses.size() * e.points.size());
    return count;
}

double Db(double gain) { return 20 * std::log10(std::max(gain, 1e-300)); }

// 10 log10 of the integral of |H|^2 over frequency against |H(fm)|^2 (f2 - f1). Of a measured
// response, the integral up to half the rate is half the rate times its energy.
double EffectiveBandwidthDb(const BandPath& p, double fm) {
    double integral = 0;
    if (!p.impulseResponse.empty()) {
        for (double h : p.impulseResponse) integral += h * h;
        integral *= p.rate / 2.0;
    } else {
        const double lo = std::log(fm / 64), hi = std::log(std::min(fm * 64, p.rate / 2.0));
        const int steps = 20000;
        const double step = (hi - lo) / steps;
        for (int i = 0; i < steps; ++i) {
            const double f = std::exp(lo + (i + 0.5) * step);
            integral += std::pow(p.Gain(f), 2) * f * step;
        }
    }
    const bands::Edges e = bands::BandEdges(p.b, p.nominal);
    return 10 * std::log10(integral / std::pow(p.Gain(fm), 2) / (e.upper - e.lower));
}

}  // namespace

TEST(BandFilterConformance, EveryBandOfEveryAnalysisMeetsClass1AtEveryRate) {
    const std::vector<BandPath> paths = AllPaths();
    // The meters at two rates; the reverberation plans lose their top bands below 32 kHz.
    ASSERT_EQ(paths.size(), std::size_t(2 * (10 + 30 + 10 + 30) + (6 + 18) + (6 + 19) + (7 + 21) + (7 + 22) +
                                        6 * (8 + 22) + 5 * 7));
    int exemptionsSeen = 0;
    for (const BandPath& p : paths) {
        const std::string name =
            p.analysis + " at " + std::to_string(p.rate) + " Hz, band " + std::to_string(p.nominal) + " Hz";
        const double fm = bands::ExactMidBand(p.b, p.nominal);
        const double reference = Db(p.Gain(fm));
        for (const Limit& l : kClass1) {
            for (double side : {1.0, -1.0}) {
                if (l.x == 0 && side < 0) continue;
                const double omega = bands::NormalisedFrequency(p.b, l.x);
                const double f = side > 0 ? fm * omega : fm / omega;
                if (f >= p.rate / 2.0) continue;  // beyond what the input carries
                const double attenuation = l.x == 0 ? -reference : reference - Db(p.Gain(f));
                const bool within = attenuation >= l.minimumDb && attenuation <= l.maximumDb;
                if (Exempt(p, side * l.x)) {
                    ++exemptionsSeen;
                    EXPECT_FALSE(within) << name << ": exempt at x = " << side * l.x << " but within the limits";
                    continue;
                }
                EXPECT_TRUE(within) << name << ", x = " << side * l.x << " (" << f << " Hz): " << attenuation
                                    << " dB, limits " << l.minimumDb << " .. " << l.maximumDb;
            }
        }
        const double bandwidth = EffectiveBandwidthDb(p, fm);
        const bool within = std::fabs(bandwidth) <= kBandwidthToleranceDb;
        if (Exempt(p, kBandwidth)) {
            ++exemptionsSeen;
            EXPECT_FALSE(within) << name << ": exempt in its effective bandwidth but within the limits";
            continue;
        }
        EXPECT_TRUE(within) << name << ": effective bandwidth " << bandwidth << " dB from f2 - f1";
    }
    EXPECT_EQ(exemptionsSeen, ExemptPointCount());
}
