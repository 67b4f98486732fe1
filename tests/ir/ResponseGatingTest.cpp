// The single and dual gates: every refusal with its message and nothing changed, the gate
// spans they cut, the dual FFT length and crossover, and the spectrum they leave.
#include "ir/ResponseGating.h"

#include "core/SettingsRecords.h"
#include "dsp/Fft.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct GateCase {
    const char* name;
    int count;
    int cursor;
    int marker;
    int fftLength;
    int warning;
    bool answer;
    bool accepted;
    int gateLength;        // stored when accepted
    const char* message;   // shown when refused (empty: none)
    bool asked;
};

PirAnalysisSettings Settings(int fftLength, int warning) {
    PirAnalysisSettings s;
    s.FftLength = fftLength;
    s.GateWarning = warning;
    s.GateLength = -7;  // shows whether a refusal left it alone
    return s;
}

}  // namespace

TEST(SingleGate, ChecksAndSpans) {
    const GateCase cases[] = {
        {"no marker, exactly N after the cursor", 4096, 0, -1, 4096, 1, false, true, 4096, "", false},
        {"no marker, one sample short", 4096, 1, -1, 4096, 1, false, false, 0, "FFT length exceeds number of samples", false},
        {"no marker, cursor at 100 of 4096", 4096, 100, -1, 4096, 1, false, false, 0, "FFT length exceeds number of samples", false},
        {"marker beyond the record counts as none", 8192, 0, 9000, 4096, 1, false, true, 4096, "", false},
        {"marker before the cursor", 8192, 1000, 700, 4096, 1, false, true, 300, "", false},
        {"gate of 100 below the minimum", 8192, 1000, 900, 4096, 1, false, false, 0, "Error:Gated length < 128 samples", false},
        {"gate of 127 below the minimum", 8192, 0, 127, 4096, 1, false, false, 0, "Error:Gated length < 128 samples", false},
        {"gate of 128 is enough", 8192, 0, 128, 4096, 1, false, true, 128, "", false},
        {"long gate, warning on, answered OK", 20000, 0, 10000, 8192, 1, true, true, 8192, "", true},
        {"long gate, warning on, answered Cancel", 20000, 0, 10000, 8192, 1, false, false, 0, "", true},
        {"long gate, warning off: cut without a question", 20000, 0, 10000, 8192, 0, false, true, 8192, "", false},
    };
    for (const GateCase& c : cases) {
        RecordingMessages messages;
        messages.answer = c.answer;
        std::vector<float> record(static_cast<std::size_t>(c.count), 0.25f);
        PirAnalysisSettings s = Settings(c.fftLength, c.warning);
        std::vector<float> out(static_cast<std::size_t>(c.fftLength), -3.0f);
        const GateSource source{record.data(), c.count, c.cursor, c.marker, 48000, 48.0f};
        EXPECT_EQ(GateSingle(source, s, kLongGateQuestionView, out.data()), c.accepted) << c.name;
        EXPECT_EQ(s.GateLength, c.accepted ? c.gateLength : -7) << c.name;
        if (c.message[0]) {
            EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
        } else {
            EXPECT_TRUE(messages.shown.empty()) << c.name;
        }
        // The question goes on with OK and stops with Cancel; none is a Yes/No question.
        EXPECT_TRUE(messages.asked.empty()) << c.name;
        EXPECT_EQ(messages.askedOkCancel.size(), c.asked ? 1u : 0u) << c.name;
        if (c.asked) {
            EXPECT_EQ(messages.askedOkCancel[0], "Gated length > FFT length!\nUse Gated length = FFT length?") << c.name;
        }
        if (!c.accepted) {
            EXPECT_EQ(out[0], -3.0f) << c.name << ": the buffer is untouched";
        }
    }
}

// The gate's samples, zero-padded to N, tapered by the gate window and transformed: the
// inverse transform gives them back.
TEST(SingleGate, LeavesTheTaperedZeroPaddedGateTransformed) {
    std::vector<float> record(2000);
    for (int i = 0; i < 2000; ++i)
        record[static_cast<std::size_t>(i)] = std::sin(0.01f * i) + 0.001f * i;
    PirAnalysisSettings s = Settings(1024, 1);
    s.FrWindow = 2;  // the last quarter falls on a half Hann
    std::vector<float> out(1024);
    RecordingMessages messages;
    ASSERT_TRUE(GateSingle({record.data(), 2000, 900, 500, 48000, 48.0f}, s, kLongGateQuestionView, out.data()));
    RealIfft(out.data(), 1024);
    EXPECT_NEAR(out[0], record[500], 1e-5f);
    EXPECT_NEAR(out[150], record[650], 1e-5f);  // before the taper
    EXPECT_NEAR(out[399], 0.0f, 1e-5f);          // the taper's end
    EXPECT_LT(std::fabs(out[350]), std::fabs(record[850]));
    for (int i = 400; i < 1024; ++i)
        ASSERT_NEAR(out[static_cast<std::size_t>(i)], 0.0f, 1e-5f) << i;
}

