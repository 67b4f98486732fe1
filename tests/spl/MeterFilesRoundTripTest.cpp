// Round trips of the sound level meters' files at the extremes of what the meters measure:
// the calibrations the Audio devices dialog takes, the floor of a silent input, and a float
// input from far below to far beyond full scale. Each meter runs on a tone, writes its file
// and the program's own reader takes it back unchanged, without a message.
#include "core/LevelLimits.h"
#include "dsp/MathConstants.h"
#include "room/StiOctSplData.h"
#include "spl/ChannelLevels.h"
#include "spl/OctaveSplData.h"
#include "spl/OctaveSplExport.h"
#include "spl/OctaveSplMeter.h"
#include "spl/SplHistory.h"
#include "spl/SplMeterSession.h"
#include "spl/ThirdOct2ChData.h"
#include "spl/ThirdOctMeter.h"
#include "spl/ThirdOctSplData.h"
#include "spl/ThirdOctTimeRecData.h"
#include "spl/ThirdOctTimeRecorder.h"

#include "support/MeterCalibrations.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;

struct Case {
    const char* name;
    MeterCalibration calibration;
    double peak;  // of a 1 kHz tone, re full scale; 0 is silence
};

std::vector<Case> Cases() {
    return {
        {"a silent input: the meters' floor", {}, 0},
        {"microphone 0.001 mV/Pa, a full-scale tone", {1000, 1, 0.001f}, 1},
        {"full scale 100,000 mV at 0.1 mV/Pa, a full-scale tone", {100000, 1, 0.1f}, 1},
        {"full scale 1 mV, gain 1e7, 10,000 mV/Pa, a tone 97 dB down", {1, 1e7f, 10000}, 1.4e-5},
        {"the largest offset the dialog allows, a full-scale tone", ExtremeMeterCalibration(true), 1},
        {"the largest offset, a float input near the largest float", ExtremeMeterCalibration(true), 3e38},
        {"the smallest offset the dialog allows, an input 200 dB down", ExtremeMeterCalibration(false), 1e-10},
        {"the smallest offset, a float input 600 dB down", ExtremeMeterCalibration(false), 1e-30},
    };
}

// `blocks` 100 ms blocks of the tone, one after the other, as a meter takes them.
template <typename Take>
void FeedTone(double peak, int blocks, Take take) {
    std::vector<float> block(kRate / 10);
    for (int b = 0; b < blocks; ++b) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            const double t = double(std::size_t(b) * block.size() + i) / kRate;
            block[i] = float(peak * std::sin(2 * kPi * 1000 * t));
        }
        take(block.data(), int(block.size()));
    }
}

void ExpectSameSpecificLoudness(const double* read, const double* written) {
    for (int k = 0; k < kSpecificLoudnessValues; ++k) EXPECT_EQ(read[k], written[k]) << k;
}

// The highest and lowest level the table stored: the cases must reach past the ±200 dB a
// level file held before, or the round trips would prove nothing about the extremes.
struct Reach {
    double highest = -HUGE_VAL, lowest = HUGE_VAL;
    void Note(double level) {
        highest = std::max(highest, level);
        lowest = std::min(lowest, level);
    }
    template <typename T>
    void Note(const T* levels, long count) {
        for (long i = 0; i < count; ++i) Note(double(levels[i]));
    }
};

class MeterFilesAtTheExtremes : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return (folder.Path() / name).string(); }

    // Each case of the table in turn, named in its failures, with no message shown yet.
    template <typename Run>
    void ForEachCase(Run run) {
        for (const Case& c : Cases()) {
            SCOPED_TRACE(c.name);
            messages.shown.clear();
            run(c);
        }
    }

    // The record through its file: saved, then read back into `loaded` without a message.
    template <typename Record>
    void SaveAndLoad(Record& written, const char* file, Record* loaded) {
        ASSERT_TRUE(written.Save(Path(file)));
        EXPECT_TRUE(loaded->Load(Path(file)));
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    }

    // After the loop: the table went beyond ±200 dB and the meter held it within its bound.
    static void ExpectReached(const Reach& reach, double highestAtLeast) {
        EXPECT_GE(reach.highest, highestAtLeast);
        EXPECT_LE(reach.highest, kMeterLevelLimitDb);
        EXPECT_LT(reach.lowest, -kLevelLimitDb);
        EXPECT_GE(reach.lowest, -kMeterLevelLimitDb);
    }

    TempFolder folder;
    RecordingMessages messages;
};

}  // namespace

