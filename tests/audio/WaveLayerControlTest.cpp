// tests/audio/WaveLayerControlTest.cpp — the wave layer's reset, stop and position calls
// and the open from a format description, on the in-process loopback device. The loopback
// holds at most 8 × 4096 frames between its output and its input, which makes the frame
// counts below exact once the streams settle.
#include "KeptLayerBuffers.h"
#include "LoopbackPcm.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessages.h"
#include "audio/WaveLayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

LoopbackPcm loopback;
constexpr int kFrames = 4096;
constexpr int kWire = 8 * kFrames;

std::atomic<int> playCalls{0};
std::atomic<int> playFormat{0};
std::atomic<int> playBytes{0};
std::atomic<int> recordCalls{0};
std::atomic<int> recordStopAfter{0}; // the record callback returns 0 on this call (0: never)

int PlayCallback(void* data, int bytes, int, int format)
{
    std::memset(data, 0, bytes);
    playFormat = format;
    playBytes = bytes;
    ++playCalls;
    return 1;
}

std::atomic<int> playHeldOnCall{0}; // the play callback holds its thread 600 ms on this call (0: never)

int HeldPlayCallback(void* data, int bytes, int channels, int format)
{
    if (playCalls.load() + 1 == playHeldOnCall.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return PlayCallback(data, bytes, channels, format);
}

int RecordCallback(void*, int, int, int)
{
    int n = ++recordCalls;
    return n == recordStopAfter.load() ? 0 : 1;
}

bool WaitUntil(const std::function<bool()>& done, int ms = 5000)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// True when `value` does not move for `ms`.
bool Still(const std::function<long long()>& value, int ms = 300)
{
    long long before = value();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return value() == before;
}

class WaveControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loopback.Reset();
        WdmSetBackend(&loopback);
        WdmSetBufferFrames(kFrames);
        WdmSetBufferCount(8);
        playCalls = recordCalls = recordStopAfter = playHeldOnCall = 0;
        playFormat = playBytes = 0;
    }
    void TearDown() override
    {
        WdmClosePlay();
        WdmCloseRecord();
        WdmSetBackend(nullptr);
    }
    const KeptLayerBuffers keptBuffers;
};

TEST_F(WaveControlTest, PositionsCountTheFramesMovedThroughTheDevice)
{
    ASSERT_EQ(WdmOpenPlay(1, 5, 48000, PlayCallback, 0), 0);
    EXPECT_EQ(WdmGetPlayPosition(), 0);
    ASSERT_EQ(WdmStartPlay(), 0);
    // Nobody reads: the output stops when the loopback is full.
    ASSERT_TRUE(WaitUntil([] { return WdmGetPlayPosition() == kWire; })) << WdmGetPlayPosition();
    EXPECT_TRUE(Still(WdmGetPlayPosition));

    // The input takes 8 queued buffers plus 2 given back before its callback says stop on
    // the third call; the output keeps the loopback full behind it.
    recordStopAfter = 3;
    ASSERT_EQ(WdmOpenRecord(1, 5, 48000, RecordCallback, 0), 0);
    EXPECT_EQ(WdmGetRecordPosition(), 0);
    ASSERT_EQ(WdmStartRecord(), 1);
    const long long taken = 10LL * kFrames;
    ASSERT_TRUE(WaitUntil([&] { return WdmGetRecordPosition() == taken; })) << WdmGetRecordPosition();
    ASSERT_TRUE(WaitUntil([&] { return WdmGetPlayPosition() == taken + kWire; })) << WdmGetPlayPosition();
    EXPECT_TRUE(Still(WdmGetRecordPosition));
    EXPECT_TRUE(Still(WdmGetPlayPosition));
    EXPECT_EQ(recordCalls.load(), 3);

    WdmCloseRecord();
    WdmClosePlay();
    EXPECT_EQ(WdmGetPlayPosition(), 0);
    EXPECT_EQ(WdmGetRecordPosition(), 0);
}

