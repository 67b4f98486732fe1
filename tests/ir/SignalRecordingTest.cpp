// The signal generation and recording dialog without its window: the recording on
// synthetic ring contents (one record without the trigger, the trigger on a sine, the
// pre-delay, an early stop, a zero waiting time, the header and the volts), and the
// generator record built from the controls (repetition, burst and pulse lengths), the
// played type, the information text and the spin steps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "audio/SampleRing.h"
#include "core/SampleBuffers.h"
#include "ir/SignalRecording.h"

namespace {

// Sample k of a ramp: k / 2^20, exact in float, so a recorded value names its source index.
float Ramp(long k) { return float(k) / 1048576.0f; }
long RampIndex(float x) { return long(std::lround(double(x) * 1048576.0)); }

float Silence(long) { return 0.0f; }

// A recorder reading two rings that the test fills block by block: the left ring carries
// the trigger signal, the right one the ramp that is recorded.
struct Rig {
    Rig() : result(kRecordHalfSamples), working(kRecordHalfSamples), preTrigger(2000),
            recorder(result.data(), working.data(), preTrigger.data()) {
        left.Init(4096, 64, nullptr);
        right.Init(4096, 64, nullptr);
        PirMeasurementSettings& s = recorder.Settings;
        s = PirMeasurementSettings();
        s.TrAcqLen = 16384;
        s.SampleRate = 48000;
        s.InputChannel = 1;
        s.TriggerChannel = 0;
        s.TriggeredAcq = 1;
        s.TriggerSlope = 0;
        s.TriggerValFS = 0.5f;
        s.TriggerPreDelaySamples = 0;
        s.TriggerWaitTime = 1000;
        s.NumAverages = 1;
        s.ExtAverages = 1;
    }

    void Start() { recorder.Start(device, now); }

    TransientBlockOutcome Feed(int count) {
        Write(left, leftSignal, leftWritten, count);
        Write(right, rightSignal, rightWritten, count);
        return recorder.OnBlock(left, right, now);
    }
    // Like the engine's ring callback: the samples, then the ring's levels.
    static void Write(CSampleRing& ring, const std::function<float(long)>& signal, long& written, int count) {
        for (int i = 0; i < count; ++i) {
            const float x = signal(written++);
            ring.PushSample(x);
            if (x > ring.maxLevel.load()) ring.maxLevel.store(x);
            if (x < ring.minLevel.load()) ring.minLevel.store(x);
        }
    }
    // Feeds blocks until the recording finishes or `records` records are complete; the
    // finishing count, or 0.
    int FeedUntil(int block, int records = 1 << 30, int maxBlocks = 2000) {
        for (int b = 0; b < maxBlocks; ++b) {
            const TransientBlockOutcome outcome = Feed(block);
            if (outcome.finish) return *outcome.finish;
            if (recorder.RecordsCompleted() >= records) return 0;
        }
        ADD_FAILURE() << "the recording did not finish";
        return 0;
    }

