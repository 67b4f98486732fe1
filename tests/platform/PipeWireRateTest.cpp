// tests/platform/PipeWireRateTest.cpp — PipeWire is asked the rate its graph runs at: its own,
// a forced one, its own again once the force is lifted; a PipeWire that is gone or stopped
// gives no rate, within the time it was given.
#include "platform/PipeWireRate.h"
#include "support/PipeWire.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

double SecondsToAsk(int timeoutMs, int& rate)
{
    const auto start = std::chrono::steady_clock::now();
    rate = PipeWireGraphRate(timeoutMs);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(PipeWireRate, TheGraphsRateIsItsOwnOrTheForcedOne)
{
    pwtest::PrivatePipeWire pw;
    KELVO_NEED_PIPEWIRE(pw);
    EXPECT_EQ(PipeWireGraphRate(2000), 48000);
    ASSERT_TRUE(pw.ForceRate(44100));
    EXPECT_EQ(PipeWireGraphRate(2000), 44100);
    ASSERT_TRUE(pw.ForceRate(0));
    EXPECT_EQ(PipeWireGraphRate(2000), 48000);
}

TEST(PipeWireRate, AGraphStartedAtAnotherRateGivesThatRate)
{
    pwtest::PrivatePipeWire pw({.loopback = false, .rate = 96000});
    KELVO_NEED_PIPEWIRE(pw);
    EXPECT_EQ(PipeWireGraphRate(2000), 96000);
}

TEST(PipeWireRate, APipeWireGoneOrStoppedGivesNoRateInTime)
{
    pwtest::PrivatePipeWire pw({.loopback = false});
    KELVO_NEED_PIPEWIRE(pw);
    int rate = -1;
    pw.Pause();
    EXPECT_LT(SecondsToAsk(500, rate), 1.5);
    EXPECT_EQ(rate, 0) << "stopped";
    pw.Resume();
    EXPECT_EQ(PipeWireGraphRate(2000), 48000) << "going on";
    pw.Stop();
    EXPECT_LT(SecondsToAsk(2000, rate), 1.5);
    EXPECT_EQ(rate, 0) << "gone";
}

} // namespace
