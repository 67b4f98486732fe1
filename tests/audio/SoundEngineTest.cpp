// tests/audio/SoundEngineTest.cpp — the engine's composite operations over the wave layer,
// on the in-process loopback device: alignment of the skipped and silent buffers, the
// message flow, the error reports, and bounded stops.
#include "LoopbackPcm.h"
#include "MessageLog.h"
#include "support/RecordingMessages.h"
#include "audio/SampleRing.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "core/PirHeader.h"
#include "core/SampleBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace {

LoopbackPcm loopback;

void TestSweep(bool, float* out, int n, int leadingZeros, int, int)
{
    for (int i = 0; i < n; ++i)
        out[i] = i < leadingZeros ? 0.0f : 0.5f * static_cast<float>(std::sin(1e-4 * double(i) * i));
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        loopback.Reset();
        WdmSetBackend(&loopback);
        SoundSetDriverType(0);
        SoundSetSweepGenerator(TestSweep);
        messagelog::Start();
        window = messagelog::FakeWindow(4);
    }
    void TearDown() override
    {
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        WdmSetBackend(nullptr);
        SoundSetSweepGenerator(nullptr);
    }
    std::vector<int> Flow()
    {
        std::vector<int> out;
        for (int m : messagelog::Messages(window))
            if (m != WM_SOUND_PEAKS) out.push_back(m);
        return out;
    }
    static PirHeader Header(int numSamples, int averages, int rate = 48000)
    {
        PirHeader h{};
        h.NumSamples = numSamples;
        h.NumAverages = averages;
        h.SampleRate = rate;
        h.ExcitationType = 14;
        return h;
    }
    RecordingMessages shown;
    wxWindow* window = nullptr;
    std::vector<float> signal; // outlives the output, which TearDown closes
};

TEST_F(EngineTest, ResponseIsAlignedWithTheFirstSweepAndSummed)
{
    for (int format : {5, 2}) {
        messagelog::Clear();
        PirHeader h = Header(4096, 3);
        ASSERT_EQ(SoundMeasureResponse(format, &h, window, 0), 1);
        ASSERT_TRUE(messagelog::WaitFor(window, WM_SOUND_FINISHED, 1, 10000)) << "format " << format;
        EXPECT_EQ(Flow(), (std::vector<int>{WM_SOUND_BLOCK_READY, WM_SOUND_BLOCK_READY, WM_SOUND_FINISHED}));
        const float* excitation = GetExcitationBuffer();
        // Float passes exactly; 16 bits round once per play (half a step each).
        const float tolerance = format == 5 ? 0.0f : 3 * 0.5f / 32767.0f + 1e-6f;
        int worst = 0;
        float worstError = 0;
        for (int i = 0; i < 8192; ++i) {
            float e = std::fabs(GetLeftCaptureBuffer()[i] - 3 * excitation[i]);
            if (e > worstError) worstError = e, worst = i;
        }
        EXPECT_LE(worstError, tolerance) << "format " << format << " at " << worst;
        EXPECT_NE(excitation[5000], 0.0f);
        SoundCloseOutput();
        SoundCloseInput();
        EXPECT_TRUE(shown.shown.empty());
    }
}

TEST_F(EngineTest, ResponseWithAFailingSideReportsAndClosesBoth)
{
    struct Case { bool failOutputOpen; bool failInputStart; std::string text; };
    const Case cases[] = {
        {true, false, std::string("waveOutOpen") + std::strerror(EBUSY)},
        {false, true, std::string("waveInStart:") + std::strerror(EIO)},
    };
    for (const Case& c : cases) {
        loopback.failOutputOpen = c.failOutputOpen;
        loopback.failInputStart = c.failInputStart;
        shown.shown.clear();
        PirHeader h = Header(4096, 2);
        EXPECT_EQ(SoundMeasureResponse(5, &h, window, 0), 0) << c.text;
        EXPECT_EQ(shown.shown, std::vector<std::string>{c.text});
        EXPECT_EQ(SoundIsInputOpen(), 0);
        EXPECT_EQ(SoundIsOutputOpen(), 0);
        loopback.Reset();
    }
}

