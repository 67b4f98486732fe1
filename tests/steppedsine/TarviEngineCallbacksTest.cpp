// Tarvi's engine callbacks on synthetic device buffers: the delayed capture lines the two
// channels up, a complete capture takes nothing more, the monitor's peaks are the largest
// signed values, and the fading loop writes truncated words.
#include "audio/MessageLog.h"
#include "audio/SoundEngine.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using namespace tarvi;
// Kelvo's engine has messages of the same names.
using tarvi::WM_SOUND_BLOCK_READY;
using tarvi::WM_SOUND_PEAKS;

constexpr int kBlockFrames = 256;

// Distinct for every frame and channel, so a misplaced frame shows.
float Recorded(long frame, int channel) { return 0.0001f * float(frame % 4999) + (channel ? 0.5f : -0.25f); }

std::vector<float> FloatBlock(long block) {
    std::vector<float> b(2 * kBlockFrames);
    for (int i = 0; i < kBlockFrames; ++i) {
        b[2 * i] = Recorded(block * kBlockFrames + i, 0);
        b[2 * i + 1] = Recorded(block * kBlockFrames + i, 1);
    }
    return b;
}

class TarviEngineCallbacks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AllocGlobalBuffers());
        messagelog::Start();
        window = messagelog::FakeWindow(5);
        SoundRegisterWindow(window);
        TarviEngineState& s = GetTarviEngineState();
        s.target.store(window);
        s.capturePosition = 0;
        s.captureSkip = 1;
        s.silentBlocks = 0;
        s.gain.store(1.0f);
    }
    // Feeds blocks 0, 1, ... and returns the frames fed when the completion was posted.
    long FeedUntilComplete(int (*callback)(void*, int, int, int), int blocks) {
        for (int b = 0; b < blocks; ++b) {
            std::vector<float> block = FloatBlock(b);
            callback(block.data(), int(block.size() * sizeof(float)), 2, 5);
            messagelog::Messages(window);  // waits until the forwarder delivered
            if (messagelog::Count(window, WM_SOUND_BLOCK_READY) > 0 && !completedAt)
                completedAt = long(b + 1) * kBlockFrames;
        }
        return completedAt;
    }
    wxWindow* window = nullptr;
    long completedAt = 0;
};

TEST_F(TarviEngineCallbacks, DelayedCaptureShiftsTheResponseChannel) {
    struct Case {
        int responseChannel;
        SoundBufferCallback callback;
    };
    // 1000 samples with 10 ms at 48 kHz: the response starts 480 samples later.
    for (const Case c : {Case{1, CaptureDelayRightCallback}, Case{0, CaptureDelayLeftCallback}}) {
        SetUp();
        completedAt = 0;
        TarviEngineState& s = GetTarviEngineState();
        s.captureCount = 1000;
        s.delaySamples = 480;
        s.capturing.store(1);
        std::fill_n(GetLeftCaptureBuffer(), 2000, 7.0f);
        std::fill_n(GetRightCaptureBuffer(), 2000, 7.0f);
        const long fed = FeedUntilComplete(c.callback, 12);
        EXPECT_EQ(messagelog::Count(window, WM_SOUND_BLOCK_READY), 1);
        // After the skipped block, the 1480th frame completes it (inside the seventh block).
        EXPECT_EQ(fed, 7L * kBlockFrames);
        EXPECT_EQ(messagelog::Count(window, WM_SOUND_PEAKS), 0);
        EXPECT_EQ(s.capturing.load(), 0);
        const float* response = c.responseChannel ? GetRightCaptureBuffer() : GetLeftCaptureBuffer();
        const float* other = c.responseChannel ? GetLeftCaptureBuffer() : GetRightCaptureBuffer();
        const int otherChannel = 1 - c.responseChannel;
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(other[i], Recorded(kBlockFrames + i, otherChannel)) << i;
            ASSERT_EQ(response[i], Recorded(kBlockFrames + 480 + i, c.responseChannel)) << i;
        }
        EXPECT_EQ(response[1000], 7.0f);
        EXPECT_EQ(other[1000], 7.0f);
    }
}

TEST_F(TarviEngineCallbacks, PlainCaptureReportsPeaksAndAMonoStreamFillsTheLeftOnly) {
    TarviEngineState& s = GetTarviEngineState();
    s.captureCount = 600;
    s.capturing.store(1);
    FeedUntilComplete(CaptureCallback, 8);
    EXPECT_EQ(messagelog::Count(window, WM_SOUND_BLOCK_READY), 1);
    // The skipped block and two full blocks report peaks; the block that completes does not.
    EXPECT_EQ(messagelog::Count(window, WM_SOUND_PEAKS), 3);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(GetRightCaptureBuffer()[i], Recorded(kBlockFrames + i, 1)) << i;

    // A mono stream of 16-bit words.
    SetUp();
    s.captureCount = 100;
    s.captureSkip = 0;
    s.capturing.store(1);
    std::fill_n(GetRightCaptureBuffer(), 100, 7.0f);
    std::vector<std::int16_t> mono(128, 16384);
    CaptureCallback(mono.data(), int(mono.size() * 2), 1, 2);
    EXPECT_FLOAT_EQ(GetLeftCaptureBuffer()[99], 16384 / 32767.0f);
    EXPECT_EQ(GetRightCaptureBuffer()[0], 7.0f);
}

TEST_F(TarviEngineCallbacks, LevelMonitorTakesTheLargestSignedValue) {
    struct Case {
        std::vector<std::int16_t> left;
        float peak;
    };
    const Case cases[] = {
        {{-29491, 16384, -100, 0}, 16384 / 32767.0f},  // -0.9 .. 0.5 full scale: 0.5
        {{-29491, -16384, -1, -7}, 0.0f},              // all negative: 0
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> block;
        for (std::int16_t v : c.left) {
            block.push_back(v);
            block.push_back(1000);
        }
        LevelMonitorCallback(block.data(), int(block.size() * 2), 2, 2);
        EXPECT_FLOAT_EQ(tarvi::SoundGetLeftPeak(), c.peak);
        EXPECT_FLOAT_EQ(tarvi::SoundGetRightPeak(), 1000 / 32767.0f);
    }
    // Another format code measures nothing.
    std::vector<std::int16_t> block(8, 1000);
    LevelMonitorCallback(block.data(), 16, 2, 7);
    EXPECT_EQ(tarvi::SoundGetLeftPeak(), 0.0f);
    messagelog::Messages(window);  // waits until the forwarder delivered
    EXPECT_EQ(messagelog::Count(window, WM_SOUND_PEAKS), 3);
}

TEST_F(TarviEngineCallbacks, FadingLoopTruncatesAndFallsSilentWithin700Frames) {
    std::vector<float> loop(4096, 0.75f);
    TarviEngineState& s = GetTarviEngineState();
    s.loopBuffer = loop.data();
    s.loopLength = 4096;
    s.loopPosition = 0;
    s.gain.store(0.99f);
    std::vector<std::int16_t> out(2 * 700);
    PlayLoopCallback(out.data(), int(out.size() * 2), 2, 2);
    // 0.75 x 0.99 / 1.01 x 32767 = 24088.9: truncated, not rounded.
    EXPECT_EQ(out[0], 24088);
    EXPECT_EQ(out[1], out[0]);
    EXPECT_LT(s.gain.load(), 0.001f);
    EXPECT_LT(out[2 * 699], 25);  // below 0.001 of the loop's 0.75
}

}  // namespace
