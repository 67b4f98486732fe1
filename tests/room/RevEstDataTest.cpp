// Tests of the band-plan parameter set: plans and the bands a sampling rate drops, a decaying
// noise with one decay time in every band, a silent response, and the ratios.
#include "room/RevEstData.h"

#include "core/PirHeader.h"
#include "core/SampleBuffers.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

PirHeader Header(int fs, int n) {
    PirHeader h{};
    h.SampleRate = fs;
    h.SampleRateKHz = fs / 1000.0f;
    h.NumSamples = n;
    return h;
}

// White noise under an envelope falling 60 dB in t60, from a fixed linear congruential sequence.
std::vector<float> DecayingNoise(int fs, double seconds, double t60) {
    std::vector<float> x(static_cast<size_t>(seconds * fs));
    std::uint32_t state = 12345;
    for (size_t i = 0; i < x.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const double white = (static_cast<double>(state) / 4294967296.0 - 0.5) * 3.4641016;
        x[i] = static_cast<float>(white * std::pow(10.0, -3.0 * (i / static_cast<double>(fs)) / t60));
    }
    return x;
}

} // namespace

TEST(RevEstData, BandsKeptPerSamplingRate) {
    struct Case { int fs, perOctave, extended, bands; double top; };
    const Case cases[] = {
        {8000, 1, 0, 6, 2000},   // 4 kHz's upper edge 5657 Hz passes 4 kHz
        {8000, 3, 1, 19, 3150},  // 4 kHz third: 4490 Hz
        {16000, 1, 1, 8, 4000},  // 8 kHz octave: 11314 Hz
        {16000, 3, 1, 22, 6300}, // 8 kHz third: 8980 Hz
        {48000, 3, 1, 23, 8000},
        {48000, 1, 0, 7, 4000},
        {48000, 3, 0, 19, 5000},
    };
    for (const auto& c : cases) {
        CRevEstData data;
        data.SetBandMode(c.perOctave, c.extended);
        std::vector<float> x(static_cast<size_t>(c.fs / 2), 0.0f);
        x[10] = 1.0f;
        data.ComputeAllBands(x.data(), Header(c.fs, static_cast<int>(x.size())));
        EXPECT_EQ(data.nBands, c.bands) << c.fs << " " << c.perOctave;
        EXPECT_EQ(data.freq[data.nBands - 1], c.top);
        EXPECT_EQ(data.freq[0], 0.0);
        for (int i = 0; i < data.nBands; ++i) EXPECT_EQ(data.valid[i], 1);
    }
}

TEST(RevEstData, DecayingNoiseHasOneDecayTimeInEveryBand) {
    const int fs = 16000;
    const double t60 = 0.8;
    const auto x = DecayingNoise(fs, 2.0, t60);
    CRevEstData data;
    data.noiseMethod = 0;
    data.SetBandMode(1, 0);
    data.ComputeAllBands(x.data(), Header(fs, static_cast<int>(x.size())));
    ASSERT_EQ(data.nBands, 7);
    for (int i = 0; i < data.nBands; ++i) {
        SCOPED_TRACE(data.freq[i]);
        // One noise realisation: the band decays fluctuate, most in the narrow low bands and
        // over the short range of EDT.
        EXPECT_NEAR(data.t20[i], t60, 0.15 * t60);
        EXPECT_NEAR(data.t30[i], t60, 0.1 * t60);
        EXPECT_NEAR(data.edt[i], t60, 0.2 * t60);
        EXPECT_LT(data.rT30[i], -0.99);
        // Continuous exponential: C80 = 10 log10(exp(0.08 * 13.8155 / T) - 1); the wide band
        // averages over all frequencies, the low bands hold few periods in 80 ms.
        const double c80 = 10 * std::log10(std::exp(0.08 * 13.8155 / t60) - 1);
        if (data.freq[i] == 0) {
            EXPECT_NEAR(data.c80[i], c80, 0.3);
        } else if (data.freq[i] >= 1000) {
            EXPECT_NEAR(data.c80[i], c80, 2.0);
        }
    }
    EXPECT_NEAR(data.bassRatio, 1.0, 0.15);
    EXPECT_NEAR(data.trebleRatio, 1.0, 0.15);
}

TEST(RevEstData, SilentResponseGivesZerosMarkedValid) {
    CRevEstData data;
    data.SetBandMode(1, 0);
    data.t20[2] = 5.0;
    std::vector<float> x(8000, 0.0f);
    data.ComputeAllBands(x.data(), Header(16000, 8000));
    for (int i = 0; i < data.nBands; ++i) {
        EXPECT_EQ(data.valid[i], 1);
        EXPECT_EQ(data.t20[i], 0.0);
        EXPECT_EQ(data.c80[i], 0.0);
    }
    EXPECT_EQ(data.bassRatio, 0.0);
}

