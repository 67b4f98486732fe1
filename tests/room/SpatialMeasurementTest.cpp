// Tests of the spatial measurement's arithmetic: the period text, the limits of typed
// entries, the header of a measured pair, and the deconvolution of averaged captures of two
// known responses (the right one 6 dB hotter) back into those responses.
#include "room/SpatialMeasurement.h"

#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(SpatialMeasurement, PeriodTextAndListPositions) {
    EXPECT_EQ(SpatialPeriodText(131072, 44100), "2972.15 ms");
    EXPECT_EQ(SpatialPeriodText(65536, 48000), "1365.33 ms");
    struct Case { int rate, index; };
    for (Case c : {Case{32000, 0}, Case{48000, 2}, Case{96000, 4}, Case{22050, 0}})
        EXPECT_EQ(SpatialRateIndex(c.rate), c.index) << c.rate;
    EXPECT_EQ(SpatialSequenceIndex(262144), 2);
    EXPECT_EQ(SpatialSequenceIndex(1000), 0);
}

TEST(SpatialMeasurement, TypedEntriesAreClampedToTheirLimits) {
    struct Case { int averages, expectedAverages; float cutoff, expectedCutoff, difference, expectedDifference; };
    for (Case c : {Case{0, 1, 10, 20, 75, 50}, Case{-3, 1, 2500, 2000, -80, -50}, Case{5, 5, 50, 50, 6, 6}}) {
        EXPECT_EQ(ClampSpatialAverages(c.averages), c.expectedAverages);
        EXPECT_EQ(ClampPinkCutoff(c.cutoff), c.expectedCutoff);
        EXPECT_EQ(ClampChannelDifference(c.difference), c.expectedDifference);
    }
}

TEST(SpatialMeasurement, HeaderCarriesThePeriodAndTheAverages) {
    SpatialMeasureSettings settings;
    settings.SampleRate = 44100;
    settings.SequenceLength = 131072;
    settings.NumAverages = 3;
    const PirHeader h = SpatialMeasureHeader(settings);
    EXPECT_FLOAT_EQ(h.SampleRateKHz, 44.1f);
    EXPECT_EQ(h.SampleRate, 44100);
    EXPECT_EQ(h.NumSamples, 131072);
    EXPECT_EQ(h.InputDevice, 0);
    EXPECT_EQ(h.Sensitivity, 1.0f);
    EXPECT_EQ(h.RecordKind, 3);
    EXPECT_EQ(h.MeasuredFlag, 1);
    EXPECT_EQ(h.NumAverages, 3);
    EXPECT_EQ(h.DualChFilter, 0);
    EXPECT_EQ(h.ExcitationType, 4);
}

TEST(SpatialMeasurement, DeconvolutionGivesBackBothResponsesAtEqualScale) {
    // Periodic excitation e; each capture is P periods of e circularly convolved with a
    // response, summed. The right response is 6 dB hotter and the channel difference
    // takes that back. The left response starts with a direct sound; the right one, like a
    // figure-of-eight microphone's, has none and starts 150 samples later. After the
    // deconvolution the earlier onset lies at 300, also when the pair arrives at the end of
    // a period and the right response wraps round to its start.
    const int n = 4096;
    struct Tap { int at; float gain; };
    const Tap leftTaps[] = {{0, 0.8f}, {100, -0.3f}};
    const Tap rightTaps[] = {{150, 0.6f}, {200, 0.2f}};
    const float hotter = 2.0f;
    unsigned state = 7;
    std::vector<float> excitation(n);
    for (float& v : excitation) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    }
    auto expected = [&](const Tap* taps, int i) {
        float sum = 0;
        for (int t = 0; t < 2; ++t)
            if (i == 300 + taps[t].at)
                sum += taps[t].gain;
        return sum;
    };
    DeviceSettings device;
    for (int start : {1000, n - 100})
        for (int periods : {1, 4}) {
            std::vector<float> left(n, 0.0f), right(n, 0.0f);
            for (int i = 0; i < n; ++i)
                for (int t = 0; t < 2; ++t) {
                    auto delayed = [&](int at) { return excitation[static_cast<std::size_t>(((i - start - at) % n + n) % n)]; };
                    left[static_cast<std::size_t>(i)] += periods * leftTaps[t].gain * delayed(leftTaps[t].at);
                    right[static_cast<std::size_t>(i)] += periods * hotter * rightTaps[t].gain * delayed(rightTaps[t].at);
                }
            std::vector<float> exc(excitation), outLeft(n), outRight(n);
            DeconvolveSpatialPair(exc.data(), left.data(), right.data(), n, periods, outLeft.data(), outRight.data(),
                                  device, static_cast<float>(20 * std::log10(hotter)));
            for (int i = 0; i < n; ++i) {
                ASSERT_NEAR(outLeft[static_cast<std::size_t>(i)], expected(leftTaps, i), 1e-3)
                    << "start " << start << ", " << periods << " periods, sample " << i;
                ASSERT_NEAR(outRight[static_cast<std::size_t>(i)], expected(rightTaps, i), 1e-3)
                    << "start " << start << ", " << periods << " periods, sample " << i;
            }
        }
}
