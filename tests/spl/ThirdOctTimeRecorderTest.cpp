// tests/spl/ThirdOctTimeRecorderTest.cpp — the time recorder without its window: the step and
// record schedule, the ring filling and wrapping under synthetic blocks, a band-centre tone
// read at its level, an opened file's newest record (a fresh one when there is none), and the
// texts of the dialog and its information box.
#include "spl/ThirdOctTimeRecorder.h"
#include "dsp/MathConstants.h"

#include "core/MeterSettingsRecords.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {


// Feeds `blocks` blocks of a sine of `amplitude` at `hz` through the recorder's chain, read
// with a calibration offset of `offset` dB.
void Feed(ThirdOctTimeRecorder& recorder, int blocks, double amplitude, double hz, long* frame, double offset = 0) {
    // The caller owns *frame, the running sample number, so the sine goes on in phase from one
    // call to the next. A restart at zero for each call would put a jump into the signal and
    // spread its energy over other bands. Each block goes through the engine first, and OnBlock
    // then takes the reading from it.
    const int n = recorder.Engine().BlockSize();
    std::vector<float> block(static_cast<std::size_t>(n));
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < n; ++i, ++*frame)
            block[std::size_t(i)] = float(amplitude * std::sin(2 * kPi * hz * double(*frame) / recorder.rate));
        recorder.Engine().ProcessBlock(0, block.data(), n);
        recorder.OnBlock(offset);
    }
}

}  // namespace

TEST(TimeRecSchedule, StepAndBlocksPerRecord) {
    struct Case { int stepIndex, timeWeighting; double userTime; float step; int blocks; };
    // Step index 0 derives the step from the time weighting: 0.5 s for 0, 0.1 s for 1 and 2, and
    // half the user time for 3, cut to tenths but not below 0.1. So 1.1 gives 0.55 and then 0.5,
    // while 0.1 gives 0.05 and then 0.1. Any other index is the step in tenths of a second,
    // whatever the weighting.
    for (Case c : {Case{0, 0, 10, 0.5f, 5}, Case{0, 1, 10, 0.1f, 1}, Case{0, 2, 10, 0.1f, 1}, Case{0, 3, 10, 5.0f, 50},
                   Case{0, 3, 1, 0.5f, 5}, Case{0, 3, 1.1, 0.5f, 5}, Case{0, 3, 0.1, 0.1f, 1}, Case{3, 0, 10, 0.3f, 3},
                   Case{7, 3, 10, 0.7f, 7}, Case{1, 2, 10, 0.1f, 1}}) {
        const float step = TimeRecStep(c.stepIndex, c.timeWeighting, c.userTime);
        EXPECT_FLOAT_EQ(step, c.step) << c.stepIndex << " " << c.timeWeighting << " " << c.userTime;
        // A block lasts 0.1 s. The count must be rounded: 0.7f lies just below 0.7, so cutting its
        // quotient in double arithmetic would give 6 blocks, not 7.
        EXPECT_EQ(TimeRecBlocksPerRecord(step), c.blocks) << c.step;
    }
    struct Schedule { int blocksPerRecord; std::vector<int> counters; };
    // The first block always gives a record, then each block that completes a step, where counter
    // + 1 is a multiple of the step. The first gap is therefore one block shorter: 0, 4, 9, 14 for
    // five blocks.
    for (const Schedule& s : {Schedule{5, {0, 4, 9, 14}}, Schedule{3, {0, 2, 5, 8, 11, 14}}, Schedule{1, {0, 1, 2, 3}}}) {
        std::vector<int> taken;
        for (int counter = 0; counter < 15 && taken.size() < s.counters.size(); ++counter)
            if (TimeRecTakesRecord(counter, s.blocksPerRecord)) taken.push_back(counter);
        EXPECT_EQ(taken, s.counters) << s.blocksPerRecord;
    }
    struct Keep { int keep, index; };
    // Each index covers 25 records, as (keep - 1) / 25 in whole numbers: 25 gives 0, 26 gives 1.
    for (Keep k : {Keep{2, 0}, Keep{25, 0}, Keep{26, 1}, Keep{50, 1}, Keep{75, 2}, Keep{76, 3}, Keep{100, 3}})
        EXPECT_EQ(TimeRecStepsIndexOfKeep(k.keep), k.index) << k.keep;
}