TEST_F(MeterFilesAtTheExtremes, SplHistorySavedLoadsBack) {
    Reach reach;
    ForEachCase([&](const Case& c) {
        CSplHistory history;
        CSplMeterSession run(&history);
        SplMeterSetup setup;
        setup.sampleRate = kRate;
        setup.splLetter = 'A';
        setup.leqLetter = 'C';
        setup.loggingTime = 5;
        ASSERT_TRUE(run.Prepare(setup));
        run.Started(0);
        const float offset = SplCalibration(DeviceOf(c.calibration));
        FeedTone(c.peak, 20, [&](const float* block, int n) { run.ProcessBlock(block, n, offset); });
        run.Finished();
        ASSERT_EQ(history.secondCount, 2u);
        CSplHistory loaded;
        SaveAndLoad(history, "history.spl", &loaded);
        const auto same = [&](const float* written, const float* read, unsigned count, const char* curve) {
            reach.Note(written, long(count));
            for (unsigned i = 0; i < count; ++i) EXPECT_EQ(read[i], written[i]) << curve << " " << i;
        };
        ASSERT_EQ(loaded.fastCount, history.fastCount);
        ASSERT_EQ(loaded.secondCount, history.secondCount);
        same(history.Fast(), loaded.Fast(), history.fastCount, "fast");
        same(history.Leq(), loaded.Leq(), history.secondCount, "leq");
        same(history.Slow(), loaded.Slow(), history.secondCount, "slow");
        same(history.Impulse(), loaded.Impulse(), history.secondCount, "impulse");
        same(history.Peak(), loaded.Peak(), history.secondCount, "peak");
        const float written[] = {history.slowMax, history.slowMin,    history.fastMax,    history.fastMin,
                                 history.impulseMax, history.impulseMin, history.impulseLeq, history.peakMax};
        const float read[] = {loaded.slowMax, loaded.slowMin,    loaded.fastMax,    loaded.fastMin,
                              loaded.impulseMax, loaded.impulseMin, loaded.impulseLeq, loaded.peakMax};
        same(written, read, unsigned(std::size(written)), "extremes");
    });
    ExpectReached(reach, kMeterLevelLimitDb);
}

// The .oc1 record, and its text table as the ten-octave reader of the noise import takes it.
TEST_F(MeterFilesAtTheExtremes, OctaveRecordAndItsTableReadBack) {
    Reach reach;
    ForEachCase([&](const Case& c) {
        OctaveSplMeter meter;
        meter.rate = kRate;
        meter.timeWeighting = 1;  // Fast
        meter.Start();
        const double offset = MeterOffsetOf(c.calibration);
        FeedTone(c.peak, 10, [&](const float* block, int n) {
            meter.engine.ProcessBlock(0, block, n);
            meter.StoreBlockLevels(offset);
        });
        const COctaveSplData& written = meter.data;
        reach.Note(written.bandLevel, kOctaveSplBands);
        reach.Note(written.widebandLevel);
        COctaveSplData loaded;
        SaveAndLoad(meter.data, "levels.oc1", &loaded);
        for (int k = 0; k < kOctaveSplBands; ++k) EXPECT_EQ(loaded.bandLevel[k], written.bandLevel[k]) << k;
        EXPECT_EQ(loaded.widebandLevel, written.widebandLevel);

        ASSERT_TRUE(ExportOctaveSplText(Path("levels.txt"), loaded, {}));
        double read[kOctaveSplBands] = {};
        EXPECT_EQ(ReadTenOctaveLevels(Path("levels.txt"), kStiOctNominalFrequencies, read, kOctaveSplBands, 1), 1);
        for (int k = 0; k < kOctaveSplBands; ++k) EXPECT_NEAR(read[k], written.bandLevel[k], 0.005) << k;
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    });
    ExpectReached(reach, kMeterLevelLimitDb);
}

