// tests/audio/WaveLayerErrorTest.cpp — the wave layer's own errors on the in-process
// loopback device: every failure point writes the prefix that names its step followed by
// the system's text, returns what its caller is told, and the closes return the close's
// result.
#include "KeptLayerBuffers.h"
#include "LoopbackPcm.h"
#include "audio/WaveLayer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

LoopbackPcm loopback;

int PlayCallback(void* data, int bytes, int, int)
{
    std::memset(data, 0, bytes);
    return 1;
}

int RecordCallback(void*, int, int, int) { return 1; }

std::string Text(const char* prefix, int error) { return prefix + std::string(std::strerror(error)); }

bool WaitUntil(const std::function<bool()>& done, int ms = 5000)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class WaveErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loopback.Reset();
        WdmSetBackend(&loopback);
        WdmSetBufferFrames(4096);
        WdmSetBufferCount(8);
        WdmSetExtensibleFormat(1);
    }
    void TearDown() override
    {
        loopback.Reset();
        WdmClosePlay();
        WdmCloseRecord();
        WdmSetExtensibleFormat(1);
        WdmSetBackend(nullptr);
    }
    const KeptLayerBuffers keptBuffers;
    // Leaves a text no case expects, so that each case shows it wrote its own.
    static void MarkErrorText()
    {
        loopback.closeError = -EPERM;
        ASSERT_EQ(WdmOpenRecord(1, 2, 48000, RecordCallback, 0), 0);
        ASSERT_EQ(WdmCloseRecord(), EPERM);
        ASSERT_EQ(WdmGetErrorText(), Text("Cannot Close WaveIn: ", EPERM));
        loopback.closeError = 0;
    }
};

TEST_F(WaveErrorTest, EachFailurePointWritesItsPrefixAndTheSystemsText)
{
    struct Case {
        const char* name;
        std::function<void()> arrange; // devices opened and failures set before the call
        std::function<int()> call;
        int result;
        std::string text;
    };
    auto openPlay = [] { ASSERT_EQ(WdmOpenPlay(2, 2, 48000, PlayCallback, 0), 0); };
    auto openRecord = [] { ASSERT_EQ(WdmOpenRecord(2, 2, 48000, RecordCallback, 0), 0); };
    const Case cases[] = {
        {"output query", [] { loopback.refusedRate = 44100; },
         [] { return WdmQueryOutputFormat(2, 2, 44100, 0); }, EINVAL, Text("waveOutQuerry", EINVAL)},
        {"input query", [] { loopback.refusedRate = 44100; },
         [] { return WdmQueryInputFormat(2, 2, 44100, 0); }, EINVAL, Text("waveInQuerry", EINVAL)},
        {"output open: the device refuses the format", [] { loopback.refusedRate = 44100; },
         [] { return WdmOpenPlay(2, 2, 44100, PlayCallback, 0); }, EINVAL, Text("waveOutQuerry", EINVAL)},
        {"output open", [] { loopback.failOutputOpen = true; },
         [] { return WdmOpenPlay(2, 2, 48000, PlayCallback, 0); }, EBUSY, Text("waveOutOpen", EBUSY)},
        {"input open", [] { loopback.failInputOpen = true; },
         [] { return WdmOpenRecord(2, 2, 48000, RecordCallback, 0); }, EBUSY, Text("waveInOpen: ", EBUSY)},
        {"input start", [&] { openRecord(); loopback.failInputStart = true; },
         [] { return WdmStartRecord(); }, 0, Text("waveInStart:", EIO)},
        {"output reset", [&] { openPlay(); loopback.failDrop = true; },
         [] { return WdmResetPlay(); }, EIO, Text("WaveOutReset: ", EIO)},
        {"input stop", [&] { openRecord(); loopback.failDrop = true; },
         [] { return WdmStopRecord(); }, EIO, Text("Cannot stop WaveIn: ", EIO)},
        {"input reset", [&] { openRecord(); loopback.failDrop = true; },
         [] { return WdmResetRecord(); }, EIO, Text("Cannot Reset WaveIn: ", EIO)},
        {"output close", [&] { openPlay(); loopback.closeError = -EIO; },
         [] { return WdmClosePlay(); }, EIO, Text("Cannot Close Out Device:", EIO)},
        {"input close", [&] { openRecord(); loopback.closeError = -EIO; },
         [] { return WdmCloseRecord(); }, EIO, Text("Cannot Close WaveIn: ", EIO)},
        // The stop before a close is only written down: the close itself went well.
        {"output close after a failed stop", [&] { openPlay(); loopback.failDrop = true; },
         [] { return WdmClosePlay(); }, 0, Text("WaveOutReset: ", EIO)},
        {"input close after a failed stop", [&] { openRecord(); loopback.failDrop = true; },
         [] { return WdmCloseRecord(); }, 0, Text("Cannot Reset WaveIn: ", EIO)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkErrorText();
        c.arrange();
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(WdmGetErrorText(), c.text);
        loopback.Reset();
        WdmClosePlay();
        WdmCloseRecord();
    }
}

TEST_F(WaveErrorTest, AFailedTransferEndsItsDirectionWithTheStepsTextAndCode)
{
    struct Case { const char* name; bool capture; std::string text; };
    for (const Case& c : {Case{"output write", false, Text("waveOutWrite:", ENODEV)},
                          Case{"input read", true, Text("waveInAddBuffer:", ENODEV)}}) {
        SCOPED_TRACE(c.name);
        MarkErrorText();
        loopback.source = [](long) { return 0.0f; };
        if (c.capture) {
            ASSERT_EQ(WdmOpenRecord(2, 5, 48000, RecordCallback, 0), 0);
            ASSERT_EQ(WdmStartRecord(), 1);
            ASSERT_TRUE(WaitUntil([] { return WdmGetRecordPosition() > 0; }));
            loopback.readError = -ENODEV;
        } else {
            ASSERT_EQ(WdmOpenPlay(2, 5, 48000, PlayCallback, 0), 0);
            loopback.writeError = -ENODEV;
            ASSERT_EQ(WdmStartPlay(), 0);
        }
        // The device is lost: the text names it until the loss is shown, then the step's text.
        ASSERT_TRUE(WaitUntil([] { return WdmStreamLost(); }));
        EXPECT_EQ(WdmGetErrorText(), "The sound device loopback has stopped working (" + c.text + ").");
        WdmMarkLossShown();
        EXPECT_EQ(WdmGetErrorText(), c.text);
        // The direction stays open, its circulation ends, and its code stays until it is
        // opened again: a start fails with it instead of reading as started.
        const long long position = c.capture ? WdmGetRecordPosition() : WdmGetPlayPosition();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(c.capture ? WdmGetRecordPosition() : WdmGetPlayPosition(), position);
        EXPECT_EQ(c.capture ? WdmIsRecordOpen() : WdmIsPlayOpen(), 1);
        loopback.Reset();
        if (c.capture) {
            EXPECT_EQ(WdmStartRecord(), 0);
            EXPECT_EQ(WdmCloseRecord(), 0);
            ASSERT_EQ(WdmOpenRecord(2, 5, 48000, RecordCallback, 0), 0);
            EXPECT_EQ(WdmStartRecord(), 1);
        } else {
            EXPECT_EQ(WdmStartPlay(), ENODEV);
            EXPECT_EQ(WdmClosePlay(), 0);
            ASSERT_EQ(WdmOpenPlay(2, 5, 48000, PlayCallback, 0), 0);
            EXPECT_EQ(WdmStartPlay(), 0);
        }
        WdmClosePlay();
        WdmCloseRecord();
    }
}

// A device lost for not answering, whose failure no text took (the other direction's loss was
// said first), leaves nothing behind once the loss is shown: the next device opened in its
// place is healthy, and a stepped run keeps it running between its steps.
TEST_F(WaveErrorTest, ALossNoTextTookLeavesTheNextDeviceHealthy)
{
    WdmKeepStreams(true);
    ASSERT_EQ(WdmOpenPlay(2, 5, 48000, PlayCallback, 0), 0);
    ASSERT_EQ(WdmStartPlay(), 0);
    ASSERT_TRUE(WaitUntil([] { return WdmGetPlayPosition() > 0; }));
    EXPECT_TRUE(WdmCloseKeepsDevice());
    loopback.stalled = true;
    ASSERT_TRUE(WaitUntil([] { return WdmStreamLost(); }));
    WdmMarkLossShown();
    WdmKeepStreams(false);
    EXPECT_EQ(WdmClosePlay(), 0);
    loopback.stalled = false;

    WdmKeepStreams(true);
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(WdmOpenPlay(2, 5, 48000, PlayCallback, 0), 0);
        EXPECT_EQ(WdmPlayContinuesStream(), step > 1);
        ASSERT_EQ(WdmStartPlay(), 0);
        ASSERT_TRUE(WaitUntil([] { return WdmGetPlayPosition() > 0; }));
        EXPECT_TRUE(WdmCloseKeepsDevice());
        EXPECT_EQ(WdmClosePlay(), 0);
    }
    WdmKeepStreams(false);
}

