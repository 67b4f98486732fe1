// The time record: gate RMS and crest factor with their units and gate limits, the export
// of both channels, and the channel switch of the graph over the last-block buffers.
#include "ir/TimeRecord.h"
#include "dsp/MathConstants.h"

#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"

#include "GraphModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {


std::vector<float> Square(int count, float amplitude) {
    std::vector<float> x(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        x[static_cast<std::size_t>(i)] = i % 2 ? -amplitude : amplitude;
    return x;
}

}  // namespace

// A sine's RMS is its peak over sqrt(2), its crest factor sqrt(2) (3.0 dB).
TEST(TimeRecordStatistics, SineRmsAndCrest) {
    std::vector<float> x(4800);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(0.3 * std::sin(2 * kPi * 1000.0 * static_cast<double>(i) / 48000.0));
    struct Case { int cursor, marker; const char* prefix; };
    for (Case c : {Case{0, -1, "RMS = "}, Case{1000, 1047, "Gated values:\nRMS = "}, Case{2055, 1000, "Gated values:\nRMS = "}}) {
        const std::string text = TimeRecordGateStatistics(x.data(), 4800, c.cursor, c.marker, 2.0f);
        ASSERT_EQ(text.rfind(c.prefix, 0), 0u) << text;
        double rms = 0;
        char unit[3] = {};
        double crest = 0;
        ASSERT_EQ(std::sscanf(text.c_str() + std::string(c.prefix).size(), "%lf %2c\nCrest = %lf dB", &rms, unit, &crest), 3) << text;
        EXPECT_STREQ(unit, "mV");
        EXPECT_NEAR(rms, 600.0 / std::sqrt(2.0), 0.01) << text;
        EXPECT_EQ(text.substr(text.size() - 15), "\nCrest = 3.0 dB") << text;
    }
}

// Square waves of +-a have an RMS of exactly a and a crest of 0 dB; the unit steps at each
// power of a thousand, strictly above it.
TEST(TimeRecordStatistics, UnitsOfTheRms) {
    struct Case { float amplitude; const char* text; };
    const Case cases[] = {
        {2e6f, "RMS = 2.000 MV\nCrest = 0.0 dB"},
        {1500.0f, "RMS = 1.500 KV\nCrest = 0.0 dB"},
        {2.0f, "RMS = 2.000 V \nCrest = 0.0 dB"},
        {1.0f, "RMS = 1000.000 mV\nCrest = 0.0 dB"},
        {0.005f, "RMS = 5.000 mV\nCrest = 0.0 dB"},
        {3e-6f, "RMS = 3.000 uV\nCrest = 0.0 dB"},
        {4e-9f, "RMS = 4.000 nV\nCrest = 0.0 dB"},
        {0.0f, "RMS = 0.000 pV\nCrest = 0.0 dB"}, // silence: crest ratio 1
    };
    for (const Case& c : cases) {
        const std::vector<float> x = Square(64, c.amplitude);
        EXPECT_EQ(TimeRecordGateStatistics(x.data(), 64, 5, -1, 1.0f), c.text) << c.amplitude;
    }
}

TEST(TimeRecordStatistics, GateOfFewerThanTenSamplesIsRefused) {
    const std::vector<float> x = Square(100, 0.5f);
    struct Case { int count, cursor, marker; bool refused; };
    const Case cases[] = {
        {100, 40, 49, false}, // 10 samples inclusive
        {100, 40, 48, true},
        {100, 49, 40, false}, // marker before the cursor
        {100, 48, 40, true},
        {100, 40, 40, true},
        {9, 0, -1, true},     // a whole block of 9 samples
        {10, 0, -1, false},
    };
    for (const Case& c : cases) {
        const std::string text = TimeRecordGateStatistics(x.data(), c.count, c.cursor, c.marker, 1.0f);
        if (c.refused)
            EXPECT_EQ(text, "Gate length short!") << c.cursor << " " << c.marker;
        else
            EXPECT_EQ(text.find("500.000 mV"), text.find("RMS = ") + 6) << text;
    }
}