TEST(TimeRecorder, RingFillsAndWrapsOnTheSchedule) {
    ThirdOctTimeRecorder recorder;
    recorder.timeWeighting = 0;  // Slow, step "auto": a record every five blocks
    // This record is here only so that Start has something to empty.
    recorder.set.AddRecord(CThirdOctTimeRecord());
    recorder.Start();
    EXPECT_EQ(recorder.set.RecordCount(), 0) << "a start empties the set";
    EXPECT_FLOAT_EQ(recorder.set.recordInterval, 0.5f);
    EXPECT_FLOAT_EQ(recorder.set.timeConstant, 1.0f);
    long frame = 0;
    // Records fall on counters 0, 4, 9 and 14, so the count rises after blocks 1, 5, 10 and 15.
    const int expected[] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4};
    for (int block = 0; block < 15; ++block) {
        Feed(recorder, 1, 0.1, 1000, &frame);
        EXPECT_EQ(recorder.set.RecordCount(), expected[block]) << "after block " << block + 1;
    }

    // 100 steps of 0.1 s: full after 10 s, then each step overwrites the oldest.
    recorder.timeWeighting = 1;  // Fast
    recorder.stepIndex = 1;
    recorder.set.SetRecordsToKeep(100);
    recorder.Start();
    Feed(recorder, 100, 0.1, 1000, &frame);
    EXPECT_EQ(recorder.set.RecordCount(), 100);
    // The hundredth record fills the last slot and the write position wraps to 0, the slot of the
    // oldest record, which the next one overwrites.
    EXPECT_EQ(recorder.set.RingPosition(), 0);
    const double newestBefore = recorder.set.GetOrderedRecord(99).widebandLevel;
    Feed(recorder, 7, 0.01, 1000, &frame);  // 20 dB down
    EXPECT_EQ(recorder.set.RecordCount(), 100);
    EXPECT_EQ(recorder.set.RingPosition(), 7);
    // Ordered index 0 is the oldest record, so seven new ones move the former newest from 99 to 99
    // - 7 = 92, with its value untouched.
    EXPECT_DOUBLE_EQ(recorder.set.GetOrderedRecord(92).widebandLevel, newestBefore);
    // Only 10 of the 20 dB are asked for, because the Fast average still holds a remainder of the
    // louder tone after 0.7 s.
    EXPECT_LT(recorder.set.GetOrderedRecord(99).widebandLevel, newestBefore - 10);
    // Start resets the counter: the 15 blocks of the first run are not in the 107.
    EXPECT_EQ(recorder.BlockCounter(), 107);
}

TEST(TimeRecorder, BandCentreToneReadsItsLevelWithLoudness) {
    ThirdOctTimeRecorder recorder;
    recorder.timeWeighting = 1;  // Fast
    recorder.weighting = 'Z';
    recorder.Start();
    long frame = 0;
    Feed(recorder, 10, 0.5, 1000, &frame, 100);
    // The effective value of a sine is its amplitude over the square root of 2, so 0.5 reads -9.03
    // dB and, with the offset, 90.97 dB. Z weighting leaves the tone as it is.
    const double tone = 20 * std::log10(0.5 / std::sqrt(2.0)) + 100;  // 91 dB by the offset
    EXPECT_NEAR(recorder.current.bandLevel[17], tone, 0.3) << "the 1 kHz band";
    EXPECT_NEAR(recorder.current.widebandLevel, tone, 0.2);
    EXPECT_LT(recorder.current.bandLevel[10], tone - 30) << "200 Hz lies far outside";
    EXPECT_GT(recorder.current.loudness, 10) << "a 91 dB tone is loud";
    EXPECT_EQ(recorder.set.weightLetter, 'Z');
    EXPECT_EQ(TimeRecLevelText(recorder.set, recorder.current).substr(0, 4), "LZF ");
}

