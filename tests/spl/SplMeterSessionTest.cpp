// tests/spl/SplMeterSessionTest.cpp — a run of the integrating meter: the settling blocks, the
// 100 ms and one-second writes, the overload of a whole second, the auto-stop and the reset.
#include "spl/SplHistory.h"
#include "spl/SplMeterSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kFs = 48000;

std::vector<float> Tone(double amplitude) {
    std::vector<float> x(kFs / 10);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = float(amplitude * std::sin(2 * 3.14159265358979 * 1000 * double(i) / kFs));
    return x;
}

SplMeterSetup MeterSetup(double loggingTime) {
    SplMeterSetup s;
    s.sampleRate = kFs;
    s.splLetter = 'A';
    s.leqLetter = 'Z';
    s.loggingTime = loggingTime;
    return s;
}

}  // namespace

TEST(SplMeterSession, NineBlocksSettleThenEveryBlockAndEverySecondIsStored) {
    CSplHistory h;
    CSplMeterSession run(&h);
    ASSERT_TRUE(run.Prepare(MeterSetup(60)));
    run.Started(1000);
    EXPECT_EQ(h.active, 1);
    const std::vector<float> x = Tone(0.1);
    for (int b = 0; b < 9; ++b) run.ProcessBlock(x.data(), int(x.size()), 100);
    EXPECT_EQ(h.fastCount, 0u);
    EXPECT_EQ(run.Elapsed(), 0.0);  // the settling blocks take no time
    run.ProcessBlock(x.data(), int(x.size()), 100);  // the tenth: the first 100 ms value and the first second
    EXPECT_EQ(h.fastCount, 2u);
    EXPECT_EQ(h.secondCount, 1u);
    for (int b = 0; b < 30; ++b) run.ProcessBlock(x.data(), int(x.size()), 100);
    EXPECT_EQ(h.secondCount, 4u);
    EXPECT_EQ(h.fastCount, 32u);
    EXPECT_NEAR(run.Elapsed(), 3.1, 1e-9);
    EXPECT_FLOAT_EQ(h.Leq()[3], run.Chain().Levels().leq);
    EXPECT_FLOAT_EQ(h.impulseLeq, run.Chain().Levels().impulseLeq);
    EXPECT_FLOAT_EQ(h.peakMax, run.Chain().Levels().peakMax);
    EXPECT_FLOAT_EQ(run.Display().fast, run.Chain().Levels().fast);
    run.Finished();
    EXPECT_EQ(h.active, 0);
    EXPECT_EQ(h.fastCount, 31u);  // trimmed to what the seconds cover
}

TEST(SplMeterSession, AnOverloadAnywhereInASecondMarksThatSecond) {
    CSplHistory h;
    CSplMeterSession run(&h);
    ASSERT_TRUE(run.Prepare(MeterSetup(60)));
    run.Started(0);
    const std::vector<float> x = Tone(0.1);
    for (int b = 0; b < 10; ++b) run.ProcessBlock(x.data(), int(x.size()), 100);
    // Second 2: one overloading message early on, then quiet blocks.
    for (int b = 0; b < 10; ++b) {
        run.NoteInputPeak(b == 2 ? 0.99f : 0.1f);
        run.ProcessBlock(x.data(), int(x.size()), 100);
    }
    for (int b = 0; b < 10; ++b) {
        run.NoteInputPeak(0.5f);
        run.ProcessBlock(x.data(), int(x.size()), 100);
    }
    ASSERT_EQ(h.secondCount, 3u);
    EXPECT_EQ(h.Overload()[0], 0);
    EXPECT_EQ(h.Overload()[1], 1);
    EXPECT_EQ(h.Overload()[2], 0);
}

TEST(SplMeterSession, StopsAfterTheLoggingTimeAndStoresNothingBeyondIt) {
    CSplHistory h;
    CSplMeterSession run(&h);
    SplMeterSetup s = MeterSetup(2);
    s.stopOnLogged = true;
    ASSERT_TRUE(run.Prepare(s));
    run.Started(0);
    const std::vector<float> x = Tone(0.1);
    int blocks = 0;
    while (!run.AutoStopDue() && blocks < 100) {
        run.ProcessBlock(x.data(), int(x.size()), 100);
        ++blocks;
    }
    // Nine settling blocks, then 2 s of elapsed time (a block more or less as the sum of
    // the block durations rounds).
    EXPECT_NEAR(blocks, 9 + 20, 1);
    EXPECT_EQ(h.secondCount, 2u);  // the capacity of a 2 s run
}

TEST(SplMeterSession, ZeroLoggingTimeStoresNothingAndWithoutHistoryNothingIsTouched) {
    CSplHistory h;
    CSplMeterSession run(&h);
    ASSERT_TRUE(run.Prepare(MeterSetup(0)));
    run.Started(0);
    const std::vector<float> x = Tone(0.1);
    for (int b = 0; b < 30; ++b) run.ProcessBlock(x.data(), int(x.size()), 100);
    EXPECT_EQ(h.secondCount, 0u);
    EXPECT_EQ(h.fastCount, 0u);

    CSplHistory kept;
    ASSERT_TRUE(kept.Load(std::string(KELVO_FIXTURE_DIR) + "/valid.spl"));
    CSplMeterSession without(&kept);
    SplMeterSetup s = MeterSetup(60);
    s.recordHistory = false;
    ASSERT_TRUE(without.Prepare(s));
    without.Started(0);
    for (int b = 0; b < 30; ++b) without.ProcessBlock(x.data(), int(x.size()), 100);
    without.Finished();
    EXPECT_EQ(kept.secondCount, 12u);
    EXPECT_EQ(kept.fastCount, 111u);  // a loaded record is not trimmed by a run that did not record
    EXPECT_FLOAT_EQ(without.Display().slow, without.Chain().Levels().slow);
}

TEST(SplMeterSession, ResetWhileRecordingEmptiesHistoryAndLevels) {
    CSplHistory h;
    CSplMeterSession run(&h);
    ASSERT_TRUE(run.Prepare(MeterSetup(60)));
    run.Started(0);
    const std::vector<float> x = Tone(0.3);
    for (int b = 0; b < 25; ++b) run.ProcessBlock(x.data(), int(x.size()), 100);
    ASSERT_GT(h.secondCount, 0u);
    run.Restart(500);
    EXPECT_EQ(h.secondCount, 0u);
    EXPECT_EQ(h.fastCount, 0u);
    EXPECT_EQ(h.startTime, 500);
    EXPECT_EQ(run.Elapsed(), 0.0);
    EXPECT_EQ(run.Chain().Levels().leq, -200.0f);
    EXPECT_EQ(run.Chain().Levels().fastMax, -100.0f);
}

TEST(SplMeterSession, AHistoryTooLargeForMemoryLeavesTheRunWithoutHistory) {
    CSplHistory h;
    CSplMeterSession run(&h);
    EXPECT_FALSE(run.Prepare(MeterSetup(1e18)));  // no machine holds that many values
    EXPECT_FALSE(run.RecordHistory());
}