TEST_F(WaveControlTest, ResetLeavesTheOutputOpenAndStoppedAndAStartPlaysAgain)
{
    ASSERT_EQ(WdmOpenPlay(2, 2, 48000, PlayCallback, 0), 0);
    ASSERT_EQ(WdmStartPlay(), 0);
    ASSERT_TRUE(WaitUntil([] { return WdmGetPlayPosition() == kWire; }));

    EXPECT_EQ(WdmResetPlay(), 0);
    EXPECT_EQ(WdmIsPlayOpen(), 1);
    EXPECT_EQ(WdmGetPlayPosition(), 0);
    const int calls = playCalls.load();
    EXPECT_TRUE(Still([] { return (long long)playCalls.load(); }));
    EXPECT_EQ(WdmGetPlayPosition(), 0) << "a reset output moved frames";

    // The reset dropped the loopback's queue, so the new start fills it again.
    ASSERT_EQ(WdmStartPlay(), 0);
    EXPECT_GE(playCalls.load(), calls + 8);
    ASSERT_TRUE(WaitUntil([] { return WdmGetPlayPosition() == kWire; })) << WdmGetPlayPosition();

    // Resetting twice, or a closed output, is harmless.
    EXPECT_EQ(WdmResetPlay(), 0);
    EXPECT_EQ(WdmResetPlay(), 0);
    WdmClosePlay();
    EXPECT_EQ(WdmResetPlay(), 0);
}

TEST_F(WaveControlTest, StopAndResetLeaveTheInputOpenAndStoppedAndAStartRecordsAgain)
{
    loopback.source = [](long) { return 0.25f; }; // no output open: the input runs freely
    for (auto* call : {&WdmStopRecord, &WdmResetRecord}) {
        recordCalls = 0;
        ASSERT_EQ(WdmOpenRecord(2, 4, 48000, RecordCallback, 0), 0);
        ASSERT_EQ(WdmStartRecord(), 1);
        ASSERT_TRUE(WaitUntil([] { return recordCalls.load() > 20; }));

        EXPECT_EQ(call(), 0);
        EXPECT_EQ(WdmIsRecordOpen(), 1);
        EXPECT_EQ(WdmGetRecordPosition(), 0);
        EXPECT_TRUE(Still([] { return (long long)recordCalls.load(); }));

        ASSERT_EQ(WdmStartRecord(), 1);
        const int calls = recordCalls.load();
        EXPECT_TRUE(WaitUntil([&] { return recordCalls.load() > calls + 20; }));
        EXPECT_GT(WdmGetRecordPosition(), 0);
        WdmCloseRecord();
    }
}

TEST_F(WaveControlTest, ADeviceThatCannotStopLeavesTheDirectionsTextAndStaysUsable)
{
    const std::string ioError = std::strerror(EIO);
    struct Case { const char* name; int (*call)(); std::string text; };
    for (const Case& c : {Case{"reset play", &WdmResetPlay, "WaveOutReset: " + ioError},
                          Case{"stop record", &WdmStopRecord, "Cannot stop WaveIn: " + ioError},
                          Case{"reset record", &WdmResetRecord, "Cannot Reset WaveIn: " + ioError}}) {
        loopback.failDrop = false;
        loopback.source = [](long) { return 0.0f; };
        ASSERT_EQ(WdmOpenPlay(1, 5, 48000, PlayCallback, 0), 0);
        ASSERT_EQ(WdmOpenRecord(1, 5, 48000, RecordCallback, 0), 0);
        loopback.failDrop = true;
        EXPECT_EQ(c.call(), EIO) << c.name;
        EXPECT_EQ(WdmGetErrorText(), c.text) << c.name;
        loopback.failDrop = false;
        // The failure is reported but not kept: both directions still start.
        EXPECT_EQ(WdmStartPlay(), 0) << c.name;
        EXPECT_EQ(WdmStartRecord(), 1) << c.name;
        WdmCloseRecord();
        WdmClosePlay();
    }
}

