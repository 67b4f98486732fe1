// The external-excitation recording on synthetic ring contents: where the trigger falls
// for each value and slope, what the record keeps before or skips after the trigger
// point, that noise below the level never triggers, the wait time, the averaging of
// aligned records and the checks of the page's edits.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "audio/SampleRing.h"
#include "core/SampleBuffers.h"
#include "ir/TransientRecording.h"

namespace {

// Sample k of a ramp: k / 2^20, exact in float, so a recorded value names its source index.
float Ramp(long k) { return float(k) / 1048576.0f; }
long RampIndex(float x) { return long(x * 1048576.0f); }

float Silence(long) { return 0.0f; }

// A recorder reading two rings that the test fills block by block.
struct Rig {
    Rig() : record(kRecordHalfSamples), history(kMaxPreDelay), sum(kRecordHalfSamples),
            recorder(result, record.data(), history.data()) {
        result.ResultSamples = sum.data();
        left.Init(4096, 64, nullptr);
        right.Init(4096, 64, nullptr);
        PirMeasurementSettings& s = recorder.Settings;
        s = PirMeasurementSettings();
        s.TrAcqLen = 16384;
        s.TriggeredAcq = 1;
        s.TriggerChannel = 0;
        s.InputChannel = 1;
        s.TriggerSlope = 0;
        s.TriggerValFS = 0.5f;
        s.TriggerPreDelaySamples = 0;
        s.TriggerWaitTime = 1000;
        recorder.AveragesWanted = 1;
    }

    void Start() { recorder.Start(device, now); }

    // Writes `leftCount` and `rightCount` further samples into the rings and raises their
    // levels as the engine's ring callback does (unless `raiseLevels` is off), then hands
    // the block-ready message to the recorder.
    TransientBlockOutcome Feed(int leftCount, int rightCount) {
        Write(left, leftSignal, leftWritten, leftCount);
        Write(right, rightSignal, rightWritten, rightCount);
        return recorder.OnBlock(left, right, now);
    }
    void Write(CSampleRing& ring, const std::function<float(long)>& signal, long& written, int count) {
        for (int i = 0; i < count; ++i) {
            const float x = signal(written++);
            ring.PushSample(x);
            if (!raiseLevels) continue;
            if (x > ring.maxLevel.load()) ring.maxLevel.store(x);
            if (x < ring.minLevel.load()) ring.minLevel.store(x);
        }
    }
    TransientBlockOutcome Feed(int count) { return Feed(count, count); }

    // Feeds blocks until the measurement finishes; the finishing count, or 0 when it
    // has not finished after `maxBlocks`.
    int FeedUntilFinished(int block, int maxBlocks = 400) {
        for (int b = 0; b < maxBlocks; ++b) {
            const TransientBlockOutcome outcome = Feed(block);
            if (outcome.recordCompleted) ++completed;
            if (outcome.finish) return *outcome.finish;
        }
        return 0;
    }