TEST(SingleGate, TheWindowsQuestionHasItsOwnWording) {
    RecordingMessages messages;
    messages.answer = true;
    std::vector<float> record(10000, 0.0f);
    PirAnalysisSettings s = Settings(4096, 1);
    std::vector<float> out(4096);
    ASSERT_TRUE(GateSingle({record.data(), 10000, 0, 9000, 48000, 48.0f}, s, kLongGateQuestionWindow, out.data()));
    EXPECT_EQ(messages.askedOkCancel, std::vector<std::string>{"Gated length > FFT length!\nUse Gated length = FFTlength"});
    EXPECT_TRUE(messages.asked.empty());
}

TEST(DualGate, FftLengthFromTheLongGate) {
    struct Case { float rateKHz; float longGateMs; int n; };
    for (const Case c : {Case{48, 200, 16384}, Case{48, 80, 4096}, Case{48, 85.4f, 8192}, Case{44.1f, 200, 16384},
                         Case{192, 200, 65536}, Case{8, 10000, 131072}, Case{8, 40000, 262144}})
        EXPECT_EQ(DualGateFftLength(c.rateKHz, c.longGateMs), c.n) << c.rateKHz << " kHz, " << c.longGateMs << " ms";
}

TEST(DualGate, ChecksAndShortGate) {
    struct Case {
        const char* name;
        int count, cursor, marker;
        bool accepted;
        int shortGate;
        const char* message;
    };
    const Case cases[] = {
        {"no marker: the short-gate time", 20000, 300, -1, true, 960, ""},
        {"exactly N after the cursor", 16384, 0, -1, true, 960, ""},
        {"one sample short", 16384, 1, -1, false, 0, "At least 16384 samples after the cursor is needed for analysis!"},
        {"marker nearer than the short-gate time", 20000, 300, 800, true, 500, ""},
        {"marker further than the short-gate time", 20000, 300, 5000, true, 960, ""},
        {"marker before the cursor: a gate of 0", 20000, 300, 200, false, 0, "Error:Gated length < 128 samples"},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        std::vector<float> record(static_cast<std::size_t>(c.count), 0.0f);
        std::vector<float> work(2 * kDualGateSecondHalf, 5.0f);
        PirAnalysisSettings s;
        s.GateLength = -7;
        s.DualGateFftLength = -7;
        EXPECT_EQ(GateDual({record.data(), c.count, c.cursor, c.marker, 48000, 48.0f}, s, work.data()), c.accepted)
            << c.name;
        if (c.accepted) {
            EXPECT_EQ(s.DualGateFftLength, 16384) << c.name;
            EXPECT_EQ(s.GateLength, c.shortGate) << c.name;
            EXPECT_TRUE(messages.shown.empty()) << c.name;
        } else {
            EXPECT_EQ(s.GateLength, -7) << c.name;
            EXPECT_EQ(s.DualGateFftLength, -7) << c.name;
            EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
            EXPECT_EQ(work[0], 5.0f) << c.name;
        }
    }
}

// A direct sound and a reflection 1200 samples later, beyond the short gate of 960: far
// below the crossover (400 Hz) the combined spectrum is the long gate's, holding the
// reflection's comb; far above it the short gate's, the direct sound alone.
TEST(DualGate, LongGateBelowTheCrossoverShortGateAbove) {
    std::vector<float> record(20000, 0.0f);
    record[300] = 1.0f;
    record[1500] = 0.5f;
    std::vector<float> work(2 * kDualGateSecondHalf);
    PirAnalysisSettings s;
    RecordingMessages messages;
    ASSERT_TRUE(GateDual({record.data(), 20000, 300, -1, 48000, 48.0f}, s, work.data()));
    const int n = 16384;
    auto magnitude = [&](int k) { return std::hypot(work[2 * k], work[2 * k + 1]) * n; };
    // Bin k is at k * 48000 / 16384 Hz; the comb of a 1200-sample delay repeats every 40 Hz.
    // 20 Hz (k = 6.83) lies near a notch: 1 - 0.5; 40 Hz (k = 13.65) near a peak: 1 + 0.5.
    const int notch = 7;   // 20.5 Hz
    const int peak = 14;   // 41.0 Hz
    EXPECT_LT(magnitude(notch), 0.6);
    EXPECT_GT(magnitude(peak), 1.45);
    for (int k = 5000; k < 5100; ++k)  // about 14.6 kHz: the reflection weighs 1/1300 of its share
        ASSERT_NEAR(magnitude(k), 1.0, 0.001) << k;
    EXPECT_EQ(work[0], 1.5f / n);  // DC of the long gate
}