TEST_F(WaveErrorTest, ThePcmFormWithMoreThanTwoChannelsIsRefusedAndTheExtensibleTakesThem)
{
    struct Case { int extensible; int channels; int result; };
    for (Case c : {Case{0, 2, 0}, Case{0, 3, 1}, Case{0, 6, 1}, Case{1, 3, 0}, Case{1, 6, 0}}) {
        SCOPED_TRACE(::testing::Message() << "extensible " << c.extensible << ", " << c.channels << " channels");
        MarkErrorText();
        WdmSetExtensibleFormat(c.extensible);
        EXPECT_EQ(WdmOpenPlay(c.channels, 2, 48000, PlayCallback, 0), c.result);
        EXPECT_EQ(WdmIsPlayOpen(), c.result == 0);
        EXPECT_EQ(WdmOpenRecord(c.channels, 5, 48000, RecordCallback, 0), c.result);
        EXPECT_EQ(WdmIsRecordOpen(), c.result == 0);
        // A refused format leaves the text as it was.
        EXPECT_EQ(WdmGetErrorText(), Text("Cannot Close WaveIn: ", EPERM));
        WdmClosePlay();
        WdmCloseRecord();
    }
}

TEST_F(WaveErrorTest, ARefusedInputLeavesTheOpenOutputFreeToStart)
{
    WdmSetExtensibleFormat(0);
    ASSERT_EQ(WdmOpenPlay(2, 2, 48000, PlayCallback, 0), 0);
    EXPECT_EQ(WdmOpenRecord(3, 2, 48000, RecordCallback, 0), 1); // fails the checks
    loopback.refusedRate = 22050;
    EXPECT_EQ(WdmOpenRecord(2, 2, 22050, RecordCallback, 0), EINVAL); // fails the query
    EXPECT_EQ(WdmStartPlay(), 0);
}

} // namespace
