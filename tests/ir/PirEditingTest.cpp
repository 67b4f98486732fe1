// The impulse-response view's record edits against analytic expectations on small records:
// rotation, truncation, DC removal, scaling, resampling, the decay-end estimate and the
// scale-model conversion.
#include "ir/PirEditing.h"
#include "dsp/MathConstants.h"

#include "dsp/AirAbsorption.h"

#include "core/MeterSettingsRecords.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {


std::vector<float> Ramp(int count) {
    std::vector<float> s(static_cast<std::size_t>(count));
    std::iota(s.begin(), s.end(), 0.0f);
    return s;
}

PirHeader Header(int count, int rate = 48000, int kind = kRecordImpulseResponse) {
    PirHeader h{};
    h.SampleRate = rate;
    h.SampleRateKHz = static_cast<float>(rate) / 1000.0f;
    h.NumSamples = count;
    h.RecordKind = kind;
    h.MarkerPos = -1;
    return h;
}

// Least-squares amplitude of a sinusoid of `frequency` over out[first .. last-1], and the
// RMS of what is left; a wrong frequency leaves a residual as large as the signal.
void FitSine(const std::vector<float>& out, int first, int last, double frequency, double rate, double* amplitude,
             double* residual) {
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (int i = first; i < last; ++i) {
        const double s = std::sin(2 * kPi * frequency * i / rate);
        const double c = std::cos(2 * kPi * frequency * i / rate);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += out[static_cast<std::size_t>(i)] * s;
        yc += out[static_cast<std::size_t>(i)] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    *amplitude = std::hypot(a, b);
    double r = 0;
    for (int i = first; i < last; ++i) {
        const double model = a * std::sin(2 * kPi * frequency * i / rate) + b * std::cos(2 * kPi * frequency * i / rate);
        const double d = out[static_cast<std::size_t>(i)] - model;
        r += d * d;
    }
    *residual = std::sqrt(r / (last - first));
}

}  // namespace

