// tests/audio/WaveLayerShutdownTest.cpp — the wave layer's end on the in-process loopback
// device: the shutdown on a program's exit path closes every device, kept for no caller or
// held by one, and a process that ends with its streams kept ends cleanly.
#include "KeptLayerBuffers.h"
#include "LoopbackPcm.h"
#include "audio/WaveLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

LoopbackPcm loopback;

int Silence(void* data, int bytes, int, int)
{
    std::memset(data, 0, bytes);
    return 1;
}

int Discard(void*, int, int, int) { return 1; }

void WaitForFrames()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((WdmGetPlayPosition() == 0 || WdmGetRecordPosition() == 0) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Both directions running, kept as a stepped run keeps them; `closeOutput` and `closeInput`
// leave that direction running for no caller.
void RunKeptStreams(bool closeOutput, bool closeInput)
{
    WdmKeepStreams(true);
    ASSERT_EQ(WdmOpenPlay(2, 5, 48000, Silence, 0), 0);
    ASSERT_EQ(WdmOpenRecord(2, 5, 48000, Discard, 0), 0);
    ASSERT_EQ(WdmStartPlay(), 0);
    ASSERT_EQ(WdmStartRecord(), 1);
    WaitForFrames();
    if (closeOutput) {
        ASSERT_EQ(WdmClosePlay(), 0);
    }
    if (closeInput) {
        ASSERT_EQ(WdmCloseRecord(), 0);
    }
}

class WaveLayerShutdownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loopback.Reset();
        WdmSetBackend(&loopback);
        WdmSetBufferFrames(1024);
        WdmSetBufferCount(4);
    }
    void TearDown() override
    {
        WdmKeepStreams(false);
        WdmClosePlay();
        WdmCloseRecord();
        WdmSetBackend(nullptr);
    }
    const KeptLayerBuffers keptBuffers;
};

TEST_F(WaveLayerShutdownTest, ClosesEveryDeviceKeptForNoCallerOrHeldByOne)
{
    struct Case { bool closeOutput; bool closeInput; };
    for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(::testing::Message() << "output closed " << c.closeOutput << ", input closed " << c.closeInput);
        RunKeptStreams(c.closeOutput, c.closeInput);
        ASSERT_EQ(loopback.openDevices.load(), 2);
        WdmShutdown();
        EXPECT_EQ(loopback.openDevices.load(), 0);
        EXPECT_EQ(WdmIsPlayOpen(), 0);
        EXPECT_EQ(WdmIsRecordOpen(), 0);
        EXPECT_FALSE(WdmCloseKeepsDevice());
        // Nothing was left kept: the next open asks the device anew.
        ASSERT_EQ(WdmOpenPlay(2, 5, 48000, Silence, 0), 0);
        EXPECT_FALSE(WdmPlayContinuesStream());
        WdmClosePlay();
    }
}

// Whatever the exit path missed, the process's own end stops the workers: none is left
// running on (which would abort the process as its thread object goes).
TEST_F(WaveLayerShutdownTest, AProcessThatEndsWithItsStreamsKeptEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "kept for no caller" : "held by a caller");
        EXPECT_EXIT(
            {
                RunKeptStreams(closed, closed);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
