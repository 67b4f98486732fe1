// tests/audio/DeviceClockTest.cpp — a device's clock over synthetic devices whose true frame at
// every moment is known: what it tells (frames moved, less or plus its delay, at a stamped
// moment) gives the frame at any moment, and the frames of two devices on one clock map onto
// each other whenever the mapping is read.
#include "audio/DeviceClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr long long kSecond = 1'000'000'000;

// A device that began moving frames at `startNs` at `rate` frames a second.
struct TrueDevice {
    int rate;
    long long startNs;
    long long FramesAt(long long ns) const { return (ns - startNs) * rate / kSecond; }
};

TEST(DeviceClock, AnOutputsDelaysAtStampedMomentsGiveWhatItPlaysAtAnyMoment)
{
    struct Case {
        const char* what;
        int rate;
        int block;       // frames written at a time
        int ring;        // frames the device holds ahead of what it plays
        long long jitterNs; // the stamp lies this far from the write, alternately early and late
    };
    for (Case c : {Case{"48 kHz, 1024-frame blocks", 48000, 1024, 8192, 0},
                   Case{"44.1 kHz, stamps apart from the writes", 44100, 512, 4096, 3'000'000},
                   Case{"96 kHz, a large ring", 96000, 4096, 32768, 700'000}}) {
        SCOPED_TRACE(c.what);
        const TrueDevice device{c.rate, 5 * kSecond};
        DeviceClock clock;
        clock.Reset(c.rate);
        EXPECT_FALSE(clock.Told());
        long long written = c.ring;
        for (int k = 1; k <= 40; ++k) {
            written += c.block;
            const long long writeNs = device.startNs + static_cast<long long>(k) * c.block * kSecond / c.rate;
            const long long stampNs = writeNs + (k % 2 ? c.jitterNs : -c.jitterNs);
            const long long delay = written - device.FramesAt(stampNs); // what the device says it holds
            clock.Note(written - delay, stampNs);
            // Read at the stamp, a period later, and long after (a reader held up).
            for (long long laterNs : {0LL, kSecond / 100, 3 * kSecond})
                EXPECT_NEAR(clock.FramesAt(stampNs + laterNs), device.FramesAt(stampNs + laterNs), 1) << k;
        }
        EXPECT_TRUE(clock.Told());
        // Never beyond what the device was given.
        EXPECT_EQ(clock.FramesAt(device.startNs + 100 * kSecond, written), written);
    }
}

TEST(DeviceClock, TwoDevicesOnOneClockMapOntoEachOtherWhateverTheirStartsAndWhenRead)
{
    struct Case {
        const char* what;
        long long inputStartAfterOutputNs;
    };
    for (Case c : {Case{"started together", 0}, Case{"the input a step's pause later", 700'000'000},
                   Case{"the input first", -250'000'000}, Case{"the input seconds later", 5 * kSecond}}) {
        SCOPED_TRACE(c.what);
        constexpr int rate = 48000;
        const TrueDevice output{rate, 2 * kSecond};
        const TrueDevice input{rate, output.startNs + c.inputStartAfterOutputNs};
        DeviceClock played, captured;
        played.Reset(rate);
        captured.Reset(rate);
        // Each tells at moments of its own.
        const long long playedToldNs = output.startNs + 9 * kSecond + 1'300'000;
        const long long capturedToldNs = output.startNs + 9 * kSecond + 4'100'000;
        played.Note(output.FramesAt(playedToldNs), playedToldNs);
        captured.Note(input.FramesAt(capturedToldNs), capturedToldNs);
        for (long long outputFrame : {480000LL, 480000LL + 12345}) {
            const long long playsAtNs = output.startNs + outputFrame * kSecond / rate;
            const long long expected = input.FramesAt(playsAtNs);
            for (long long readNs : {capturedToldNs, capturedToldNs + 20'000'000, capturedToldNs + 2 * kSecond})
                EXPECT_NEAR(FrameOnOtherClock(played, captured, outputFrame, readNs), expected, 2) << outputFrame;
        }
    }
}

// A reader never sees the frames of one reading with the moment of another.
TEST(DeviceClock, AReaderNeverSeesHalfANote)
{
    DeviceClock clock;
    clock.Reset(48000);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (long long k = 1; k <= 200000; ++k) clock.Note(k, 3 * k);
        done = true;
    });
    long long torn = 0;
    while (!done) {
        const DeviceClock::Reading r = clock.Last();
        if (r.atNs != 3 * r.frames) ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(clock.Last().frames, 200000);
}

} // namespace