TEST(PirEditing, RotationPutsTheCursorSampleFirst) {
    struct Case { int cursor; std::vector<float> expected; };
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {7, {7, 0, 1, 2, 3, 4, 5, 6}},
        {3, {3, 4, 5, 6, 7, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<float> s = Ramp(8);
        EXPECT_TRUE(RotateRecordAtCursor(s.data(), 8, c.cursor));
        EXPECT_EQ(s, c.expected) << "cursor " << c.cursor;
    }
    std::vector<float> s = Ramp(8);
    EXPECT_FALSE(RotateRecordAtCursor(s.data(), 8, 8));
    EXPECT_EQ(s, Ramp(8));
}

TEST(PirEditing, TruncationKeepsCursorToMarkerWithoutTheLaterEnd) {
    struct Case { int cursor, marker, count, first; };
    const Case cases[] = {
        {5000, 3000, 2000, 3000},  // cursor after the marker
        {3000, 4024, 1024, 3000},  // the shortest interval taken
        {0, 9999, 9999, 0},        // the whole record but its last sample
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        std::vector<float> s = Ramp(10000);
        PirHeader h = Header(10000);
        ASSERT_TRUE(TruncateRecord(s.data(), h, c.cursor, c.marker)) << c.cursor << " " << c.marker;
        EXPECT_EQ(h.NumSamples, c.count);
        EXPECT_EQ(s[0], static_cast<float>(c.first));
        EXPECT_EQ(s[static_cast<std::size_t>(c.count - 1)], static_cast<float>(c.first + c.count - 1));
        for (int i = c.count; i < 10000; ++i)
            ASSERT_EQ(s[static_cast<std::size_t>(i)], 0.0f) << "sample " << i << " past the new end";
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST(PirEditing, TruncationRefusesWithoutMarkerOrWithAShortInterval) {
    struct Case { int cursor, marker; const char* message; };
    const Case cases[] = {
        {3000, -1, "Please set cursor and marker!"},
        {3000, 10000, "Please set cursor and marker!"},  // a marker past the record is none
        {3000, 4023, "Cursor-marker interval must contain at least 1024 samples!"},
        {4023, 3000, "Cursor-marker interval must contain at least 1024 samples!"},
        {3000, 3000, "Cursor-marker interval must contain at least 1024 samples!"},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        std::vector<float> s = Ramp(10000);
        PirHeader h = Header(10000);
        EXPECT_FALSE(TruncateRecord(s.data(), h, c.cursor, c.marker));
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.cursor << " " << c.marker;
        EXPECT_EQ(h.NumSamples, 10000);
        EXPECT_EQ(s, Ramp(10000));
    }
}

TEST(PirEditing, RemovingDcLeavesZeroMeanAndTheSignal) {
    const int n = 4800;  // 100 whole periods of 1 kHz at 48 kHz
    std::vector<float> s(n);
    for (int i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] = 0.25f + 0.5f * static_cast<float>(std::sin(2 * kPi * 1000 * i / 48000.0));
    RemoveDc(s.data(), n);
    double mean = 0;
    for (float v : s)
        mean += v;
    EXPECT_NEAR(mean / n, 0.0, 1e-6);
    for (int i = 0; i < n; i += 7)
        ASSERT_NEAR(s[static_cast<std::size_t>(i)], 0.5 * std::sin(2 * kPi * 1000 * i / 48000.0), 1e-5) << i;

    float untouched = 3;
    RemoveDc(&untouched, 0);
    EXPECT_EQ(untouched, 3.0f);
}

TEST(PirEditing, ScalingCoversTheGatedPartOrTheWholeRecord) {
    struct Case { bool gated; int cursor, marker; int first, last; bool whole; };
    const Case cases[] = {
        {true, 2, 5, 2, 5, false},  // both ends of the gate included
        {true, 5, 2, 2, 5, false},
        {true, 2, -1, 0, 9, true},  // gated without a marker: the whole record
        {false, 2, 5, 0, 9, true},
    };
    for (const Case& c : cases) {
        std::vector<float> s(10, 1.0f);
        EXPECT_EQ(ScaleRecord(s.data(), 10, -2.5f, c.gated, c.cursor, c.marker), c.whole);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(s[static_cast<std::size_t>(i)], i >= c.first && i <= c.last ? -2.5f : 1.0f)
                << "gated " << c.gated << " cursor " << c.cursor << " marker " << c.marker << " sample " << i;
    }
}

TEST(PirEditing, ScaledPeakMagnitudeKeepsTheDisplayScale) {
    struct Case { float peak, factor, expected; };
    for (Case c : {Case{0.5f, -1.0f, 0.5f}, Case{0.5f, 4.0f, 2.0f}, Case{0.5f, -0.5f, 0.25f}, Case{1e-6f, 1e-6f, 1e-9f},
                   Case{0.5f, 0.0f, 1e-9f}})
        EXPECT_FLOAT_EQ(ScaledPeakMagnitude(c.peak, c.factor), c.expected) << c.peak << " x " << c.factor;
}

TEST(PirEditing, EditedTitleDropsTheLastExtension) {
    struct Case { const char* title; const char* expected; };
    for (Case c : {Case{"room.pir", "room-res"}, Case{"a.b.pir", "a.b-res"}, Case{"room", "room-res"},
                   Case{".pir", ".pir-res"}, Case{"", "-res"}})
        EXPECT_EQ(EditedRecordTitle(c.title, "-res"), c.expected) << c.title;
}

TEST(PirEditing, EditedRecordIsProposedBesideItsFileUnderItsTitle) {
    struct Case { const char* path; const char* title; const char* expected; };
    for (Case c : {Case{"/data/hall/room.pir", "room-res", "/data/hall/room-res.pir"},
                   Case{"/data/a.b/room", "room-res", "/data/a.b/room-res.pir"},
                   Case{"unnamed1", "Untitled-res", "Untitled-res.pir"}, Case{"", "-res", "-res.pir"},
                   Case{"/room.pir", "room-sm", "/room-sm.pir"}})
        EXPECT_EQ(EditedRecordPath(c.path, c.title), c.expected) << c.path;
}

TEST(PirEditing, ResamplingKeepsFrequencyAndScalesAnImpulseResponseByTheRateRatio) {
    struct Case { int kind, rate; unsigned newRate; double frequency; double gain; };
    const Case cases[] = {
        {kRecordSignal, 48000, 24000, 1000, 1.0},
        {kRecordImpulseResponse, 48000, 24000, 1000, 2.0},
        {kRecordDualChannelResponse, 48000, 24000, 1000, 2.0},
        {kRecordSignal, 44100, 32000, 3000, 1.0},
        {kRecordImpulseResponse, 44100, 32000, 3000, 44100.0 / 32000.0},
        {kRecordImpulseResponse, 96000, 8000, 500, 12.0},
    };
    for (const Case& c : cases) {
        const int n = c.rate;  // one second
        std::vector<float> in(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            in[static_cast<std::size_t>(i)] = 0.5f * static_cast<float>(std::sin(2 * kPi * c.frequency * i / c.rate));
        std::vector<float> out(static_cast<std::size_t>(n + 1));
        PirHeader h = Header(n, c.rate, c.kind);
        const int m = ResampleRecord(h, in.data(), c.newRate, 0.9f, out.data());
        EXPECT_NEAR(m, static_cast<double>(c.newRate), 1.0) << c.rate << " -> " << c.newRate;
        EXPECT_EQ(h.NumSamples, m);
        EXPECT_EQ(h.SampleRate, static_cast<int>(c.newRate));
        EXPECT_FLOAT_EQ(h.SampleRateKHz, static_cast<float>(c.newRate) / 1000.0f);
        double amplitude = 0, residual = 0;
        FitSine(out, m / 10, m - m / 10, c.frequency, c.newRate, &amplitude, &residual);
        EXPECT_NEAR(amplitude, 0.5 * c.gain, 0.5 * c.gain * 2e-3) << c.kind << " " << c.rate << " -> " << c.newRate;
        EXPECT_LT(residual, 0.5 * c.gain * 2e-3) << c.kind << " " << c.rate << " -> " << c.newRate;
    }
}

TEST(PirEditing, ResamplingRefusesARateThatIsNotLower) {
    for (unsigned newRate : {48000u, 96000u}) {
        RecordingMessages messages;
        std::vector<float> in(1000, 0.5f), out(1001, 7.0f);
        PirHeader h = Header(1000);
        EXPECT_EQ(ResampleRecord(h, in.data(), newRate, 0.9f, out.data()), -1);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"New samping rate must be lower than current one!"});
        EXPECT_EQ(h.SampleRate, 48000);
        EXPECT_EQ(h.NumSamples, 1000);
        EXPECT_EQ(out[0], 7.0f);
    }
}

// Energies that are constant within segments of `length` samples.
std::vector<float> SegmentEnergies(int n, int length, const std::vector<double>& levels) {
    std::vector<float> e(static_cast<std::size_t>(n), static_cast<float>(levels.back()));
    for (std::size_t k = 0; k < levels.size(); ++k)
        for (int i = 0; i < length; ++i)
            if (static_cast<int>(k) * length + i < n)
                e[k * static_cast<std::size_t>(length) + static_cast<std::size_t>(i)] = static_cast<float>(levels[k]);
    return e;
}

TEST(PirEditing, DecayEndIsHalfWayFromThePeakToTheNoise) {
    struct Case { const char* name; int n, fs, length; std::vector<double> levels; int expected; };
    std::vector<Case> cases;
    {
        // 1 s at 48 kHz: 25 segments of 1920. Peak in segment 0; decays 7 dB a segment to a
        // floor of 1e-6 from segment 10; segment 8 (10^-5.6) is the first below 4 x floor.
        std::vector<double> v{1.0};
        for (int k = 1; k < 10; ++k)
            v.push_back(std::pow(10.0, -0.7 * k));
        v.push_back(1e-6);
        cases.push_back({"1 s", 48000, 48000, 1920, v, 1920 * (1 + 8) / 2});
    }
    {
        // 1600 samples are 33 ms: 16 segments of 100. No segment between the peak and the
        // floor lies below 4 x floor, so the end is the floor's first segment, 3.
        cases.push_back({"short", 1600, 48000, 100, {1, 1, 1, 0.01}, 100 * (1 + 3) / 2});
    }
    {
        // 30 s at 1 kHz would be 750 segments: 512 of 58. Peak in segment 100, then 0.9 a
        // segment down to a floor of 1e-4 from segment 188; 0.9^75 < 4e-4 first at 175.
        std::vector<double> v(100, 0.5);
        for (int m = 0; m < 88; ++m)
            v.push_back(std::pow(0.9, m));
        v.push_back(1e-4);
        cases.push_back({"long", 30000, 1000, 58, v, 58 * (101 + 175) / 2});
    }
    {
        // Halving every segment to the end: the smallest (24) is pulled back out of the
        // last tenth to 21, and nothing before it is below 4 x the mean of 21 .. 24.
        std::vector<double> v;
        for (int k = 0; k < 25; ++k)
            v.push_back(std::pow(0.5, k));
        cases.push_back({"no floor", 48000, 48000, 1920, v, 1920 * (1 + 21) / 2});
    }
    for (const Case& c : cases) {
        const std::vector<float> e = SegmentEnergies(c.n, c.length, c.levels);
        EXPECT_EQ(EstimateDecayEnd(e.data(), c.n, c.fs), c.expected) << c.name;
    }
}

namespace {

// Model air at 20 C and 30 %, target air at 20 C and 50 %, as the settings start.
ScaleModelSettings Settings(double scale, bool compensate, bool estimateDistance = true, double distance = 1) {
    ScaleModelSettings s;
    s.Scaling = scale;
    s.CompensateAirAbsorption = compensate ? 1 : 0;
    s.EstimateDistance = estimateDistance ? 1 : 0;
    s.ReferenceDistance = distance;
    return s;
}

}  // namespace

TEST(PirEditing, ScaleModelWithoutCompensationOnlyRelabelsTheRate) {
    struct Case { int fs; double scale; int rate; };
    for (Case c : {Case{192000, 10, 19200}, Case{48000, 7, 6857}, Case{44100, 4, 11025}, Case{48000, 1000, 48}}) {
        const std::vector<float> in = Ramp(3000);
        std::vector<float> work(3000), out(3000);
        EXPECT_EQ(ConvertScaleModelResponse(in.data(), 3000, c.fs, Settings(c.scale, false), work.data(), out.data()),
                  c.rate)
            << c.fs << " / " << c.scale;
        EXPECT_EQ(out, in);
    }
}

TEST(PirEditing, ScaleModelInTheTargetsOwnAirAtFullScaleOnlyLowPasses) {
    // Scale 1 with the model's air equal to the target's: every gain is exp(0), and what is
    // left is the 65-tap low-pass (32 samples late).
    const int n = 48000;
    std::vector<float> in(n);
    for (int i = 0; i < n; ++i)
        in[static_cast<std::size_t>(i)] = 0.5f * static_cast<float>(std::sin(2 * kPi * 1500 * i / 48000.0));
    ScaleModelSettings settings = Settings(1, true);
    settings.TargetTemperature = settings.ModelTemperature = 15;
    settings.TargetHumidity = settings.ModelHumidity = 70;
    std::vector<float> work(n), out(n);
    EXPECT_EQ(ConvertScaleModelResponse(in.data(), n, 48000, settings, work.data(), out.data()), 48000);
    for (int i = 1024; i < n - 1024; ++i)
        ASSERT_NEAR(out[static_cast<std::size_t>(i + 32)], in[static_cast<std::size_t>(i)], 1e-3) << i;
}

TEST(PirEditing, ScaleModelCompensationGrowsWithThePathUntilTheDecayEnds) {
    // A tone at fs / 4 (12 kHz, bin 256): amplitude 2 in the first 40 ms segment, 1 up to
    // segment 20, then a floor of 0.25, each change where the tone is 0. The decay then ends
    // half way between segment 1 and segment 20: 1920 (1 + 20) / 2 = 20160. The model's air
    // absorbs 12 kHz more than ten times the target's air absorbs 1.2 kHz, so the tone grows
    // by exp((a_model(12 kHz) - 10 a_target(1.2 kHz)) c (min(t, 20160) - origin) / fs), which
    // a frame centre (a multiple of 256) shows alone; the low-pass adds 32 samples.
    const int n = 48000, fs = 48000, decayEnd = 20160;
    const ScaleModelSettings base = Settings(10, true);
    CAirAbsorption model, target;
    model.SetConditions(base.ModelTemperature, base.ModelHumidity, 1.0);
    target.SetConditions(base.TargetTemperature, base.TargetHumidity, 1.0);
    const double c = model.SpeedOfSound();
    const double growth = model.AttenuationNp(12000) - 10 * target.AttenuationNp(1200);
    ASSERT_GT(growth * c * (decayEnd - 300) / fs, 1.0) << "a growth the test can see";
    std::vector<float> in(n);
    for (int i = 0; i < n; ++i) {
        const double amplitude = i <= 1920 ? 2.0 : i <= 38400 ? 1.0 : 0.25;
        in[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * std::cos(kPi / 2 * i));
    }
    struct Case { bool estimateDistance; int spikeAt; int origin; };
    const Case cases[] = {
        {true, -1, 300},  // a dual-channel measurement: the direct sound at 300
        {false, 5000, 5000 - static_cast<int>(10.0 / c * fs)},  // 10 m before the peak
    };
    for (const Case& k : cases) {
        std::vector<float> record = in;
        if (k.spikeAt >= 0)
            record[static_cast<std::size_t>(k.spikeAt)] = 3.0f;
        std::vector<float> work(n), out(n);
        ConvertScaleModelResponse(record.data(), n, fs, Settings(10, true, k.estimateDistance, 10.0), work.data(),
                                  out.data());
        for (int q = 1024; q < n - 1024; q += 256) {
            if (std::abs(q - 1920) < 512 || std::abs(q - 38400) < 512 || std::abs(q - k.spikeAt) < 512)
                continue;
            const double elapsed = q < k.origin ? 0.0 : static_cast<double>(std::min(q, decayEnd) - k.origin) / fs;
            const double expected = record[static_cast<std::size_t>(q)] * std::exp(growth * c * elapsed);
            ASSERT_NEAR(out[static_cast<std::size_t>(q + 32)], expected, 0.01 * std::fabs(expected))
                << "origin " << k.origin << " sample " << q;
        }
    }
}