// A device that fails for good in the middle of a measurement (its server went away): the
// run ends with one loss message whose text names the device, whichever side failed and
// however; the closes return promptly, nothing is retried after the loss, and once the
// loss is shown the next measurement runs.
TEST_F(EngineTest, ADeviceThatFailsForGoodIsLostOnceWithItsName)
{
    auto lost = [](const char* step, int error) {
        return std::string("The sound device loopback has stopped working (") + step + std::strerror(error) + ").";
    };
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::string text;
    };
    const Case cases[] = {
        {"output error", [] { loopback.writeError = -ENODEV; }, lost("waveOutWrite:", ENODEV)},
        {"input error", [] { loopback.readError = -ENODEV; }, lost("waveInAddBuffer:", ENODEV)},
        {"both sides: the first one tells",
         [] { loopback.readError = -EIO; loopback.writeError = -EIO; }, ""},
        // Every transfer an xrun, and every recovery seemingly fine but bringing no frame.
        {"output xruns for ever", [] { loopback.writeError = -EPIPE; }, lost("waveOutWrite:", EPIPE)},
        {"input xruns for ever", [] { loopback.readError = -EPIPE; }, lost("waveInAddBuffer:", EPIPE)},
        {"input recovery fails", [] { loopback.recoverError = -EBADFD; loopback.readError = -EPIPE; },
         lost("waveInAddBuffer:", EBADFD)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messagelog::Clear();
        loopback.paceFactor = 4.0; // long enough to fail half-way
        PirHeader h = Header(4096, 1000);
        ASSERT_EQ(SoundMeasureResponse(5, &h, window, 0), 1);
        ASSERT_TRUE(messagelog::WaitFor(window, WM_SOUND_BLOCK_READY, 1, 10000));
        c.fail();
        ASSERT_TRUE(messagelog::WaitFor(window, WM_SOUND_SERVER_LOST, 1, 10000));
        EXPECT_TRUE(SoundStreamLost());
        if (!c.text.empty()) EXPECT_EQ(SoundGetErrorText(), c.text);
        else EXPECT_EQ(SoundGetErrorText().rfind("The sound device loopback has stopped working (wave", 0), 0u)
                 << SoundGetErrorText();
        const int recoveries = loopback.recoveries.load();
        EXPECT_LE(recoveries, 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(loopback.recoveries.load(), recoveries) << "recovered after the loss";
        EXPECT_EQ(messagelog::Count(window, WM_SOUND_SERVER_LOST), 1);
        EXPECT_EQ(messagelog::Count(window, WM_SOUND_OVERRUN), 0);
        EXPECT_EQ(messagelog::Count(window, WM_SOUND_FINISHED), 0);

        // As a window ends a lost run: the text taken first, both sides closed, the loss shown.
        const auto closing = std::chrono::steady_clock::now();
        EXPECT_EQ(SoundCloseOutput(), 0);
        EXPECT_EQ(SoundCloseInput(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(2));
        EXPECT_TRUE(SoundStreamLost()) << "the loss is told until it is shown";
        SoundMarkServerLossShown();
        EXPECT_FALSE(SoundStreamLost());

        loopback.Reset();
        messagelog::Clear();
        PirHeader next = Header(4096, 2);
        ASSERT_EQ(SoundMeasureResponse(5, &next, window, 0), 1);
        EXPECT_TRUE(messagelog::WaitFor(window, WM_SOUND_FINISHED, 1, 10000));
        EXPECT_EQ(messagelog::Count(window, WM_SOUND_SERVER_LOST), 0);
        SoundCloseOutput();
        SoundCloseInput();
    }
}

// Frames lost while the device goes on spoil the measurement: an xrun of either side and a
// pause longer than the blocks allow post the overrun, once the device moves again; a pause
// that a busy machine may cause does not.
TEST_F(EngineTest, AGapInEitherDirectionPostsAnOverrun)
{
    auto pause = [](int ms) {
        return [ms] {
            loopback.stalled = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            loopback.stalled = false;
        };
    };
    struct Case {
        const char* name;
        std::function<void()> disturb;
        bool overrun;
    };
    const Case cases[] = {
        {"output underrun", [] { loopback.xrunOnNextWrite = true; }, true},
        {"device stalled for 600 ms", pause(600), true},
        {"device late by 60 ms", pause(60), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messagelog::Clear();
        loopback.paceFactor = 4.0;
        PirHeader h = Header(4096, 1000);
        ASSERT_EQ(SoundMeasureResponse(5, &h, window, 0), 1);
        ASSERT_TRUE(messagelog::WaitFor(window, WM_SOUND_BLOCK_READY, 1, 10000));
        c.disturb();
        const int blocks = messagelog::Count(window, WM_SOUND_BLOCK_READY);
        // The run goes on: blocks come after the disturbance, and a gap is told by then.
        ASSERT_TRUE(messagelog::WaitFor(window, WM_SOUND_BLOCK_READY, blocks + 3, 10000));
        EXPECT_EQ(messagelog::Count(window, WM_SOUND_OVERRUN) > 0, c.overrun);
        // A window hears of the lost samples once.
        EXPECT_EQ(SoundTakeSamplesLost(), c.overrun);
        EXPECT_FALSE(SoundTakeSamplesLost());
        EXPECT_EQ(messagelog::Count(window, WM_SOUND_SERVER_LOST), 0);
        EXPECT_FALSE(SoundStreamLost());
        SoundCloseOutput();
        SoundCloseInput();
        loopback.Reset();
    }
}

TEST_F(EngineTest, AveragingHoldsNPeriodsAfterNBlockReadyMessages)
{
    const int period = 4096;
    signal.resize(period);
    for (int i = 0; i < period; ++i) signal[i] = 0.25f * static_cast<float>(std::cos(0.003 * i * i));
    ASSERT_EQ(SoundPlayLoop(1, 5, signal.data(), period, 48000), 1);
    PirHeader h = Header(period, 3);
    ASSERT_EQ(SoundBeginAveraging(5, &h, window), 1);
    ASSERT_TRUE(messagelog::WaitFor(window, WM_SOUND_FINISHED, 1, 10000));
    EXPECT_EQ(Flow(), (std::vector<int>{WM_SOUND_BLOCK_READY, WM_SOUND_BLOCK_READY, WM_SOUND_BLOCK_READY,
                                        WM_SOUND_FINISHED}));
    // One silent buffer played, one buffer skipped: the periods start at the signal's start.
    for (int i = 0; i < period; i += 97)
        EXPECT_EQ(GetLeftCaptureBuffer()[i], 3 * signal[i]) << i;
}

TEST_F(EngineTest, AnOutputStartsAfterAnEarlierRefusal)
{
    const int length = 1000;
    signal.resize(length);
    for (int i = 0; i < length; ++i) signal[i] = (i % 50) / 100.0f;
    loopback.refusedRate = 44100;
    EXPECT_EQ(SoundPlayLoop(1, 5, signal.data(), length, 44100), 0);
    EXPECT_EQ(shown.shown, std::vector<std::string>{std::string("waveOutQuerry") + std::strerror(EINVAL)});

    ASSERT_EQ(SoundPlayLoop(1, 5, signal.data(), length, 48000), 1);
    ASSERT_EQ(SoundStartCapture(3000, 2, 48000, 5, window, 0, 0, 0.0), 1);
    ASSERT_TRUE(messagelog::WaitFor(window, WM_SOUND_BLOCK_READY, 1, 10000));
    for (int i = 0; i < 3000; i += 7) EXPECT_EQ(GetRightCaptureBuffer()[i], signal[i % length]) << i;
}

TEST_F(EngineTest, CaptureDelayIsTruncatedAndLimitedToTheBlock)
{
    struct Case { double delayMs; int rate; int block; int delay; };
    for (Case c : {Case{0.01, 8000, 512, 0}, Case{-1000.0, 8000, 512, 511}, Case{1.0, 48000, 512, 48}}) {
        messagelog::Clear();
        loopback.source = [](long frame) { return -0.001f * (frame % 100); };
        ASSERT_EQ(SoundStartCapture(c.block, 2, c.rate, 5, window, 0, 0, c.delayMs), 1);
        ASSERT_TRUE(messagelog::WaitFor(window, WM_SOUND_BLOCK_READY, 1, 10000));
        SoundCloseInput();
        EXPECT_EQ(GetSoundEngineState().interChannelDelay.load(), c.delay) << c.delayMs;
        // The delayed captures keep no peaks: only the block message arrives.
        EXPECT_EQ(messagelog::Messages(window), std::vector<int>{WM_SOUND_BLOCK_READY}) << c.delayMs;
    }
}

TEST_F(EngineTest, RefusedInputFormatShowsTheQueryText)
{
    loopback.refusedRate = 12345;
    EXPECT_EQ(SoundStartCapture(1024, 2, 12345, 2, window, 0, 0, 0.0), 0);
    EXPECT_EQ(shown.shown, std::vector<std::string>{std::string("waveInQuerry") + std::strerror(EINVAL)});
    EXPECT_EQ(SoundIsInputOpen(), 0);
}

TEST_F(EngineTest, InputXrunPostsOverrun)
{
    loopback.source = [](long) { return 0.1f; };
    ASSERT_EQ(SoundStartLevelMonitor(2, 48000, window), 1);
    ASSERT_TRUE(messagelog::WaitFor(window, WM_SOUND_PEAKS, 2, 10000));
    loopback.xrunOnNextRead = true;
    EXPECT_TRUE(messagelog::WaitFor(window, WM_SOUND_OVERRUN, 1, 10000));
    EXPECT_NEAR(SoundGetLeftPeak(), 0.1f, 1.0f / 32767);
}

// What a run posted is dropped once a later one began: every input that opens begins one,
// and so does an output opened alone; an output opened beside an open input joins its run
// (a response measurement opens its input first), whose messages keep reaching the window.
TEST_F(EngineTest, AnInputOrALoneOutputBeginsARunAnOutputBesideAnInputJoinsIt)
{
    loopback.source = [](long) { return 0.1f; };
    std::uint32_t stream = SoundCurrentStreamGeneration();
    auto began = [&stream] {
        const std::uint32_t now = SoundCurrentStreamGeneration();
        const bool changed = now != stream;
        stream = now;
        return changed;
    };
    ASSERT_EQ(SoundStartLevelMonitor(2, 48000, window), 1);
    EXPECT_TRUE(began()) << "input";
    ASSERT_EQ(SoundPlaySilence(2, 2, 48000), 1);
    EXPECT_FALSE(began()) << "output beside the input";
    const int peaks = messagelog::Count(window, WM_SOUND_PEAKS);
    EXPECT_TRUE(messagelog::WaitFor(window, WM_SOUND_PEAKS, peaks + 2, 10000)) << "the input's run goes on";
    SoundCloseInput();
    ASSERT_EQ(SoundStartLevelMonitor(2, 48000, window), 1);
    EXPECT_TRUE(began()) << "the next input beside the output";
    SoundCloseInput();
    SoundCloseOutput();
    ASSERT_EQ(SoundPlaySilence(2, 2, 48000), 1);
    EXPECT_TRUE(began()) << "output alone";
}

// A stream's threads may tell of it after it closed (the stream driver's watchdog judges a
// stream left silent once its wait is over): what they post carries the ended stream's
// generation, also when another stream opened in the meantime, and reaches nothing of the new
// run, neither its window nor its account of lost samples.
TEST_F(EngineTest, ANoticeOfAStreamThatEndedToldAfterTheNextOpenedReachesNothingOfTheNewRun)
{
    loopback.source = [](long) { return 0.1f; };
    ASSERT_EQ(SoundStartLevelMonitor(2, 48000, window), 1);
    const std::uint32_t ended = SoundSideGeneration(SoundSide::Input);
    SoundCloseInput();
    ASSERT_EQ(SoundStartLevelMonitor(2, 48000, window), 1);
    messagelog::Clear();
    SoundNotifyServerLost(ended);
    SoundNotifyDeviceOverrun(ended);
    std::vector<int> got = messagelog::Messages(window);
    EXPECT_EQ(std::count(got.begin(), got.end(), WM_SOUND_SERVER_LOST), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), WM_SOUND_OVERRUN), 0);
    EXPECT_FALSE(SoundTakeSamplesLost());
    // The open stream's own notice does.
    SoundNotifyDeviceOverrun(SoundSideGeneration(SoundSide::Input));
    got = messagelog::Messages(window);
    EXPECT_EQ(std::count(got.begin(), got.end(), WM_SOUND_OVERRUN), 1);
    EXPECT_TRUE(SoundTakeSamplesLost());
}

namespace queued {
std::mutex mutex;
std::vector<int> delivered;
void Record(wxWindow*, int message, std::uint32_t)
{
    std::lock_guard<std::mutex> lock(mutex);
    delivered.push_back(message);
}
} // namespace queued

// Dunx's measurement plays its excitation throughout and opens the input anew for every
// capture: what the output posted before the input reopened (its device lost samples) still
// belongs to the run and reaches the window, however late the forwarder takes it.
TEST_F(EngineTest, AnInputReopenedBesideARunningOutputLeavesTheOutputsMessagesCurrent)
{
    loopback.source = [](long) { return 0.1f; };
    ASSERT_EQ(SoundPlaySilence(2, 2, 48000), 1);
    ASSERT_EQ(SoundStartCapture(4096, 2, 48000, 2, window, 0, 0, 0.0), 1);
    ASSERT_TRUE(messagelog::WaitFor(window, WM_SOUND_BLOCK_READY, 1, 10000));
    SoundStopMessageForwarder(); // what is posted from here on waits in the queue
    loopback.xrunOnNextWrite = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!SoundTakeSamplesLost() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(loopback.xrunOnNextWrite.load()) << "the output never wrote";
    // The flag is set just before the message is queued, on the output's thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int capture = 0; capture < 2; ++capture)
        ASSERT_EQ(SoundStartCapture(4096, 2, 48000, 2, window, 0, 0, 0.0), 1) << capture;
    {
        std::lock_guard<std::mutex> lock(queued::mutex);
        queued::delivered.clear();
    }
    SoundStartMessageForwarder(queued::Record);
    ASSERT_TRUE(SoundWaitMessagesForwarded(5000));
    SoundCloseInput();
    SoundCloseOutput();
    messagelog::Start();
    std::lock_guard<std::mutex> lock(queued::mutex);
    EXPECT_GE(std::count(queued::delivered.begin(), queued::delivered.end(), WM_SOUND_OVERRUN), 1);
}

TEST_F(EngineTest, RingRecordingKeepsEveryFrameUntilTheRingsAreFull)
{
    // Frame f arrives as f / 2^20: exact in every step of the float path.
    loopback.source = [](long frame) { return static_cast<float>(frame) / 1048576.0f; };
    CSampleRing left, right;
    ASSERT_EQ(SoundStartRingRecording(2, 48000, 5, window, &left, &right, 1), 1);
    ASSERT_TRUE(messagelog::WaitFor(window, WM_SOUND_OVERRUN, 2, 10000));
    SoundCloseInput();
    // Rings of 0x20000 samples keep one slot free: 31 buffers of 4096 fit, the 32nd not.
    EXPECT_EQ(left.Stored(), 31 * 4096);
    EXPECT_EQ(right.Stored(), 31 * 4096);
    std::vector<float> samples(31 * 4096);
    ASSERT_EQ(left.Read(samples.data(), 31 * 4096), 31 * 4096);
    const float first = samples[0] * -1048576.0f; // the inverted form: minus the sample
    EXPECT_EQ(first, 4096.0f);                   // after the one skipped buffer
    for (int i = 0; i < 31 * 4096; i += 331) EXPECT_EQ(samples[i] * -1048576.0f, first + i) << i;
    EXPECT_EQ(messagelog::Count(window, WM_SOUND_BLOCK_READY), 31);
    EXPECT_FLOAT_EQ(left.minLevel.load(), -(32 * 4096 - 1) / 1048576.0f);
}

// The window thread may take a block's message after later blocks came: the held peaks keep a
// pulse that the newest block's peaks no longer show, and a new stream starts them again.
TEST_F(EngineTest, HeldPeaksKeepAPulseOfAnEarlierBlockUntilTheNextStream)
{
    struct Start {
        std::function<int()> start;
        int message;  // the one each block brings
    };
    CSampleRing left, right;
    const Start starts[] = {
        {[&] { return SoundStartLevelMonitor(5, 48000, window); }, WM_SOUND_PEAKS},
        {[&] { return SoundStartRingRecording(2, 48000, 5, window, &left, &right, 0); }, WM_SOUND_BLOCK_READY},
    };
    for (size_t kind = 0; kind < std::size(starts); ++kind) {
        messagelog::Clear();
        // One pulse in the second and third buffers of 4096 frames (the first may be skipped).
        loopback.source = [](long frame) { return frame == 4200 || frame == 8500 ? 0.75f : 0.125f; };
        ASSERT_EQ(starts[kind].start(), 1) << kind;
        ASSERT_TRUE(messagelog::WaitFor(window, starts[kind].message, 4, 10000)) << kind;
        SoundCloseInput();
        EXPECT_FLOAT_EQ(SoundGetLeftPeak(), 0.125f) << kind;
        EXPECT_FLOAT_EQ(SoundGetHeldLeftPeak(), 0.75f) << kind;
        EXPECT_FLOAT_EQ(SoundGetHeldRightPeak(), 0.75f) << kind;

        messagelog::Clear();
        loopback.source = [](long) { return 0.25f; };
        ASSERT_EQ(starts[kind].start(), 1) << kind;
        ASSERT_TRUE(messagelog::WaitFor(window, starts[kind].message, 2, 10000)) << kind;
        SoundCloseInput();
        EXPECT_FLOAT_EQ(SoundGetHeldLeftPeak(), 0.25f) << kind;
    }
}

TEST_F(EngineTest, ClosingAnInputThatDeliversNothingReturns)
{
    loopback.silentInput = true;
    ASSERT_EQ(SoundStartLevelMonitor(5, 48000, window), 1);
    auto start = std::chrono::steady_clock::now();
    SoundCloseInput(); // the worker waits for the device at most 100 ms at a time
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(2));
    EXPECT_EQ(SoundIsInputOpen(), 0);
}

} // namespace