TEST(TimeRecordExport, BothChannelsWithTheShownChannelsScale) {
    const float left[] = {0.5f, -0.25f};
    const float right[] = {0.125f, 1.0f};
    const std::vector<std::string> expected = {
        "Time Record",
        "NumSamples = 2",
        "SamplingRate = 48000 Hz",
        "FullScale = 2.000000 V",
        "Left(V)          Right(V)",
        "1.000000E+00\t2.500000E-01",
        "-5.000000E-01\t2.000000E+00",
    };
    EXPECT_EQ(TimeRecordExportLines(left, right, 2, 48000, 2.0f), expected);

    const std::vector<float> block(8192, 0.0f);
    EXPECT_EQ(TimeRecordExportLines(block.data(), block.data(), 8192, 48000, 1.0f).size(), 5u + 8192u);
}

TEST(TimeRecordModel, ChannelSwitchKeepsTheViewAndRescales) {
    ASSERT_TRUE(AllocGlobalBuffers());
    AnalyzerParams params;
    params.FftLength = 8192;
    params.SampleRate = 44100;
    params.InFullScaleL = 2.0f;
    params.ExtGainL = 4.0f;
    params.InFullScaleR = 1.0f;
    params.ExtGainR = 0.0f; // counts as 1
    GetLeftBlockBuffer()[100] = 0.5f;
    GetRightBlockBuffer()[200] = -0.01f;

    TimeRecordModel m;
    m.SetChannel(0, params, true);
    LayOut(m, 500, 300);
    EXPECT_EQ(m.Count(), 8192);
    EXPECT_EQ(m.SampleRate(), 44100);
    EXPECT_FLOAT_EQ(m.VoltsPerUnit(), 0.5f);
    EXPECT_FLOAT_EQ(m.AmplitudeUnit(), 0.5f / 32768);
    EXPECT_EQ(m.TitleText().substr(0, 11), "Time record");
    m.ZoomIn();
    m.GainUp();
    m.SetCursor(120);
    m.SetMarker(300);

    m.SetChannel(1, params, false);
    EXPECT_EQ(m.Channel(), 1);
    EXPECT_EQ(m.PixelsPerSample(), 2);
    EXPECT_EQ(m.VerticalScale(), 256);
    EXPECT_EQ(m.Cursor(), 120);
    EXPECT_EQ(m.Marker(), 300);
    EXPECT_FLOAT_EQ(m.VoltsPerUnit(), 1.0f);
    EXPECT_FLOAT_EQ(m.AmplitudeUnit(), 0.0625f / 32768); // a small peak counts as 0.0625

    m.SetChannel(0, params, true);
    EXPECT_EQ(m.PixelsPerSample(), 1);
    EXPECT_EQ(m.VerticalScale(), 512);
    EXPECT_EQ(m.Cursor(), 0);
    EXPECT_FALSE(m.HasMarker());

    // Both columns of the export whatever the shown channel, at its scale.
    const std::vector<std::string> lines = m.ExportLines();
    ASSERT_EQ(lines.size(), 8197u);
    EXPECT_EQ(lines[5 + 100], "2.500000E-01\t0.000000E+00");
    EXPECT_EQ(lines[5 + 200], "0.000000E+00\t-5.000000E-03");
    GetLeftBlockBuffer()[100] = 0;
    GetRightBlockBuffer()[200] = 0;
}

// A block longer than the buffers hold is cut to them.
TEST(TimeRecordModel, CountNeverPassesTheBlockBuffers) {
    ASSERT_TRUE(AllocGlobalBuffers());
    AnalyzerParams params;
    params.FftLength = 4 * kBlockBufferSamples;
    TimeRecordModel m;
    m.SetChannel(1, params, true);
    EXPECT_EQ(m.Count(), kBlockBufferSamples);
}