    std::vector<float> result, working, preTrigger;
    SignalRecorder recorder;
    CSampleRing left, right;
    DeviceSettings device;
    std::function<float(long)> leftSignal = Silence;
    std::function<float(long)> rightSignal = Ramp;
    long leftWritten = 0, rightWritten = 0;
    double now = 0;
};

// Without "Wait for trigger" the first 16384 samples make the record at once, whatever
// number of averages is set: the ramp comes back from its first sample to its last.
TEST(SignalRecorder, WithoutTriggerOneRecordIsDelivered) {
    Rig rig;
    rig.recorder.Settings.TriggeredAcq = 0;
    rig.recorder.Settings.NumAverages = 4;
    rig.Start();
    EXPECT_EQ(rig.FeedUntil(1000), 1);
    EXPECT_EQ(rig.rightWritten, 17000);  // the seventeenth block completed it
    for (long k : {0L, 1L, 8191L, 16383L}) EXPECT_EQ(RampIndex(rig.result[std::size_t(k)]), k) << k;
    EXPECT_EQ(rig.recorder.RecordsCompleted(), 1);
}

// Trigger value 0.5 with slope "Minus" on a sine of amplitude 0.8 and 1000 samples a
// period: the record starts where the sine, having passed 0.5 on its way up, falls to
// 0.495 or below. That is the first k after the crest with 0.8 sin(2 pi k / 1000) <= 0.495,
// k = ceil(1000 (1/2 - asin(0.495 / 0.8) / (2 pi))) = ceil(393.80) = 394.
TEST(SignalRecorder, MinusSlopeStartsWhereTheSineFallsThroughTheHysteresis) {
    Rig rig;
    rig.recorder.Settings.TriggerSlope = 1;
    rig.leftSignal = [](long k) { return float(0.8 * std::sin(2 * std::numbers::pi * double(k) / 1000.0)); };
    rig.Start();
    EXPECT_EQ(rig.FeedUntil(256), 1);
    EXPECT_EQ(RampIndex(rig.result[0]), 394);
    EXPECT_EQ(RampIndex(rig.result[16383]), 394 + 16383);
}

// A pre-delay of 100 puts the 100 samples before the trigger point first, so the trigger
// sample lands at index 100; -100 drops the 100 samples from the trigger point on. The
// trigger is a step to 1 at sample 5000, inside the tenth block of 512.
TEST(SignalRecorder, PreDelayKeepsOrDropsSamplesAroundTheTrigger) {
    const struct {
        int preDelay;
        long first;  // source index of the record's first sample
    } cases[] = {{100, 4900}, {-100, 5100}, {0, 5000}, {2000, 3000}};
    for (const auto& c : cases) {
        Rig rig;
        rig.recorder.Settings.TriggerPreDelaySamples = c.preDelay;
        rig.leftSignal = [](long k) { return k >= 5000 ? 1.0f : 0.0f; };
        rig.Start();
        EXPECT_EQ(rig.FeedUntil(512), 1) << c.preDelay;
        EXPECT_EQ(RampIndex(rig.result[0]), c.first) << c.preDelay;
        EXPECT_EQ(RampIndex(rig.result[16383]), c.first + 16383) << c.preDelay;
    }
}

// Four averages wanted, stopped after two triggered records: the two are averaged. The
// pulses of heights 0.4 and 0.8 on the recorded channel itself give 0.6 at the trigger
// point, in volts: a full scale of 3000 mV behind a gain of 2 is 1.5 V, so 0.9 V.
TEST(SignalRecorder, StoppingAfterTwoOfFourAveragesDeliversTheirAverage) {
    Rig rig;
    PirMeasurementSettings& s = rig.recorder.Settings;
    s.NumAverages = 4;
    s.InputChannel = 0;
    s.TriggerValFS = 0.3f;
    s.TriggerPreDelaySamples = 10;
    rig.device.LineInFSmV = 3000;
    rig.device.ExtLeftGain = 2;
    // A pulse every 20000 samples from 3000 on, each 5 samples long.
    rig.leftSignal = [](long k) {
        if (k < 3000 || (k - 3000) % 20000 >= 5) return 0.0f;
        return (k - 3000) / 20000 % 2 == 0 ? 0.4f : 0.8f;
    };
    rig.Start();
    EXPECT_EQ(rig.FeedUntil(1024, 2), 0);
    ASSERT_EQ(rig.recorder.RecordsCompleted(), 2);
    rig.recorder.Finish(rig.recorder.RecordsCompleted(), rig.device);
    EXPECT_EQ(rig.recorder.RecordsAveraged(), 2);
    EXPECT_NEAR(rig.result[10], 0.9f, 1e-6f);
    EXPECT_NEAR(rig.result[14], 0.9f, 1e-6f);
    EXPECT_EQ(rig.result[9], 0.0f);
    EXPECT_EQ(rig.result[15], 0.0f);
}

// With a waiting time of 0 the recording starts with the next block, trigger or not.
TEST(SignalRecorder, ZeroWaitingTimeStartsAtTheNextBlock) {
    Rig rig;
    rig.recorder.Settings.TriggerWaitTime = 0;
    rig.Start();
    rig.now = 0.005;  // the next block comes a little later
    EXPECT_EQ(rig.FeedUntil(4096), 1);
    EXPECT_EQ(RampIndex(rig.result[0]), 0);
    EXPECT_EQ(RampIndex(rig.result[16383]), 16383);
}

// The header of a record from the right channel with a microphone, and the volts: the
// right full scale of 2500 mV behind a gain of 5 makes full scale 0.5 V.
TEST(SignalRecorder, HeaderAndVolts) {
    Rig rig;
    PirMeasurementSettings& s = rig.recorder.Settings;
    s.TriggeredAcq = 0;
    s.SampleRate = 44100;
    s.TrAcqLen = 32768;
    rig.device.UseMic = 1;
    rig.device.MicSens = 20;  // mV/Pa
    rig.device.RightLineInFSmV = 2500;
    rig.device.ExtRightGain = 5;
    rig.device.LineInFSmV = 9999;  // the left channel's, not used
    rig.rightSignal = [](long k) { return k == 7 ? 0.25f : -0.5f; };
    rig.Start();
    const int count = rig.FeedUntil(4096);
    ASSERT_EQ(count, 1);
    rig.recorder.Finish(count, rig.device);
    EXPECT_FLOAT_EQ(rig.result[7], 0.125f);
    EXPECT_FLOAT_EQ(rig.result[0], -0.25f);
    EXPECT_FLOAT_EQ(rig.result[32767], -0.25f);

    const PirHeader& h = rig.recorder.Header();
    EXPECT_FLOAT_EQ(h.SampleRateKHz, 44.1f);
    EXPECT_EQ(h.SampleRate, 44100);
    EXPECT_EQ(h.NumSamples, 32768);
    EXPECT_EQ(h.InputDevice, 1);
    EXPECT_FLOAT_EQ(h.Sensitivity, 0.02f);
    EXPECT_EQ(h.RecordKind, kRecordSignal);
    EXPECT_EQ(h.MeasuredFlag, 1);
    EXPECT_EQ(h.NumAverages, 1);
    EXPECT_EQ(h.DualChFilter, 0);
    EXPECT_EQ(h.ExcitationType, 0);
    EXPECT_EQ(h.MarkerPos, -1);
    EXPECT_EQ(h.CursorPos, 0);

    // Without a microphone the sensitivity is 1 and the device a voltage probe.
    rig.device.UseMic = 0;
    rig.Start();
    EXPECT_EQ(rig.recorder.Header().InputDevice, 0);
    EXPECT_EQ(rig.recorder.Header().Sensitivity, 1.0f);
}

// The generator length from the repetition text, a burst's or pulse's own length, and the
// pulse width limited to half the previous length. Burst frequencies are powers of two
// so that periods / frequency x rate is exact: 3.5 / 1024 x 48000 = 164.0625.
TEST(SigRecGenerator, LengthRules) {
    const struct {
        const char* name;
        int kind;
        const char* repetition;
        float frequency;
        int periods, addHalf, width, previous;
        int length, storedWidth;
    } cases[] = {
        {"continuous: the typed length", kSigRecContinuous, "65536", 1024, 5, 0, 1, 16384, 65536, 1},
        {"continuous: at most 524288", kSigRecContinuous, "600000", 1024, 5, 0, 1, 16384, 524288, 1},
        {"no number keeps the length", kSigRecContinuous, "many", 1024, 5, 0, 1, 32768, 32768, 1},
        {"burst shorter than the repetition", kSigRecBurst, "16384", 1024, 3, 1, 1, 16384, 16384, 1},
        {"burst of 3.5 periods after 32 zeros", kSigRecBurst, "100", 1024, 3, 1, 1, 16384, 164 + 32, 1},
        {"burst of 50.5 periods at 16 Hz", kSigRecBurst, "16384", 16, 50, 1, 1, 16384, 151500 + 32, 1},
        {"burst longer than the buffer", kSigRecBurst, "16384", 1, 1000, 0, 1, 16384, 524288, 1},
        {"pulse: twice its width", kSigRecPulse, "150", 1024, 5, 0, 100, 16384, 200, 100},
        {"pulse: width at most half the old length", kSigRecPulse, "600", 1024, 5, 0, 8192, 1000, 1000, 500},
        {"pulse: width 8192 in the longest period", kSigRecPulse, "524288", 1024, 5, 0, 8192, 524288, 524288, 8192},
        {"pulse: at most 524288", kSigRecPulse, "999999", 1024, 5, 0, 8192, 524288, 524288, 8192},
    };
    for (const auto& c : cases) {
        GeneratorSettings g;
        g.TotalLength = c.previous;
        g.LeadingZeros = 32;
        SigRecGeneratorControls controls;
        controls.kind = c.kind;
        controls.repetition = c.repetition;
        controls.burstFrequency = c.frequency;
        controls.periods = c.periods;
        controls.addHalfPeriod = c.addHalf;
        controls.pulseWidth = c.width;
        controls.sampleRate = 48000;
        ReadSigRecGenerator(g, controls);
        EXPECT_EQ(g.TotalLength, c.length) << c.name;
        EXPECT_EQ(g.PulseSamples, c.storedWidth) << c.name;
    }
}

// Every control lands in its field, and the kind picks the type that is played.
TEST(SigRecGenerator, ControlsAndPlayedType) {
    GeneratorSettings g;
    SigRecGeneratorControls c;
    c.kind = kSigRecContinuous;
    c.signalType = 7;
    c.sampleRate = 96000;
    c.recordLength = 131072;
    c.burstShape = 3;
    c.periods = 9;
    c.addHalfPeriod = 1;
    c.burstFrequency = 250;
    c.level = -12;
    c.pulseWidth = 4;
    c.invert = 1;
    c.triggerInRight = 1;
    c.link = 0;
    c.repetition = "32768";
    ReadSigRecGenerator(g, c);
    EXPECT_EQ(g.GenKind, 0);
    EXPECT_EQ(g.SpectrumGenType, 7);
    EXPECT_EQ(g.SampleRate, 96000);
    EXPECT_EQ(g.BufferLength, 131072);
    EXPECT_EQ(g.BurstShape, 3);
    EXPECT_EQ(g.BurstCycles, 9);
    EXPECT_EQ(g.AddHalfSine, 1);
    EXPECT_EQ(g.BurstSineFr, 250.0f);
    EXPECT_EQ(g.PulseLevel, -12.0f);
    EXPECT_EQ(g.PulseSamples, 4);
    EXPECT_EQ(g.InvertPulse, 1);
    EXPECT_EQ(g.TriggerInRightCh, 1);
    EXPECT_EQ(g.LinkGenAndRec, 0);
    EXPECT_EQ(g.TotalLength, 32768);
    EXPECT_EQ(SigRecGeneratorType(g), 7);
    g.GenKind = kSigRecPulse;
    EXPECT_EQ(SigRecGeneratorType(g), 15);
    g.GenKind = kSigRecBurst;
    EXPECT_EQ(SigRecGeneratorType(g), 16);
}

TEST(SigRecGenerator, InfoText) {
    const struct {
        int type, twoSine, multitone;
        const char* text;
    } cases[] = {
        {0, 0, 0, " Please set signal type!"},
        {1, 0, 0, " Continuous\n white noise"},
        {2, 0, 0, " Continuous\n pink noise"},
        {3, 0, 0, " Periodic\n white noise"},
        {4, 0, 0, " Periodic\n pink noise"},
        {5, 0, 0, " Periodic\n speech noise"},
        {6, 0, 0, " F = 1234.50Hz"},
        {9, 0, 0, " F = 1234.50Hz"},
        {10, 0, 0, " F = 1234.50Hz"},
        {7, 0, 0, " F1:13000.00\n F2:14000.00"},
        {7, 1, 0, " F1:250.00\n F2:8000.00"},
        {7, 2, 0, " F1:19000.00\n F2:20000.00"},
        {8, 0, 0, " Audio range"},
        {8, 0, 1, " Wideband A/D range"},
        {8, 0, 2, " Speech range"},
        {8, 0, 3, " ITU_T\n O.81 signal"},
        {8, 0, 4, " TIM Test\n Square + Sine"},
        {8, 0, 5, ""},
        {11, 0, 0, ""},
    };
    for (const auto& c : cases) {
        GeneratorSettings g;
        g.SpectrumGenType = c.type;
        g.SineFr = 1234.5f;
        g.TwoSineType = c.twoSine;
        g.MultitoneType = c.multitone;
        EXPECT_EQ(SigRecInfoText(g), c.text) << c.type << " " << c.twoSine << " " << c.multitone;
    }
}

TEST(SigRecGenerator, SpinSteps) {
    const struct {
        float level;
        int delta;
        float expected;
    } levels[] = {{-3.7f, 1, -4}, {-3.7f, -1, -2}, {-0.5f, 1, -1}, {0, -1, 0}, {-90, 1, -90}, {-89.2f, 1, -90}};
    for (const auto& c : levels) EXPECT_EQ(SigRecLevelStep(c.level, c.delta), c.expected) << c.level << " " << c.delta;
    EXPECT_EQ(SigRecPeriodsStep(5, -1), 6);
    EXPECT_EQ(SigRecPeriodsStep(5, 1), 4);
    EXPECT_EQ(SigRecPeriodsStep(0, 1), 0);
    EXPECT_EQ(SigRecTimeText(16384, 48000), "341.33 ms");
    EXPECT_EQ(SigRecTimeText(524288, 8000), "65536.00 ms");
}

}  // namespace