    PirMeasResult result;
    std::vector<float> record, history, sum;
    TransientRecorder recorder;
    CSampleRing left, right;
    DeviceSettings device;
    std::function<float(long)> leftSignal = Silence;
    std::function<float(long)> rightSignal = Ramp;
    long leftWritten = 0, rightWritten = 0;
    bool raiseLevels = true;
    double now = 0;
    int completed = 0;
};

// Piecewise constant: value[i] from from[i] on, 0 before the first.
std::function<float(long)> Steps(std::vector<std::pair<long, float>> steps) {
    return [steps](long k) {
        float value = 0;
        for (const auto& [from, v] : steps)
            if (k >= from) value = v;
        return value;
    };
}

// The trigger channel carries the test signal, the recorded channel the ramp; the
// record's first sample names the source index where the trigger fell.
TEST(TransientTrigger, CrossingsOfValueAndSlope) {
    struct Case {
        const char* name;
        float value;
        int slope;  // 0 Plus, 1 Minus
        std::vector<std::pair<long, float>> steps;
        long expected;
        int block = 1000;
        int recorded = 1;       // the channel of the ramp; the other one triggers
        int rightLagFirst = 0;  // the right ring is this many samples behind in the first block
        bool raiseLevels = true;
    };
    const Case cases[] = {
        {"rising through 0.5", 0.5f, 0, {{1500, 0.2f}, {1501, 0.6f}}, 1501},
        {"reaching the value exactly", 0.5f, 0, {{1800, 0.5f}}, 1800},
        {"Minus: after 0.5, 0.496 is not low enough, 0.495 is", 0.5f, 1,
         {{1500, 0.5f}, {1600, 0.496f}, {1700, 0.495f}}, 1700},
        {"Minus: the fall back comes in a later block", 0.5f, 1, {{1500, 0.9f}, {2300, 0.1f}}, 2300},
        {"falling through -0.3", -0.3f, 1, {{2100, -0.3f}}, 2100},
        {"Plus: after -0.3, -0.2975 is not high enough, -0.297 is", -0.3f, 0,
         {{2100, -0.3f}, {2200, -0.2975f}, {2300, -0.297f}}, 2300},
        {"a rising crossing on the first sample of a block", 0.5f, 0, {{2000, 0.7f}}, 2000},
        {"a falling crossing on the first sample of a block", -0.3f, 1, {{3000, -0.7f}}, 3000},
        {"the right (trigger) ring behind the left at first", 0.5f, 0, {{1700, 0.8f}}, 1700, 1000, 0, 400},
        {"the ring's level raised only after its samples were read", 0.5f, 0, {{1234, 0.8f}}, 1234, 1000, 1, 0,
         false},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.recorder.Settings.TriggerValFS = c.value;
        rig.recorder.Settings.TriggerSlope = c.slope;
        rig.recorder.Settings.InputChannel = c.recorded;
        rig.recorder.Settings.TriggerChannel = 1 - c.recorded;
        (c.recorded == 1 ? rig.leftSignal : rig.rightSignal) = Steps(c.steps);
        (c.recorded == 1 ? rig.rightSignal : rig.leftSignal) = Ramp;
        rig.raiseLevels = c.raiseLevels;
        rig.Start();
        if (c.rightLagFirst) rig.Feed(c.block, c.block - c.rightLagFirst);
        ASSERT_EQ(rig.FeedUntilFinished(c.block), 1) << c.name;
        EXPECT_EQ(RampIndex(rig.sum[0]), c.expected) << c.name;
        EXPECT_EQ(RampIndex(rig.sum[16383]), c.expected + 16383) << c.name << ": the record runs on unbroken";
    }
}

// With the trigger and the record on one channel the record starts with the trigger sample.
TEST(TransientTrigger, SameChannelForTriggerAndRecord) {
    Rig rig;
    rig.recorder.Settings.InputChannel = 0;
    rig.leftSignal = [](long k) { return k >= 2345 ? 0.5f + Ramp(k) : Ramp(k); };
    rig.Start();
    ASSERT_EQ(rig.FeedUntilFinished(512), 1);
    EXPECT_FLOAT_EQ(rig.sum[0], 0.5f + Ramp(2345));
    EXPECT_FLOAT_EQ(rig.sum[1], 0.5f + Ramp(2346));
}

// Positive predelays keep samples from before the trigger, negative ones skip samples
// after it; the record then runs on without a gap. `first` is the source index of the
// record's first sample; `zeros` samples before it are silence from before the start.
TEST(TransientTrigger, PredelayKeepsOrSkipsSamples) {
    struct Case {
        const char* name;
        int preDelay;
        long trigger;
        int block;
        int zeros;
        long first;
        long riseBefore = -1;  // Minus slope: the signal rose above the value here
    };
    const Case cases[] = {
        {"200 with the trigger at index 50: 150 from the history", 200, 2050, 1000, 0, 1850},
        {"200 with the trigger at index 500: all from the block", 200, 2500, 1000, 0, 2300},
        {"200 with the trigger at index 200 of the block", 200, 2200, 1000, 0, 2000},
        {"2000 with the trigger in a block of 512", 2000, 5000, 512, 0, 3000},
        {"200 with the trigger at index 50 of the first block", 200, 50, 1000, 150, 0},
        {"-100 drops the first 100 samples after the trigger", -100, 2050, 1000, 0, 2150},
        {"-100 with the trigger near the end of a block", -100, 2950, 1000, 0, 3050},
        {"-2000 across several blocks", -2000, 2050, 512, 0, 4050},
        {"200 when the search ran over the block before", 200, 2050, 1000, 0, 1850, 1500},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.recorder.Settings.TriggerPreDelaySamples = c.preDelay;
        rig.leftSignal = Steps({{c.trigger, 0.9f}});
        if (c.riseBefore >= 0) {
            rig.recorder.Settings.TriggerSlope = 1;
            rig.leftSignal = Steps({{c.riseBefore, 0.9f}, {c.trigger, 0.1f}});
        }
        rig.Start();
        ASSERT_EQ(rig.FeedUntilFinished(c.block), 1) << c.name;
        for (int i = 0; i < c.zeros; ++i) ASSERT_EQ(rig.sum[i], 0.0f) << c.name << " at " << i;
        for (int i = c.zeros; i < 16384; ++i)
            ASSERT_EQ(RampIndex(rig.sum[i]), c.first + i - c.zeros) << c.name << " at " << i;
        if (c.preDelay > 0 && c.zeros == 0) {
            EXPECT_EQ(RampIndex(rig.sum[c.preDelay]), c.trigger) << c.name << ": the trigger sample sits at the predelay";
        }
    }
}

// Noise that stays below the level never triggers, however long it lasts; the page keeps
// waiting and collects nothing.
TEST(TransientTrigger, NoiseBelowTheLevelNeverTriggers) {
    struct Case {
        float value;
        int slope;
        float amplitude;
    };
    for (Case c : {Case{0.1f, 0, 0.0999f}, Case{0.1f, 1, 0.0999f}, Case{-0.1f, 1, 0.0999f}, Case{-0.1f, 0, 0.0999f}}) {
        Rig rig;
        rig.recorder.Settings.TriggerValFS = c.value;
        rig.recorder.Settings.TriggerSlope = c.slope;
        rig.recorder.Settings.TriggerPreDelaySamples = 300;
        std::mt19937 generator(7);
        std::uniform_real_distribution<float> noise(-c.amplitude, c.amplitude);
        rig.leftSignal = [&](long) { return noise(generator); };
        rig.Start();
        for (int b = 0; b < 500; ++b) {
            rig.now = b * 0.02;
            const TransientBlockOutcome outcome = rig.Feed(1024);
            ASSERT_FALSE(outcome.recordCompleted) << c.value << " block " << b;
        }
        EXPECT_EQ(rig.recorder.State(), kTriggerArmed) << c.value;
        EXPECT_EQ(rig.recorder.Collected(), 0) << c.value;
        EXPECT_EQ(rig.left.Stored(), 0) << "the waiting page still reads what comes in";
        // The history holds the last 300 recorded samples.
        EXPECT_EQ(RampIndex(rig.history[299]), 500L * 1024 - 1);
        EXPECT_EQ(RampIndex(rig.history[0]), 500L * 1024 - 300);
    }
}

// A trigger that never comes: once the wait time is exceeded, the record starts with
// the block that arrives then.
TEST(TransientTrigger, RecordsWhenTheWaitTimeIsExceeded) {
    Rig rig;
    rig.recorder.Settings.TriggerWaitTime = 2;
    rig.now = 100;
    rig.Start();
    for (double t : {100.0, 101.0, 102.0}) {
        rig.now = t;
        rig.Feed(1000);
        EXPECT_EQ(rig.recorder.State(), kTriggerArmed) << "at " << t - 100 << " s";
    }
    rig.now = 102.01;
    ASSERT_EQ(rig.FeedUntilFinished(1000), 1);
    EXPECT_EQ(RampIndex(rig.sum[0]), 3000);
}

// Three triggered records of pulses with different heights are aligned on their
// triggers, summed and divided by three; the header keeps NumAverages 1, and the result
// is in volts: a full scale of 2000 mV behind an external gain of 4 is 0.5 V.
TEST(TransientAveraging, AlignedRecordsAreSummedAndAveraged) {
    Rig rig;
    rig.recorder.Settings.InputChannel = 0;
    rig.recorder.Settings.TriggerValFS = 0.3f;
    rig.recorder.Settings.TriggerPreDelaySamples = 10;
    rig.recorder.AveragesWanted = 3;
    rig.device.LineInFSmV = 2000;
    rig.device.ExtLeftGain = 4;
    rig.device.UseMic = 1;
    rig.device.MicSens = 12.5f;
    // Pulses every 20000 samples, heights 0.5, 0.7, 0.9, each falling linearly over 10
    // samples: the first begins at 3000.
    const float heights[3] = {0.5f, 0.7f, 0.9f};
    rig.leftSignal = [&](long k) {
        if (k < 3000) return 0.0f;
        const long pulse = (k - 3000) / 20000, offset = (k - 3000) % 20000;
        return offset < 10 ? heights[pulse % 3] * (1.0f - 0.1f * float(offset)) : 0.0f;
    };
    rig.Start();
    ASSERT_EQ(rig.FeedUntilFinished(1024), 3);
    EXPECT_EQ(rig.completed, 3);
    rig.recorder.Finish(3, rig.device);

    const float voltsPerFullScale = 0.5f;
    EXPECT_NEAR(rig.sum[10], 0.7f * voltsPerFullScale, 1e-6f) << "the mean height at the predelay";
    EXPECT_NEAR(rig.sum[15], 0.7f * 0.5f * voltsPerFullScale, 1e-6f);
    EXPECT_EQ(rig.sum[9], 0.0f);
    EXPECT_EQ(rig.sum[20], 0.0f);
    EXPECT_EQ(rig.result.ResultReady, 1);
    EXPECT_EQ(rig.recorder.AveragesDone(), 0);
    const PirHeader& h = rig.result.ResultHeader;
    EXPECT_EQ(h.NumAverages, 1);
    EXPECT_EQ(h.NumSamples, 16384);
    EXPECT_EQ(h.RecordKind, kRecordSignal);
    EXPECT_EQ(h.ExcitationType, 0);
    EXPECT_EQ(h.MeasuredFlag, 1);
    EXPECT_EQ(h.SampleRate, 48000);
    EXPECT_FLOAT_EQ(h.SampleRateKHz, 48.0f);
    EXPECT_EQ(h.InputDevice, 1);
    EXPECT_FLOAT_EQ(h.Sensitivity, 0.0125f);
}

// Every record of the average skips the same samples after its trigger, not only the
// first one.
TEST(TransientAveraging, EveryRecordSkipsTheSameSamples) {
    Rig rig;
    rig.recorder.Settings.InputChannel = 0;
    rig.recorder.Settings.TriggerValFS = 0.3f;
    rig.recorder.Settings.TriggerPreDelaySamples = -5;
    rig.recorder.AveragesWanted = 3;
    const float heights[3] = {0.5f, 0.7f, 0.9f};
    rig.leftSignal = [&](long k) {
        if (k < 3000) return 0.0f;
        const long pulse = (k - 3000) / 20000, offset = (k - 3000) % 20000;
        return offset < 10 ? heights[pulse % 3] * (1.0f - 0.1f * float(offset)) : 0.0f;
    };
    rig.Start();
    ASSERT_EQ(rig.FeedUntilFinished(1000), 3);
    rig.recorder.Finish(3, rig.device);
    EXPECT_NEAR(rig.sum[0], 0.7f * 0.5f, 1e-6f);
    EXPECT_NEAR(rig.sum[4], 0.7f * 0.1f, 1e-6f);
    EXPECT_EQ(rig.sum[5], 0.0f);
}

// Without "Wait for trigger" the first record finishes the measurement, whatever the
// number of averages; it starts with the first sample read.
TEST(TransientAveraging, WithoutTriggerOneRecordFinishes) {
    Rig rig;
    rig.recorder.Settings.TriggeredAcq = 0;
    rig.recorder.Settings.TrAcqLen = 32768;
    rig.recorder.AveragesWanted = 5;
    rig.Start();
    ASSERT_EQ(rig.FeedUntilFinished(4096), 1);
    EXPECT_EQ(rig.completed, 1);
    for (int i = 0; i < 32768; i += 97) ASSERT_EQ(RampIndex(rig.sum[i]), i);
    EXPECT_EQ(RampIndex(rig.sum[32767]), 32767);
}

// Two of five triggered records, then the page stops: the two are averaged.
TEST(TransientAveraging, StoppingEarlyAveragesTheRecordsDone) {
    Rig rig;
    rig.recorder.Settings.InputChannel = 0;
    rig.recorder.AveragesWanted = 5;
    rig.leftSignal = [](long k) {
        const long offset = k % 20000;
        return offset == 1000 ? (k / 20000 % 2 ? 0.6f : 0.8f) : 0.0f;
    };
    rig.Start();
    for (int b = 0; b < 60 && rig.recorder.AveragesDone() < 2; ++b) rig.Feed(1000);
    ASSERT_EQ(rig.recorder.AveragesDone(), 2);
    EXPECT_EQ(rig.recorder.State(), kTriggerArmed);
    rig.recorder.Finish(rig.recorder.AveragesDone(), rig.device);
    EXPECT_FLOAT_EQ(rig.sum[0], 0.7f);
    EXPECT_EQ(rig.result.ResultReady, 1);
}

TEST(TransientEdits, ChecksAndRefusals) {
    struct IntCase {
        const char* text;
        int low, high;
        bool ok;
        int value;
        const char* message;
    };
    const IntCase ints[] = {
        {"12", 1, 1000, true, 12, ""},
        {"  -2000\t", -2000, 2000, true, -2000, ""},
        {"0", 1, 1000, false, 0, "Please enter an integer between 1 and 1000."},
        {"1001", 1, 1000, false, 0, "Please enter an integer between 1 and 1000."},
        {"2001", -2000, 2000, false, 0, "Please enter an integer between -2000 and 2000."},
        {"12a", 1, 1000, false, 0, "Please enter an integer."},
        {"1.5", 1, 1000, false, 0, "Please enter an integer."},
        {"", 1, 1000, false, 0, "Please enter an integer."},
        {"99999999999", 1, 1000, false, 0, "Please enter an integer."},
    };
    for (const IntCase& c : ints) {
        int value = -77;
        const EditCheck check = CheckIntegerEdit(c.text, c.low, c.high, value);
        EXPECT_EQ(check.ok, c.ok) << c.text;
        EXPECT_EQ(check.message, c.message) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -77) << c.text << ": a refused text leaves the value";
    }
    struct NumberCase {
        const char* text;
        float low, high;
        bool ok;
        float value;
        const char* message;
    };
    const NumberCase numbers[] = {
        {"0.001", -1, 1, true, 0.001f, ""},
        {" +0.25 ", -1, 1, true, 0.25f, ""},
        {"-1", -1, 1, true, -1.0f, ""},
        {"1e-3", -1, 1, true, 0.001f, ""},
        {"1.5", -1, 1, false, 0, "Please enter a number between -1 and 1."},
        {"nan", -1, 1, false, 0, "Please enter a number between -1 and 1."},
        {"10000.5", 0, 10000, false, 0, "Please enter a number between 0 and 10000."},
        {"abc", 0, 10000, false, 0, "Please enter a number."},
        {"5 s", 0, 10000, false, 0, "Please enter a number."},
        {"", 0, 10000, false, 0, "Please enter a number."},
    };
    for (const NumberCase& c : numbers) {
        float value = -77;
        const EditCheck check = CheckNumberEdit(c.text, c.low, c.high, value);
        EXPECT_EQ(check.ok, c.ok) << c.text;
        EXPECT_EQ(check.message, c.message) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -77.0f) << c.text;
    }
}

TEST(TransientTexts, LengthsAndTimes) {
    struct Case {
        int stored;
        int index;
    };
    for (Case c : {Case{16384, 0}, Case{65536, 2}, Case{524288, 5}, Case{0, 0}, Case{100000, 2}, Case{1 << 22, 5}})
        EXPECT_EQ(TransientLengthIndex(c.stored), c.index) << c.stored;
    EXPECT_EQ(TransientLengthByIndex(3), 131072);
    EXPECT_EQ(TransientTimeText(65536, 48000), "1365.33 ms");
    EXPECT_EQ(TransientTimeText(524288, 8000), "65536.00 ms");
    EXPECT_EQ(TransientAveragesText(3), "Avgs:3");
    EXPECT_EQ(NumberEditText(0.001f), "0.001");
    EXPECT_EQ(NumberEditText(5.0f), "5");
}

}  // namespace