TEST_F(MeterFilesAtTheExtremes, ThirdOctaveRecordWithItsLoudnessLoadsBack) {
    Reach reach;
    ForEachCase([&](const Case& c) {
        ThirdOctMeter meter;
        meter.rate = kRate;
        meter.timeWeighting = 1;
        meter.Start();
        const double offset = MeterOffsetOf(c.calibration);
        FeedTone(c.peak, 10, [&](const float* block, int n) { meter.ProcessSamples(block, n, offset); });
        const CThirdOctSplData& written = meter.data;
        reach.Note(written.bandLevel, kThirdOctBands);
        reach.Note(written.widebandLevel);
        CThirdOctSplData loaded;
        SaveAndLoad(meter.data, "levels.oc3", &loaded);
        for (int k = 0; k < kThirdOctBands; ++k) EXPECT_EQ(loaded.bandLevel[k], written.bandLevel[k]) << k;
        EXPECT_EQ(loaded.widebandLevel, written.widebandLevel);
        EXPECT_EQ(loaded.loudness, written.loudness);
        ExpectSameSpecificLoudness(loaded.specificLoudness, written.specificLoudness);
    });
    ExpectReached(reach, kMeterLevelLimitDb);
}

TEST_F(MeterFilesAtTheExtremes, TimeRecordSetLoadsBack) {
    Reach reach;
    ForEachCase([&](const Case& c) {
        ThirdOctTimeRecorder recorder;
        recorder.rate = kRate;
        recorder.timeWeighting = 1;
        recorder.Start();
        const double offset = MeterOffsetOf(c.calibration);
        FeedTone(c.peak, 10, [&](const float* block, int n) {
            recorder.Engine().ProcessBlock(0, block, n);
            recorder.OnBlock(offset);
        });
        const CThirdOctTimeRecData& written = recorder.set;
        ASSERT_GE(written.RecordCount(), 2);
        CThirdOctTimeRecData loaded;
        SaveAndLoad(recorder.set, "record.otr", &loaded);
        ASSERT_EQ(loaded.RecordCount(), written.RecordCount());
        for (int i = 0; i < written.RecordCount(); ++i) {
            const CThirdOctTimeRecord& w = written.GetOrderedRecord(i);
            const CThirdOctTimeRecord& r = loaded.GetOrderedRecord(i);
            reach.Note(w.bandLevel, written.bandCount);
            reach.Note(w.widebandLevel);
            for (int k = 0; k < written.bandCount; ++k) EXPECT_EQ(r.bandLevel[k], w.bandLevel[k]) << i << " " << k;
            EXPECT_EQ(r.widebandLevel, w.widebandLevel) << i;
            EXPECT_EQ(r.loudness, w.loudness) << i;
            ExpectSameSpecificLoudness(r.specificLoudness, w.specificLoudness);
        }
    });
    ExpectReached(reach, kMeterLevelLimitDb);
}

// Both inputs in dBV: the full scale and the external gain move them, the microphone does not.
TEST_F(MeterFilesAtTheExtremes, TwoChannelLevelsLoadBack) {
    Reach reach;
    ForEachCase([&](const Case& c) {
        CLevelMeterEngine engine;
        engine.Configure(ChannelLevelsConfig(kRate, 'A', kChFast, 10));
        FeedTone(c.peak, 10, [&](const float* block, int n) {
            for (int channel : {0, 1}) engine.ProcessBlock(channel, block, n);
        });
        CThirdOct2ChData written;
        TakeChannelLevels(engine, kChFast, MeterOffsetOf(c.calibration, MeterLevelUnit::Volts, 0),
                          MeterOffsetOf(c.calibration, MeterLevelUnit::Volts, 1), &written);
        reach.Note(written.leftLevel, kThirdOctBands);
        reach.Note(written.rightLevel, kThirdOctBands);
        CThirdOct2ChData loaded;
        SaveAndLoad(written, "levels.VL3", &loaded);
        for (int k = 0; k < kThirdOctBands; ++k) {
            EXPECT_EQ(loaded.leftLevel[k], written.leftLevel[k]) << k;
            EXPECT_EQ(loaded.rightLevel[k], written.rightLevel[k]) << k;
        }
        EXPECT_EQ(loaded.leftLevelW, written.leftLevelW);
        EXPECT_EQ(loaded.rightLevelW, written.rightLevelW);
    });
    // The dBV offsets reach 230 dB at most: a tone near the largest float lies below the bound.
    ExpectReached(reach, 400);
}
