// Tests of the polyphase resampler: ratio and table sizes, DC gain, block continuity, and the
// pass band against a reference polyphase resampler with a Kaiser-windowed filter.
#include "dsp/Resampler.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "FilterFixtures.h"

namespace {


std::vector<float> Resample(CResample& r, const std::vector<float>& in, unsigned block) {
    std::vector<float> out(in.size() * 4 + 16);
    int total = 0;
    for (size_t at = 0; at < in.size(); at += block) {
        const unsigned n = unsigned(std::min<size_t>(block, in.size() - at));
        total += r.Process(out.data() + total, in.data() + at, n);
    }
    out.resize(total);
    return out;
}

TEST(CResample, RatiosAndTableSizes) {
    struct Case { unsigned out, in; float cutoff; unsigned l, m; int k; };
    for (Case c : {Case{24000, 48000, 0.9f, 1, 2, 63}, Case{44100, 48000, 0.9f, 147, 160, 35},
                   Case{32000, 44100, 0.8f, 320, 441, 21}, Case{96000, 48000, 0.9f, 2, 1, 71},
                   Case{48000, 44100, 0.9f, 160, 147, 71}}) {
        CResample r;
        r.Init(c.out, c.in, c.cutoff, 1);
        EXPECT_EQ(r.Branches(), c.l) << c.out << "/" << c.in;
        EXPECT_EQ(r.Decimation(), c.m) << c.out << "/" << c.in;
        EXPECT_EQ(r.TapsPerBranch(), c.k) << c.out << "/" << c.in;
        EXPECT_EQ(r.TapCount(), c.k * int(c.l));
    }
    CResample r;
    r.Init(44100, 48000, 0.9f, 1);
    EXPECT_EQ(r.TapCount(), 5145);
}

TEST(CResample, EqualRatesWriteNothing) {
    CResample r;
    float in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
    EXPECT_EQ(r.Process(out, in, 4), 0); // before Init
    r.Init(48000, 48000, 0.9f, 1);
    EXPECT_EQ(r.Process(out, in, 4), 0);
    for (float v : out) EXPECT_EQ(v, 9.0f);
}

TEST(CResample, HalvingTakesEverySecondInput) {
    CResample r;
    r.Init(24000, 48000, 0.9f, 1);
    std::vector<float> out(64);
    std::vector<float> in(7, 0.0f);
    EXPECT_EQ(r.Process(out.data(), in.data(), 7), 4); // inputs 0, 2, 4, 6
    EXPECT_EQ(r.Process(out.data(), in.data(), 7), 3); // inputs 8, 10, 12 (7 .. 13 in this call)
    in.assign(1000, 0.0f);
    EXPECT_EQ(r.Process(out.data(), in.data(), 1), 1); // input 14
}

TEST(CResample, ConstantInputConvertsToGainTimesIt) {
    struct Case { unsigned out, in; float gain; };
    for (Case c : {Case{24000, 48000, 1}, Case{44100, 48000, 48000 / 44100.0f}, Case{96000, 48000, 0.5f},
                   Case{48000, 44100, 1}}) {
        CResample r;
        r.Init(c.out, c.in, 0.9f, c.gain);
        std::vector<float> in(4000, 0.25f);
        std::vector<float> out = Resample(r, in, 4000);
        ASSERT_GT(out.size(), 1000u);
        // Once the history is full: every branch sums to about the gain.
        for (size_t i = out.size() / 2; i < out.size(); ++i)
            ASSERT_NEAR(out[i], 0.25f * c.gain, 2e-3f * c.gain) << c.out << "/" << c.in << " at " << i;
    }
}

TEST(CResample, BlocksJoinSeamlessly) {
    std::vector<float> in(9000);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(std::sin(0.01 * i) + 0.3 * std::sin(0.37 * i));
    for (unsigned out : {24000u, 44100u, 96000u}) {
        CResample whole, pieces;
        whole.Init(out, 48000, 0.9f, 1);
        pieces.Init(out, 48000, 0.9f, 1);
        const std::vector<float> a = Resample(whole, in, 9000), b = Resample(pieces, in, 97);
        ASSERT_EQ(a.size(), b.size()) << out;
        for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << out << " at " << i;
    }
}

// The pass band of the converter against the reference resampler: sines of whole cycles
// per second, two seconds of input, the amplitude over the middle second of output.
TEST(CResample, PassBandMatchesReferenceResampler) {
    const auto blocks = filterref::ReadResponses(KELVO_FIXTURE_DIR "/resample_reference_passband.txt");
    ASSERT_EQ(blocks.size(), 4u);
    for (const auto& b : blocks) {
        const unsigned rateOut = std::stoul(b.header[1]), rateIn = std::stoul(b.header[2]);
        const float cutoff = std::stof(b.header[3]);
        for (size_t i = 0; i < b.freq.size(); ++i) {
            const double f = b.freq[i];
            std::vector<float> in(2 * rateIn);
            for (size_t k = 0; k < in.size(); ++k) in[k] = float(std::sin(2 * kPi * f * double(k) / rateIn));
            CResample r;
            r.Init(rateOut, rateIn, cutoff, 1);
            std::vector<float> out = Resample(r, in, 4096);
            ASSERT_GE(out.size(), size_t(3 * rateOut / 2));
            std::vector<float> middle(out.begin() + rateOut / 2, out.begin() + 3 * rateOut / 2);
            const double gain = filterref::Db(filterref::SineAmplitude(middle, f, rateOut, 0));
            EXPECT_NEAR(gain, b.db[i], 0.05) << rateOut << "/" << rateIn << " at " << f << " Hz";
        }
    }
}

} // namespace

