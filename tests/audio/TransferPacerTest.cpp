// tests/audio/TransferPacerTest.cpp — a direction's transfers against the device's rate, on a
// clock the test moves: a device that keeps its rate (whatever it buffers ahead, and a little
// fast) is never waited for; one that moves frames at once is waited for until they are due, and
// told once when it has kept running ahead for two seconds, again only after it kept time.
#include "audio/TransferPacer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = TransferPacer::Clock;
using std::chrono::milliseconds;
constexpr int kRate = 48000;
constexpr int kPeriod = 480; // 10 ms
constexpr long long kBuffered = 8 * kPeriod;
// Any moment of the system's clock: none that reads as "no wait".
const Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);

TEST(TransferPacer, ADeviceThatKeepsItsRateIsNeverWaitedFor)
{
    struct Case {
        const char* name;
        double speed;      // the device's clock against the system's
        int burstPeriods;  // periods it moves at once, as a server's graph catches up
    };
    const Case cases[] = {
        {"a card", 1.0, 1},
        {"a card whose clock runs 1000 ppm fast", 1.001, 1},
        {"a server's plugin that moves ten periods at once", 1.0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferPacer pacer;
        const Clock::time_point start = kStart;
        pacer.Start(kRate, kBuffered, start);
        // An output's first writes fill the device's buffer at once.
        EXPECT_EQ(pacer.Moved(static_cast<int>(kBuffered), start).waitUntil, Clock::time_point{});
        // Then an hour of periods, each moved as soon as the device has room for it.
        for (long long moved = c.burstPeriods * kPeriod; moved <= 3600LL * kRate; moved += c.burstPeriods * kPeriod) {
            const auto now = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(moved / (kRate * c.speed)));
            const TransferPacer::Pace pace = pacer.Moved(c.burstPeriods * kPeriod, now);
            ASSERT_EQ(pace.waitUntil, Clock::time_point{}) << "held back after " << moved << " frames";
            ASSERT_FALSE(pace.tooFast);
        }
    }
}

TEST(TransferPacer, ADeviceThatMovesFramesAtOnceIsWaitedForAndToldOnceAfterTwoSeconds)
{
    TransferPacer pacer;
    Clock::time_point now = kStart;
    pacer.Start(kRate, kBuffered, now);
    int told = 0;
    Clock::time_point firstTold{};
    Clock::time_point firstWait{};
    // Each transfer takes no time; the worker waits as long as it is told to.
    for (int transfer = 0; transfer < 1000; ++transfer) {
        const TransferPacer::Pace pace = pacer.Moved(kPeriod, now);
        if (pace.tooFast && told++ == 0) firstTold = now;
        if (pace.waitUntil == Clock::time_point{}) continue;
        if (firstWait == Clock::time_point{}) firstWait = now;
        ASSERT_GT(pace.waitUntil, now);
        ASSERT_LE(pace.waitUntil - now, milliseconds(11)) << "a period's wait is about a period";
        now = pace.waitUntil;
    }
    // Ten seconds of periods took about ten seconds, beyond what the device buffers.
    EXPECT_NEAR(std::chrono::duration<double>(now - kStart).count(), 10.0 - 0.08, 0.1);
    EXPECT_EQ(told, 1);
    EXPECT_GE(firstTold - firstWait, TransferPacer::kFastLimit);
    EXPECT_LE(firstTold - firstWait, TransferPacer::kFastLimit + milliseconds(20));

    // Once it keeps time again, a new spell ahead is told again.
    now += std::chrono::seconds(1);
    EXPECT_EQ(pacer.Moved(kPeriod, now).waitUntil, Clock::time_point{});
    int toldAgain = 0;
    for (int transfer = 0; transfer < 400; ++transfer) {
        const TransferPacer::Pace pace = pacer.Moved(static_cast<int>(kBuffered), now);
        toldAgain += pace.tooFast;
        if (pace.waitUntil != Clock::time_point{}) now = pace.waitUntil;
    }
    EXPECT_EQ(toldAgain, 1);
}

TEST(TransferPacer, ADeviceWithoutAClockIsNeitherWaitedForNorJudged)
{
    TransferPacer pacer;
    pacer.Start(0, kBuffered, kStart);
    for (int transfer = 0; transfer < 100000; ++transfer) {
        const TransferPacer::Pace pace = pacer.Moved(kPeriod, kStart + milliseconds(transfer / 100));
        ASSERT_EQ(pace.waitUntil, Clock::time_point{});
        ASSERT_FALSE(pace.tooFast);
    }
}

} // namespace