TEST(TimeRecorder, OpenedFileShowsItsNewestRecordOrAFreshOne) {
    ThirdOctTimeRecorder recorder;
    for (int n = 1; n <= 3; ++n) {
        CThirdOctTimeRecord r;
        r.widebandLevel = 60 + n;
        recorder.set.AddRecord(r);
    }
    recorder.ShowNewestRecord();
    EXPECT_EQ(recorder.current.widebandLevel, 63);

    // Setting the number to keep drops the three records, even though they would fit.
    recorder.set.SetRecordsToKeep(25);
    // A value no record had, so that a display left unchanged would be noticed.
    recorder.current.widebandLevel = 99;
    recorder.ShowNewestRecord();
    EXPECT_EQ(recorder.current.widebandLevel, 0) << "no records: a fresh record, not the one before slot 0";
    // A fresh record starts its bands at -200 dB but its wideband level at 0.
    EXPECT_EQ(recorder.current.bandLevel[5], -200);
}

TEST(TimeRecTexts, LevelLoudnessAndFileInfo) {
    CThirdOctTimeRecData set;
    CThirdOctTimeRecord record;
    record.widebandLevel = 65.234;
    record.loudness = 1;
    struct Case { int letter; float timeConstant; const char* level; const char* integration; };
    // The third letter comes from the time constant alone: 1 s is S, 0.125 s is F, 0.035 s is I.
    // Other values get no letter, and the information text then gives the time in seconds.
    for (Case c : {Case{'A', 1.0f, "LAS 65.23 dB", " Slow"}, Case{'A', 0.125f, "LAF 65.23 dB", " Fast"},
                   Case{'A', 0.035f, "LAI 65.23 dB", " Impulse"}, Case{'C', 10.0f, "LC 65.23 dB", " 10.00 s"}}) {
        set.weightLetter = c.letter;
        set.timeConstant = c.timeConstant;
        EXPECT_EQ(TimeRecLevelText(set, record), c.level);
        EXPECT_EQ(TimeRecFileInfo(set), std::string("File contains 0 measurements: \r\nIntegration time:") +
                                            c.integration + "\r\nTime step:   0.100(s)\r\n");
    }
    // By the definition of the sone scale, 1 sone is 40 phon.
    EXPECT_EQ(TimeRecLoudnessText(record), "N 1.00 Sone\r\nLN 40.00 Phon\n\r");
}

TEST(TimeRecSettings, ThickLinesWrittenUnderBothNamesAndReadFromTheFirst) {
    // The settings are one object shared by the whole program, so the test puts its copy back at
    // the end. The checks are EXPECT and not ASSERT, so a failed one still reaches that line.
    TrOct3SplSettings saved = *GetTrOct3SplSettings();
    GetTrOct3SplSettings()->ThickLine = 0;
    SettingsStore store;
    SaveMeterSettings(store);
    // The default of -1 is neither setting value, so a key that was not written shows up as a
    // failure.
    EXPECT_EQ(store.GetProfileInt("Settings", "TROct3SplbThickLine", -1), 0);
    EXPECT_EQ(store.GetProfileInt("Settings", "TROct3SplThickLines", -1), 0);
    // Makes the two names disagree, 0 under the first and 1 under the second, so the loaded value
    // tells which was read.
    store.WriteProfileInt("Settings", "TROct3SplThickLines", 1);
    LoadMeterSettings(store);
    EXPECT_EQ(GetTrOct3SplSettings()->ThickLine, 0) << "the second name is never read";
    *GetTrOct3SplSettings() = saved;
}
