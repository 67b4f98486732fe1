// tests/directivity/DirectivityResponseTest.cpp — impulse responses into magnitude curves: the
// span each gate takes, a unit impulse, a first-order low-pass against its closed form, and
// .pir files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "core/PirFile.h"
#include "directivity/DirectivityData.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

namespace {

constexpr float kRate = 48000;

std::vector<float> Impulse(int count, int at) {
    std::vector<float> x(count, 0.0f);
    x[at] = 1;
    return x;
}

} // namespace

TEST(DirectivityResponse, SpanOfEachGate) {
    struct Case {
        const char* name;
        int count;
        int peak;
        DirectivityGate gate;
        ResponseSpan span;
    } cases[] = {
        // b = 48000 / 50 = 960 samples per period of the lowest frequency.
        {"from the maximum, 1000 samples: 2048 halved to 512", 1000, 900, {kGateFromMaximum}, {488, 512, 512}},
        {"from the maximum, 20 samples before the rise", 8192, 100, {kGateFromMaximum}, {80, 2048, 2048}},
        {"from the maximum, rise within 20 samples", 8192, 12, {kGateFromMaximum}, {12, 2048, 2048}},
        {"from the start", 8192, 100, {kGateFromStart}, {0, 4096, 4096}},
        {"from the start, short record", 3000, 100, {kGateFromStart}, {0, 2048, 2048}},
        {"gate of 50 ms from 10 ms", 20000, 100, {kGateWindow, 10, 50}, {480, 8192, 2400}},
        {"gate of 5 ms: 240 samples in 1024", 20000, 100, {kGateWindow, 10, 5}, {480, 1024, 240}},
        {"gate past the end is cut", 3000, 100, {kGateWindow, 10, 100}, {480, 8192, 2519}},
        {"gate of 2 ms is too short", 8192, 100, {kGateWindow, 10, 2}, {80, 2048, 2048}},
        {"record too short for the gate", 900, 100, {kGateWindow, 10, 50}, {80, 512, 512}},
    };
    for (const Case& c : cases) {
        const std::vector<float> x = Impulse(c.count, c.peak);
        const ResponseSpan span = ChooseResponseSpan(x.data(), c.count, kRate, 50, c.gate);
        EXPECT_EQ(span.Start, c.span.Start) << c.name;
        EXPECT_EQ(span.FftLength, c.span.FftLength) << c.name;
        EXPECT_EQ(span.Used, c.span.Used) << c.name;
    }
}

// The forward FFT scales by 1/N, so a unit impulse has power 1/N^2 in every bin.
TEST(DirectivityResponse, UnitImpulseIsFlatAtTheScalingsLevel) {
    for (int smoothing : {1, 3, 12}) {
        CDirectivityData set;
        set.SelectBands(50, 20000);
        set.Smoothing = smoothing;
        const std::vector<float> x = Impulse(8192, 100);
        ASSERT_TRUE(set.AddResponse(x.data(), 8192, kRate, 15, DirectivityGate{}));
        EXPECT_EQ(set.FftLength, 2048);
        EXPECT_EQ(set.Angles, (std::vector<float>{15}));
        for (int k = 0; k < set.FrequencyCount(); ++k)
            ASSERT_NEAR(set.Curves[0][k], -20 * std::log10(2048.0), 0.01) << set.Frequencies[k] << " Hz, 1/" << smoothing;
    }
}

// h[n] = (1 - a) a^n has |H|^2 = (1 - a)^2 / (1 - 2a cos w + a^2). With 1/12-octave smoothing
// the curve bends little enough within a band that the smoothed value stays within 0.05 dB.
// A list from 10 Hz asks for the longest FFT, so that averaging whole bins adds little.
TEST(DirectivityResponse, FirstOrderLowPassMatchesItsMagnitude) {
    const double a = std::exp(-2 * std::numbers::pi * 1000 / kRate);
    std::vector<float> x(16384, 0.0f);
    for (int n = 0; n < 4000; ++n)
        x[10 + n] = static_cast<float>((1 - a) * std::pow(a, n));
    CDirectivityData set;
    set.SelectBands(10, 20000);
    set.Smoothing = 12;
    ASSERT_TRUE(set.AddResponse(x.data(), static_cast<int>(x.size()), kRate, 0, DirectivityGate{}));
    EXPECT_EQ(set.FftLength, 16384);
    const double floor = -20 * std::log10(static_cast<double>(set.FftLength));
    for (int k = 0; k < set.FrequencyCount(); ++k) {
        const double w = 2 * std::numbers::pi * set.Frequencies[k] / kRate;
        const double analytic = 10 * std::log10((1 - a) * (1 - a) / (1 - 2 * a * std::cos(w) + a * a));
        EXPECT_NEAR(set.Curves[0][k] - floor, analytic, 0.05) << set.Frequencies[k] << " Hz";
    }
}

TEST(DirectivityResponse, PirFilesAddTheirResponseOrLeaveTheSet) {
    TempFolder folder;
    PirHeader header = NewDocumentHeader(48000, false, 10);
    header.NumSamples = 4096;
    const std::vector<float> x = Impulse(4096, 50);
    const auto good = folder / "box_deg30.pir";
    {
        std::ofstream out(good, std::ios::binary);
        ASSERT_TRUE(WritePirFile(out, header, x.data(), ""));
    }
    const auto bad = folder / "bad.pir";
    WriteWholeFile(bad, "not a response at all, only text");

    RecordingMessages messages;
    CDirectivityData set;
    EXPECT_FALSE(set.ReadPirFile((folder / "missing.pir").string(), 0, {}));
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Can't open the .PIR file"}));
    EXPECT_FALSE(set.ReadPirFile(bad.string(), 0, {}));
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(set.FrequencyCount(), 0);

    ASSERT_TRUE(set.ReadPirFile(good.string(), 30, {}));
    EXPECT_EQ(set.FrequencyCount(), 209); // the usual list, chosen by the first file
    EXPECT_EQ(set.Angles, (std::vector<float>{30}));
    EXPECT_NEAR(set.Curves[0][100], -20 * std::log10(2048.0), 0.01);
}