TEST_F(WaveControlTest, FormatDescriptionsMapToTheEngineFormatCodes)
{
    // Each format is built whole from (channels, code, extensible); the tag and the
    // sub-format are then set to the case's.
    struct Case { const char* name; int tag; int subFormat; int channels; int code; bool extensible; int result; };
    const Case cases[] = {
        {"PCM 16", kWaveFormatPcm, 0, 2, 2, false, 0},
        {"PCM 24", kWaveFormatPcm, 0, 2, 3, false, 0},
        {"PCM 32", kWaveFormatPcm, 0, 1, 4, false, 0},
        {"IEEE float", kWaveFormatIeeeFloat, 0, 2, 5, false, 0},
        {"extensible PCM 24", kWaveFormatExtensible, kWaveFormatPcm, 2, 3, true, 0},
        {"extensible float", kWaveFormatExtensible, kWaveFormatIeeeFloat, 2, 5, true, 0},
        {"extensible other sub-format", kWaveFormatExtensible, 0x55, 2, 2, true, 0},
        {"extensible PCM, 6 channels", kWaveFormatExtensible, kWaveFormatPcm, 6, 2, true, 0},
        {"PCM 16, 6 channels", kWaveFormatPcm, 0, 6, 2, false, 1},
        {"PCM 8 (no engine code)", kWaveFormatPcm, 0, 2, 1, false, 1},
        {"ADPCM tag", 2, 0, 2, 2, false, 1},
        {"MPEG tag", 0x50, 0, 2, 2, false, 1},
    };
    for (const Case& c : cases) {
        playFormat = playBytes = 0;
        WaveFormatDesc desc = BuildWaveFormat(c.channels, c.code, 48000, 0, c.extensible);
        desc.tag = static_cast<std::uint16_t>(c.tag);
        if (c.extensible) desc.subFormat = static_cast<std::uint16_t>(c.subFormat);
        ASSERT_EQ(WdmOpenPlayFormat(desc, PlayCallback), c.result) << c.name;
        EXPECT_EQ(WdmIsPlayOpen(), c.result == 0 ? 1 : 0) << c.name;
        if (c.result == 0) {
            ASSERT_EQ(WdmRefillPlay(), 1) << c.name;
            EXPECT_EQ(playFormat.load(), c.code) << c.name;
            EXPECT_EQ(playBytes.load(), kFrames * (c.code == 5 ? 4 : c.code) * c.channels) << c.name;
        } else {
            EXPECT_NE(WdmStartPlay(), 0) << c.name << ": a refused format must not start";
        }
        WdmClosePlay();
    }
}


// Capture and playback opened for one run, neither started, are linked where the device allows,
// so that they start at one frame; a device that refuses runs them unlinked as before, and a
// direction started already is not linked with the other.
TEST_F(WaveControlTest, BothDirectionsOpenedBeforeEitherStartsAreLinkedWhereTheDeviceAllows)
{
    struct Case {
        const char* what;
        int linkResult;
        bool outputStartedFirst;
        int links;
    };
    for (Case c : {Case{"a device that links", 0, false, 1}, Case{"a device that refuses", -EXDEV, false, 1},
                   Case{"the output running already", 0, true, 0}}) {
        SCOPED_TRACE(c.what);
        loopback.Reset();
        loopback.linkResult = c.linkResult;
        playCalls = recordCalls = 0;
        ASSERT_EQ(WdmOpenPlay(1, 5, 48000, PlayCallback, 0), 0);
        if (c.outputStartedFirst) {
            ASSERT_EQ(WdmStartPlay(), 0);
        }
        ASSERT_EQ(WdmOpenRecord(1, 5, 48000, RecordCallback, 0), 0);
        EXPECT_EQ(loopback.links.load(), c.links);
        if (!c.outputStartedFirst) {
            ASSERT_EQ(WdmStartPlay(), 0);
        }
        ASSERT_EQ(WdmStartRecord(), 1);
        EXPECT_TRUE(WaitUntil([] { return recordCalls.load() >= 3 && playCalls.load() >= 3; }));
        EXPECT_EQ(WdmClosePlay(), 0);
        EXPECT_EQ(WdmCloseRecord(), 0);
    }
}

} // namespace