// A work buffer the system refuses is reported, and every value of the record stays as it was,
// the band count too (it would shrink for the low rate).
TEST(RevEstData, RefusedWorkBufferLeavesTheRecordUnchanged) {
    CRevEstData data;
    data.SetBandMode(3, 1);
    data.t20[4] = 0.7;
    data.valid[4] = 1;
    data.bassRatio = 1.25;
    data.name = "hall";
    const CRevEstData before = data;
    std::vector<float> x(8000, 0.0f);
    x[10] = 1.0f;
    RecordingMessages messages;
    SetSampleBufferAllocator([](std::size_t) -> float* { return nullptr; });
    const bool computed = data.ComputeAllBands(x.data(), Header(8000, 8000));
    SetSampleBufferAllocator(nullptr);
    EXPECT_FALSE(computed);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Memory allocation failed!"});
    EXPECT_EQ(data.nBands, before.nBands);
    EXPECT_EQ(std::memcmp(data.valid, before.valid, sizeof data.valid), 0);
    EXPECT_EQ(std::memcmp(data.t20, before.t20, sizeof data.t20), 0);
    EXPECT_EQ(data.bassRatio, 1.25);
    EXPECT_EQ(data.name, "hall");

    // With memory again the same call computes, at 8 kHz without the bands above 3150 Hz.
    EXPECT_TRUE(data.ComputeAllBands(x.data(), Header(8000, 8000)));
    EXPECT_TRUE(messages.shown.size() == 1);
    EXPECT_EQ(data.nBands, 19);
}

// The bass ratio refuses a present band not yet computed; the treble ratio does not look.
TEST(RevEstData, RatiosFromTheT20Values) {
    CRevEstData data;
    data.SetBandMode(1, 0); // 0, 125, 250, 500, 1000, 2000, 4000
    const double t20[] = {0, 2.0, 1.6, 1.0, 0.8, 0.6, 0.4};
    for (int i = 0; i < 7; ++i) { data.t20[i] = t20[i]; data.valid[i] = 1; }
    data.ComputeBassRatio();
    data.ComputeTrebleRatio();
    EXPECT_DOUBLE_EQ(data.bassRatio, 3.6 / 1.8);
    EXPECT_DOUBLE_EQ(data.trebleRatio, 1.0 / 1.8);
    data.valid[2] = 0;
    data.valid[6] = 0;
    data.ComputeBassRatio();
    data.ComputeTrebleRatio();
    EXPECT_EQ(data.bassRatio, 0.0);
    EXPECT_DOUBLE_EQ(data.trebleRatio, 1.0 / 1.8);
}

// Decays shorter than the low bands' ringing limit take the time-reversed pass; whichever
// value each band ends with, it is a positive time with a decay's (negative) correlation.
TEST(RevEstData, TimeReversedPassKeepsValidTimes) {
    struct Case { int fs; double t60; int perOctave; };
    const Case cases[] = {{8000, 0.05, 1}, {8000, 0.1, 3}, {48000, 0.03, 1}};
    for (const auto& c : cases) {
        const auto x = DecayingNoise(c.fs, 0.6, c.t60);
        CRevEstData data;
        data.noiseMethod = 0;
        data.SetBandMode(c.perOctave, 1);
        data.ComputeAllBands(x.data(), Header(c.fs, static_cast<int>(x.size())));
        for (int i = 0; i < data.nBands; ++i) {
            SCOPED_TRACE(testing::Message() << c.fs << " Hz, T " << c.t60 << ", band " << data.freq[i]);
            EXPECT_GT(data.t20[i], 0.0);
            EXPECT_GT(data.t30[i], 0.0);
            EXPECT_GT(data.edt[i], 0.0);
            EXPECT_LT(data.rT20[i], 0.0);
            EXPECT_LT(data.rT30[i], 0.0);
        }
    }
}

TEST(RevEstData, SecondDecayTimeReplacesOnlyWhenPositiveAndSmaller) {
    struct Case { double second, secondR, time, r, wantTime, wantR; };
    const Case cases[] = {
        {0.0, 0.0, 0.5, -0.99, 0.5, -0.99},    // failed fit
        {-0.2, 0.9, 0.5, -0.99, 0.5, -0.99},   // a rising curve
        {0.3, -0.95, 0.5, -0.99, 0.3, -0.95},  // shorter: time and correlation together
        {0.7, -0.98, 0.5, -0.99, 0.5, -0.99},  // longer: neither
        {0.5, -0.90, 0.5, -0.99, 0.5, -0.99},  // equal: the first stays
    };
    for (const auto& c : cases) {
        double time = c.time, r = c.r;
        TakeShorterDecayTime(c.second, c.secondR, time, r);
        EXPECT_EQ(time, c.wantTime) << c.second;
        EXPECT_EQ(r, c.wantR) << c.second;
    }
}
