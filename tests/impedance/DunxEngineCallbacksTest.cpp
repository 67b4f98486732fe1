// tests/impedance/DunxEngineCallbacksTest.cpp — Dunx's engine callbacks on synthetic device
// buffers: a counted capture, synchronous averaging with and without a stop request, the
// output words of each format and the fade of the loop.
#include "audio/MessageLog.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace dunx;
// Kelvo's engine has messages and functions of the same names.
using dunx::SoundIsCaptureRunning;
using dunx::SoundRequestStop;
using dunx::WM_SOUND_BLOCK_READY;
using dunx::WM_SOUND_FINISHED;
using dunx::WM_SOUND_PEAKS;

constexpr int kBlockFrames = 256;

// The value of frame `frame` of the recorded stream on channel `channel`: distinct for
// every frame, so that a misplaced or doubled frame shows in the sums.
float Recorded(long frame, int channel) { return 0.001f * float(frame % 997) + (channel ? 0.5f : -0.25f); }

// Block `block` of a stereo float stream.
std::vector<float> FloatBlock(long block) {
    std::vector<float> b(2 * kBlockFrames);
    for (int i = 0; i < kBlockFrames; ++i) {
        b[2 * i] = Recorded(block * kBlockFrames + i, 0);
        b[2 * i + 1] = Recorded(block * kBlockFrames + i, 1);
    }
    return b;
}

class DunxEngineCallbacks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AllocGlobalBuffers());
        messagelog::Start();
        window = messagelog::FakeWindow(6);
        SoundRegisterWindow(window);
        DunxEngineState& s = GetDunxEngineState();
        s.target.store(window);
        s.writePosition = 0;
        s.frameCounter = 0;
        s.stopRequest.store(0);
        s.silentBlocks = 0;
        s.gain.store(1.0f);
    }
    // Feeds blocks 0, 1, ... to `callback` until it returns 0 or `blocks` were fed.
    int Feed(int (*callback)(void*, int, int, int), int blocks) {
        for (int b = 0; b < blocks; ++b) {
            std::vector<float> block = FloatBlock(b);
            if (!callback(block.data(), int(block.size() * sizeof(float)), 2, 5))
                return b + 1;
        }
        return blocks;
    }
    wxWindow* window = nullptr;
};

TEST_F(DunxEngineCallbacks, CaptureSkipsOneBlockFillsOneFrameAndPostsOnce) {
    DunxEngineState& s = GetDunxEngineState();
    const int frameLength = 1000;  // ends inside the fifth block after the skipped one
    s.frameLength = frameLength;
    s.skipBlocks = 1;
    s.captureRunning.store(1);
    std::fill_n(GetLeftCaptureBuffer(), 2000, 7.0f);
    Feed(CaptureCallback, 12);
    const std::vector<int> got = messagelog::Messages(window);
    EXPECT_EQ(std::count(got.begin(), got.end(), WM_SOUND_BLOCK_READY), 1);
    // The skipped block and the three full blocks report their peaks; the frame's last
    // block ends with the frame, and the idle capture reports nothing.
    EXPECT_EQ(std::count(got.begin(), got.end(), WM_SOUND_PEAKS), 4);
    EXPECT_EQ(SoundIsCaptureRunning(), 0);
    for (int i = 0; i < frameLength; ++i) {
        ASSERT_EQ(GetLeftCaptureBuffer()[i], Recorded(kBlockFrames + i, 0)) << i;
        ASSERT_EQ(GetRightCaptureBuffer()[i], Recorded(kBlockFrames + i, 1)) << i;
    }
    EXPECT_EQ(GetLeftCaptureBuffer()[frameLength], 7.0f);  // the rest of the block is not stored
}

TEST_F(DunxEngineCallbacks, AveragingSumsTheFramesAfterTheDiscardedOne) {
    struct Case {
        int frames;
        int stopAfterMessages;  // the stop request follows this many 0x709 messages; -1 none
        int expectSummed;
    };
    const Case cases[] = {{4, -1, 4}, {1, -1, 1}, {10, 1, 2}, {10, 3, 3}};
    const int frameLength = 512;
    for (const Case& c : cases) {
        SetUp();
        DunxEngineState& s = GetDunxEngineState();
        s.frameLength = frameLength;
        s.averageFrames = c.frames;
        s.skipBlocks = 1;
        int fed = 0;
        for (; fed < 200; ++fed) {
            std::vector<float> block = FloatBlock(fed);
            if (c.stopAfterMessages >= 0 && messagelog::Count(window, WM_SOUND_BLOCK_READY) >= c.stopAfterMessages)
                SoundRequestStop();
            if (!AveragingCallback(block.data(), int(block.size() * sizeof(float)), 2, 5))
                break;
            messagelog::Messages(window);  // let the forwarder deliver before the next block
        }
        const std::vector<int> got = messagelog::Messages(window);
        EXPECT_EQ(std::count(got.begin(), got.end(), WM_SOUND_BLOCK_READY), c.expectSummed) << c.frames;
        EXPECT_EQ(std::count(got.begin(), got.end(), WM_SOUND_FINISHED), 1) << c.frames;
        // One skipped block, one discarded frame, then the summed frames.
        const long first = kBlockFrames + frameLength;
        for (int i = 0; i < frameLength; i += 37) {
            double left = 0, right = 0;
            for (int k = 0; k < c.expectSummed; ++k) {
                left += Recorded(first + long(k) * frameLength + i, 0);
                right += Recorded(first + long(k) * frameLength + i, 1);
            }
            EXPECT_NEAR(GetLeftCaptureBuffer()[i], left, 1e-5) << c.frames << " at " << i;
            EXPECT_NEAR(GetRightCaptureBuffer()[i], right, 1e-5) << c.frames << " at " << i;
        }
    }
}