namespace {

// A fractional conversion must not jitter in time: the output is the sine at the new rate with
// a residual far below it (taking the branch as the fraction times L - 1, one branch early for
// most outputs, leaves -72 dB at 6 kHz).
TEST(CResample, FractionalConversionIsCleanInTime) {
    const unsigned rateIn = 48000, rateOut = 44100;
    const double f = 6000;
    std::vector<float> in(2 * rateIn);
    for (size_t k = 0; k < in.size(); ++k) in[k] = float(std::sin(2 * kPi * f * double(k) / rateIn));
    CResample r;
    r.Init(rateOut, rateIn, 0.9f, 1);
    const std::vector<float> out = Resample(r, in, 4096);
    double s = 0, c = 0;
    const size_t from = rateOut / 2, to = 3 * rateOut / 2;
    for (size_t i = from; i < to; ++i) {
        s += out[i] * std::sin(2 * kPi * f * double(i) / rateOut);
        c += out[i] * std::cos(2 * kPi * f * double(i) / rateOut);
    }
    s *= 2.0 / (to - from), c *= 2.0 / (to - from);
    double residual = 0;
    for (size_t i = from; i < to; ++i) {
        const double w = 2 * kPi * f * double(i) / rateOut;
        residual += std::pow(out[i] - (s * std::sin(w) + c * std::cos(w)), 2);
    }
    residual = std::sqrt(residual / (to - from));
    EXPECT_LT(filterref::Db(residual / (std::hypot(s, c) / std::sqrt(2.0))), -80);
}

} // namespace