TEST_F(DunxEngineCallbacks, OutputWordsOfEachFormat) {
    const float loop[2] = {1.0f, -1.0f};
    DunxEngineState& s = GetDunxEngineState();
    s.loopBuffer = loop;
    s.loopLength = 2;
    s.loopPosition = 0;
    std::int16_t s16[4];
    ASSERT_EQ(PlayLoopCallback(s16, sizeof s16, 2, 2), 1);
    EXPECT_EQ(std::vector<int>(s16, s16 + 4), (std::vector<int>{32767, 32767, -32767, -32767}));
    std::int32_t s32[2];
    s.loopPosition = 0;
    PlayLoopCallback(s32, sizeof s32, 1, 4);
    EXPECT_EQ(s32[0], 2147483392);
    EXPECT_EQ(s32[1], -2147483392);
    unsigned char s24[6];
    s.loopPosition = 0;
    PlayLoopCallback(s24, sizeof s24, 1, 3);
    EXPECT_EQ((std::vector<int>(s24, s24 + 6)), (std::vector<int>{0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x80}));
    // The silent lead-in comes first.
    s.silentBlocks = 1;
    s16[0] = 5;
    PlayLoopCallback(s16, sizeof s16, 2, 2);
    EXPECT_EQ(s16[0], 0);
    EXPECT_EQ(s.silentBlocks, 0);
}

TEST_F(DunxEngineCallbacks, FadeDividesTheGainPerFrameUntilSilent) {
    std::vector<float> loop(4096, 0.5f);
    DunxEngineState& s = GetDunxEngineState();
    s.loopBuffer = loop.data();
    s.loopLength = 4096;
    s.gain.store(0.99f);
    std::vector<float> out(2 * 1024);
    PlayLoopCallback(out.data(), int(out.size() * sizeof(float)), 2, 5);
    EXPECT_NEAR(out[0], 0.5f * 0.99f / 1.01f, 1e-6);
    EXPECT_EQ(out[0], out[1]);
    EXPECT_LT(out[2 * 600], out[2 * 599]);
    EXPECT_LE(s.gain.load(), 0.001f);  // 694 frames bring 0.99 below 0.001
    // Past the fade's end the loop is silent, not a tail below it: the tone ends there.
    EXPECT_GT(out[2 * 690], 0.0f);
    EXPECT_EQ(out[2 * 700], 0.0f);
    EXPECT_EQ(out[2 * 1023], 0.0f);
}

TEST(DunxEngineBuffers, BlocksAndLatencyFollowTheRate) {
    struct Case {
        int driver, rate, blocks, latencyMs;
    };
    const Case cases[] = {{0, 48000, 3, 256}, {0, 96000, 6, 256}, {0, 192000, 12, 256},
                          {0, 44100, 3, 278}, {1, 48000, 3, 170}, {1, 96000, 6, 85}};
    for (const Case& c : cases) {
        ::SoundSetDriverType(c.driver);
        SetBufferSizeForRate(c.rate);
        EXPECT_EQ(WdmGetBufferCount(), c.blocks) << c.rate;
        EXPECT_EQ(WdmGetBufferFrames(), 4096) << c.rate;
        EXPECT_EQ(SoundGetLatencyMs(), c.latencyMs) << c.driver << " " << c.rate;
    }
    // The estimate is worked out for the layer in use when it is asked for, so a driver
    // chosen after the rate was set (the stored choice, checked only when needed) counts.
    ::SoundSetDriverType(0);
    SetBufferSizeForRate(48000);
    ::SoundSetDriverType(1);
    EXPECT_EQ(SoundGetLatencyMs(), 170);
    ::SoundSetDriverType(0);
    EXPECT_EQ(SoundGetLatencyMs(), 256);
}

}  // namespace