namespace {

// Rates the record readers take, far above any target: at 62.8 taps per input sample (cut-off
// 0.95) an exact table overflows from about 34 MHz, and a prime rate shares no factor with
// any target.
constexpr unsigned kHugeRates[] = {34200001, 40000001, 100000007, 2147483647};
constexpr unsigned kTargets[] = {1000, 48000, 199999};

std::uint64_t OutputsOf(std::uint64_t inputs, unsigned rateOut, unsigned rateIn) {
    return (inputs * rateOut + rateIn - 1) / rateIn; // outputs j with j rateIn / rateOut < inputs
}

TEST(CResample, LongestRecordFromHugeRatesHasItsLengthAndABoundedTable) {
    const std::vector<float> record(524288, 0.5f);
    for (unsigned rateIn : kHugeRates)
        for (unsigned rateOut : kTargets)
            for (float cutoff : {0.5f, 0.95f}) {
                SCOPED_TRACE(testing::Message() << rateIn << " -> " << rateOut << " at " << cutoff);
                CResample r;
                r.Init(rateOut, rateIn, cutoff, float(rateIn) / rateOut);
                EXPECT_LE(std::uint64_t(r.TapCount()), CResample::kMaxExactTaps);
                std::vector<float> out(record.size() + 1, -1.0f);
                const int written = r.Process(out.data(), record.data(), unsigned(record.size()));
                EXPECT_EQ(std::uint64_t(written), OutputsOf(record.size(), rateOut, rateIn));
                for (int i = 0; i < written; ++i) ASSERT_TRUE(std::isfinite(out[i])) << i;
            }
}

// A sine both rates carry (in the flat part of the pass band) keeps its frequency and level
// once the filter's span (about 31 outputs at cut-off 0.9) lies inside the signal; the input
// comes in blocks, as a long record would. Two coprime rates near each other take the same
// table in output time: there an input falls between its phases, and taking the nearest
// phase instead of interpolating leaves -71 dB.
TEST(CResample, SineFromHugeRatesKeepsItsFrequencyAndLevel) {
    struct Case { unsigned rateIn, rateOut; double f; };
    for (Case c : {Case{34200001, 1000, 210}, Case{40000001, 48000, 10000}, Case{100000007, 199999, 45000},
                   Case{2147483647, 48000, 10000}, Case{2147483647, 199999, 45000}, Case{199999, 199998, 45000}}) {
        SCOPED_TRACE(testing::Message() << c.rateIn << " -> " << c.rateOut << ", " << c.f << " Hz");
        const int wanted = 200;
        const std::uint64_t inputs = std::uint64_t(wanted) * c.rateIn / c.rateOut + 1;
        CResample r;
        r.Init(c.rateOut, c.rateIn, 0.9f, 1);
        std::vector<float> out;
        std::vector<float> block(1 << 16), converted(block.size() + 1);
        for (std::uint64_t at = 0; at < inputs; at += block.size()) {
            const unsigned n = unsigned(std::min<std::uint64_t>(block.size(), inputs - at));
            for (unsigned i = 0; i < n; ++i)
                block[i] = float(std::sin(2 * kPi * std::fmod(c.f * double(at + i) / c.rateIn, 1.0)));
            const int written = r.Process(converted.data(), block.data(), n);
            out.insert(out.end(), converted.begin(), converted.begin() + written);
        }
        ASSERT_EQ(out.size(), OutputsOf(inputs, c.rateOut, c.rateIn));
        // Least squares for a sine at f at the output rate over the outputs past the span.
        const size_t from = 60, to = out.size();
        double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
        for (size_t i = from; i < to; ++i) {
            const double w = 2 * kPi * std::fmod(c.f * double(i) / c.rateOut, 1.0);
            const double s = std::sin(w), co = std::cos(w);
            ss += s * s, sc += s * co, cc += co * co, ys += out[i] * s, yc += out[i] * co;
        }
        const double det = ss * cc - sc * sc;
        const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
        double residual = 0;
        for (size_t i = from; i < to; ++i) {
            const double w = 2 * kPi * std::fmod(c.f * double(i) / c.rateOut, 1.0);
            residual += std::pow(out[i] - (a * std::sin(w) + b * std::cos(w)), 2);
        }
        residual = std::sqrt(residual / double(to - from));
        EXPECT_NEAR(filterref::Db(std::hypot(a, b)), 0.0, 0.01);
        EXPECT_LT(filterref::Db(residual / (std::hypot(a, b) / std::sqrt(2.0))), -100);
    }
}

} // namespace

namespace {

// Every path writes exactly the outputs that lie before the end of the signal, ceil(n L / M),
// whether the signal comes whole or in blocks: the length a downsampled record gets must not
// depend on which table the rates happen to need.
TEST(CResample, EveryPathWritesTheOutputsBeforeTheSignalsEnd) {
    struct Case { unsigned rateOut, rateIn; const char* path; };
    const Case cases[] = {
        {7999, 8000, "fractional, one output less than inputs"},
        {44100, 48000, "fractional down"},
        {32000, 44100, "fractional down, cut-off lower"},
        {48000, 44100, "fractional up"},
        {24000, 48000, "integer down"},
        {96000, 48000, "integer up"},
        {1000, 34200001, "output time"},
    };
    for (const Case& c : cases)
        for (std::uint64_t n : {1u, 2u, 160u, 441u, 4801u, 524288u})
            for (unsigned block : {4096u, 97u}) {
                SCOPED_TRACE(testing::Message() << c.path << " " << c.rateIn << " -> " << c.rateOut << ", " << n
                                                << " inputs in blocks of " << block);
                CResample r;
                r.Init(c.rateOut, c.rateIn, 0.9f, 1);
                const std::vector<float> in(n, 0.5f);
                std::vector<float> out(OutputsOf(n, c.rateOut, c.rateIn) + 1);
                std::uint64_t total = 0;
                for (std::uint64_t at = 0; at < n; at += block) {
                    const unsigned count = unsigned(std::min<std::uint64_t>(block, n - at));
                    const std::uint64_t room = OutputsOf(count, c.rateOut, c.rateIn);
                    const int written = r.Process(out.data() + total, in.data() + at, count);
                    ASSERT_LE(std::uint64_t(written), room) << "at input " << at;
                    total += std::uint64_t(written);
                }
                EXPECT_EQ(total, OutputsOf(n, c.rateOut, c.rateIn));
            }
}

} // namespace
