// tests/audio/SoundCallbacksTest.cpp — the real-time callbacks on synthetic device buffers
// in every sample format: conversions at and beyond full scale, 24-bit packing and sign
// extension, peaks, aligned captures, averaging and response periods, and the rings.
#include "MessageLog.h"
#include "audio/SampleRing.h"
#include "audio/SoundCallbacks.h"
#include "audio/SoundEngine.h"
#include "audio/SoundEngineState.h"
#include "core/SampleBuffers.h"
#include "dsp/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

int SampleBytes(int format) { return format == 5 ? 4 : format; }

// One stored sample from an integer of the format's own width (16: s, 24: the 24-bit
// value, 32: i) or from a float for format 5.
void PutRaw(unsigned char* p, int format, std::int64_t v, float f = 0)
{
    if (format == 5) {
        std::memcpy(p, &f, 4);
        return;
    }
    auto u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < SampleBytes(format); ++i) p[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}

class CallbackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
    }
    void SetUp() override
    {
        messagelog::Start();
        window = messagelog::FakeWindow(3);
        SoundRegisterWindow(window);
        SoundEngineState& s = GetSoundEngineState();
        s.targetWindow.store(window);
        s.outputPosition = 0;
        s.outputLength = 0;
        s.outputSignal = nullptr;
        s.leadingSilentBlocks = 0;
        s.blockLength = 0;
        s.writeIndex = 0;
        s.alignFlag = 0;
        s.phaseCounter = 0;
        s.alignPeriod = 0;
        s.skipBlocks = 0;
        s.interChannelDelay.store(0);
        s.leftPeak.store(0);
        s.rightPeak.store(0);
        s.periodCount = 0;
        s.averages = 0;
        s.stopRequest.store(0);
        s.excitationPlays = 0;
        s.leftRing = nullptr;
        s.rightRing = nullptr;
        s.captureRunning.store(1);
    }
    // The messages other than the peaks, in order.
    std::vector<int> Flow()
    {
        std::vector<int> out;
        for (int m : messagelog::Messages(window))
            if (m != WM_SOUND_PEAKS) out.push_back(m);
        return out;
    }
    SoundEngineState& S() { return GetSoundEngineState(); }
    wxWindow* window = nullptr;
};

TEST_F(CallbackTest, LoopedPlaybackWritesEveryFormatAndSaturatesOutOfRange)
{
    struct Case { int format; float x; Bytes expected; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {2, 0.5f, {0x00, 0x40}},        // round(16383.5) = 16384
        {2, -0.5f, {0x00, 0xC0}},       // -16384
        {2, 1.0f, {0xFF, 0x7F}},        // 32767
        {2, -1.0f, {0x01, 0x80}},       // -32767
        {2, 1.5f, {0xFF, 0x7F}},        // saturates at 32767
        {2, -1.5f, {0x00, 0x80}},       // saturates at -32768
        {3, 0.25f, {0x00, 0x00, 0x20}}, // upper bytes of 0x20000000
        {3, -1.0f, {0x00, 0x00, 0x80}}, // upper bytes of 0x80000000
        {3, 1.0f, {0xFF, 0xFF, 0x7F}},  // 2^31 saturates to 0x7FFFFFFF
        {3, -1.0f / 8388608.0f, {0xFF, 0xFF, 0xFF}}, // -256: one step below zero
        {4, 0.5f, {0x00, 0x00, 0x00, 0x40}},
        {4, -1.0f, {0x00, 0x00, 0x00, 0x80}},
        {4, 1.0f, {0xFF, 0xFF, 0xFF, 0x7F}},
        {4, 4.0f, {0xFF, 0xFF, 0xFF, 0x7F}},
        {4, -4.0f, {0x00, 0x00, 0x00, 0x80}},
        {4, nan, {0x00, 0x00, 0x00, 0x00}},
        {5, 2.0f, {0x00, 0x00, 0x00, 0x40}}, // floats are written as they are
    };
    for (const Case& c : cases) {
        float signal[1] = {c.x};
        S().outputSignal = signal;
        S().outputLength = 1;
        S().outputPosition = 0;
        Bytes buffer(2 * c.expected.size(), 0xAA);
        ASSERT_EQ(PlayLoopCallback(buffer.data(), static_cast<int>(buffer.size()), 2, c.format), 1);
        Bytes left(buffer.begin(), buffer.begin() + c.expected.size());
        Bytes right(buffer.begin() + c.expected.size(), buffer.end());
        EXPECT_EQ(left, c.expected) << "format " << c.format << " x " << c.x;
        EXPECT_EQ(right, c.expected) << "both samples of the pair carry the value";
    }
}

// Whatever a generator left in its buffer, the device never receives a NaN or an infinity:
// the float form writes silence in their place, the integer forms saturate (NaN to 0).
TEST_F(CallbackTest, NoOutputCallbackHandsANonFiniteSampleToTheDevice)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    float signal[6] = {nan, inf, -inf, 0.5f, nan, -0.25f};
    using Callback = int (*)(void*, int, int, int);
    struct Case { const char* name; Callback callback; };
    const Case cases[] = {{"loop", PlayLoopCallback}, {"loop with marker", PlayLoopMarkerCallback},
                          {"excitation", ExcitationCallback}};
    for (const Case& c : cases)
        for (int format : {2, 3, 4, 5}) {
            S().outputSignal = signal;
            S().outputLength = 6;
            S().outputPosition = 0;
            S().averages = 1;
            S().excitationPlays = 0;
            Bytes buffer(static_cast<std::size_t>(12 * SampleBytes(format)), 0xAA);
            c.callback(buffer.data(), static_cast<int>(buffer.size()), 2, format);
            if (format != 5)
                continue; // saturated by the integer conversions (checked above)
            // The left sample of frame i: the finite samples unchanged, the others silence.
            std::vector<float> left(6);
            for (std::size_t i = 0; i < 6; ++i)
                std::memcpy(&left[i], buffer.data() + 8 * i, 4);
            EXPECT_EQ(left, (std::vector<float>{0, 0, 0, 0.5f, 0, -0.25f})) << c.name;
        }

    // Noise at a level that is not a number of volts.
    for (float level : {nan, inf}) {
        SetGenPeakLevel(level);
        float noise[64];
        WhiteNoiseCallback(noise, sizeof noise, 1, 5);
        for (float x : noise) EXPECT_TRUE(std::isfinite(x)) << "white noise at level " << level;
        PinkNoiseCallback(noise, sizeof noise, 1, 5);
        for (float x : noise) EXPECT_TRUE(std::isfinite(x)) << "pink noise at level " << level;
    }
    SetGenPeakLevel(0);
}

TEST_F(CallbackTest, LoopedPlaybackStartsWithSilentBlocksAndWraps)
{
    float signal[3] = {0.25f, 0.5f, -0.25f};
    S().outputSignal = signal;
    S().outputLength = 3;
    S().leadingSilentBlocks = 1;
    float buffer[4] = {9, 9, 9, 9};
    PlayLoopCallback(buffer, sizeof buffer, 1, 5);
    for (float x : buffer) EXPECT_EQ(x, 0.0f);
    PlayLoopCallback(buffer, sizeof buffer, 1, 5);
    EXPECT_EQ(std::vector<float>(buffer, buffer + 4), (std::vector<float>{0.25f, 0.5f, -0.25f, 0.25f}));
}

TEST_F(CallbackTest, MarkerChannelCarriesFiveSamplesAtEveryPeriodStart)
{
    std::vector<float> signal(8, 0.125f);
    S().outputSignal = signal.data();
    S().outputLength = 8;
    std::vector<std::int16_t> buffer(2 * 12);
    PlayLoopMarkerCallback(buffer.data(), static_cast<int>(buffer.size() * 2), 2, 2);
    // trunc(0.7f * 32767) = 22936
    const std::int16_t marker[12] = {0, 22936, 0, -22936, 0, 0, 0, 0, 0, 22936, 0, -22936};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(buffer[2 * i], 4096) << i; // round(0.125 * 32767) = 4096
        EXPECT_EQ(buffer[2 * i + 1], marker[i]) << i;
    }
}

TEST_F(CallbackTest, WhiteNoiseSpansHalfThePeakLevel)
{
    SetGenPeakLevel(0.0f);
    std::vector<std::int16_t> buffer(4096);
    WhiteNoiseCallback(buffer.data(), 8192, 1, 2);
    int lo = 0, hi = 0;
    for (auto v : buffer) {
        lo = std::min<int>(lo, v);
        hi = std::max<int>(hi, v);
    }
    EXPECT_GE(lo, -16384);
    EXPECT_LE(hi, 16384);
    EXPECT_LT(lo, -15000); // 4096 uniform values reach close to the bounds
    EXPECT_GT(hi, 15000);
}

TEST_F(CallbackTest, CaptureConvertsEveryFormatIncludingSignExtension)
{
    struct Case { int format; std::int64_t raw; float stored; double expected; };
    const Case cases[] = {
        {2, 32767, 0, 1.0},
        {2, -32768, 0, -32768.0 / 32767.0},
        {3, 0x7FFFFF, 0, 2147483392.0 / 2147483647.0},
        {3, 0x800000, 0, -2147483648.0 / 2147483647.0}, // bit 23 set: negative
        {3, 0xFFFFFF, 0, -256.0 / 2147483647.0},         // -1 in 24 bits
        {3, 0x000100, 0, 65536.0 / 2147483647.0},
        {4, 0xC0000000, 0, -0.5},
        {4, 0x7FFFFFFF, 0, 2147483647.0 / 2147483648.0},
        {5, 0, 1.5f, 1.5}, // out of range floats pass unchanged
    };
    for (const Case& c : cases) {
        SetUp();
        S().blockLength = 100;
        Bytes buffer(SampleBytes(c.format));
        PutRaw(buffer.data(), c.format, c.raw, c.stored);
        CaptureCallback(buffer.data(), static_cast<int>(buffer.size()), 1, c.format);
        EXPECT_FLOAT_EQ(GetLeftCaptureBuffer()[0], static_cast<float>(c.expected))
            << "format " << c.format << " raw " << c.raw;
    }
}

TEST_F(CallbackTest, InvertedRingStoresTheNegatedSample)
{
    struct Case { int format; std::int64_t raw; float stored; double expected; };
    const Case cases[] = {
        {2, -32768, 0, 32768.0 / 32767.0},
        {3, 0x800000, 0, 2147483648.0 / 2147483647.0},
        {4, 0x40000000, 0, -0.5},
        {5, 0, -0.25f, 0.25},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<float> left(8192), right(8192);
        CSampleRing l, r;
        l.Init(4096, 2, left.data());
        r.Init(4096, 2, right.data());
        S().leftRing = &l;
        S().rightRing = &r;
        Bytes buffer(SampleBytes(c.format));
        PutRaw(buffer.data(), c.format, c.raw, c.stored);
        WdmRingRecordPeakCallback(buffer.data(), static_cast<int>(buffer.size()), 1, c.format);
        EXPECT_FLOAT_EQ(left[0], static_cast<float>(c.expected)) << "format " << c.format;
        EXPECT_EQ(l.Stored(), 1);
    }
}

TEST_F(CallbackTest, PeaksAreTheGreatestValueNotTheMagnitude)
{
    // Stereo 16-bit: a full-scale square wave on the left, a negative signal on the right.
    std::int16_t square[8] = {32767, -100, -32767, -200, 32767, -300, -32767, -400};
    LevelMonitorCallback(square, sizeof square, 2, 2);
    EXPECT_FLOAT_EQ(S().leftPeak.load(), 1.0f);
    EXPECT_EQ(S().rightPeak.load(), 0.0f);
    EXPECT_EQ(Flow().size(), 0u);
    EXPECT_EQ(messagelog::Messages(window), std::vector<int>{WM_SOUND_PEAKS});

    // Every reader but the rings reports 0 for an all-negative buffer.
    float negative[4] = {-0.5f, -0.25f, -0.5f, -0.25f};
    using Callback = int (*)(void*, int, int, int);
    for (Callback cb : {CaptureCallback, AveragingCallback, ResponseCallback}) {
        SetUp();
        S().blockLength = 64;
        S().averages = 4;
        S().periodCount = 2; // averaging keeps peaks only once summing has begun
        S().writeIndex = 10;
        S().leftPeak.store(9);
        cb(negative, sizeof negative, 2, 5);
        EXPECT_EQ(S().leftPeak.load(), 0.0f);
    }
    // The rings keep the magnitude.
    SetUp();
    std::vector<float> left(8192), right(8192);
    CSampleRing l, r;
    l.Init(4096, 2, left.data());
    r.Init(4096, 2, right.data());
    S().leftRing = &l;
    S().rightRing = &r;
    WdmRingRecordCallback(negative, sizeof negative, 2, 5);
    EXPECT_FLOAT_EQ(S().leftPeak.load(), 0.5f);
    EXPECT_FLOAT_EQ(S().rightPeak.load(), 0.25f);
    EXPECT_FLOAT_EQ(l.minLevel.load(), -0.5f);
    EXPECT_EQ(l.maxLevel.load(), 0.0f);
}

// Frame number f stored so that it can be read back exactly in every format.
void PutFrame(unsigned char* p, int format, int f)
{
    switch (format) {
    case 2: PutRaw(p, 2, f); break;
    case 3: PutRaw(p, 3, f); break;
    case 4: PutRaw(p, 4, std::int64_t(f) << 12); break;
    default: PutRaw(p, 5, 0, float(f)); break;
    }
}

int FrameOf(float x, int format)
{
    switch (format) {
    case 2: return static_cast<int>(std::lround(x * 32767.0));
    case 3: return static_cast<int>(std::lround(x * 2147483647.0 / 256.0));
    case 4: return static_cast<int>(std::lround(x * 2147483648.0 / 4096.0));
    default: return static_cast<int>(x);
    }
}

TEST_F(CallbackTest, AlignedCapturesStartWholeBlocksAfterTheFirst)
{
    constexpr int kFrames = 256;
    for (int blockLength : {1000, 100})
        for (int format : {2, 3, 4, 5}) {
            SetUp();
            S().blockLength = blockLength;
            S().alignPeriod = blockLength;
            S().alignFlag = 1;
            int frame = 0;
            Bytes buffer(2 * kFrames * SampleBytes(format));
            auto feed = [&] {
                for (int i = 0; i < kFrames; ++i, ++frame) {
                    PutFrame(&buffer[2 * i * SampleBytes(format)], format, frame);
                    PutFrame(&buffer[(2 * i + 1) * SampleBytes(format)], format, frame);
                }
                CaptureCallback(buffer.data(), static_cast<int>(buffer.size()), 2, format);
            };
            int blocks = 0;
            for (int rearmAfter : {3, 7, 1, 5}) {
                while (S().captureRunning.load()) feed();
                ++blocks;
                int first = FrameOf(GetLeftCaptureBuffer()[0], format);
                int last = FrameOf(GetRightCaptureBuffer()[blockLength - 1], format);
                EXPECT_EQ(first % blockLength, 0) << "format " << format << " block " << blocks;
                EXPECT_EQ(last, first + blockLength - 1) << "format " << format;
                for (int k = 0; k < rearmAfter; ++k) feed(); // idle buffers
                S().captureRunning.store(1);
            }
            EXPECT_EQ(Flow(), std::vector<int>(4, WM_SOUND_BLOCK_READY));
        }
}

TEST_F(CallbackTest, DelayedCaptureTakesOneChannelLater)
{
    struct Case { bool positive; std::vector<float> left, right; };
    const Case cases[] = {
        {true, {2, 3, 4, 5}, {0, 1, 2, 3}},  // left taken two samples later
        {false, {0, 1, 2, 3}, {2, 3, 4, 5}}, // right taken two samples later
    };
    for (const Case& c : cases) {
        SetUp();
        S().blockLength = 4;
        S().interChannelDelay.store(2);
        float buffer[16];
        for (int f = 0; f < 8; ++f) buffer[2 * f] = buffer[2 * f + 1] = float(f);
        (c.positive ? CapturePositiveDelayCallback : CaptureNegativeDelayCallback)(buffer, sizeof buffer, 2, 5);
        EXPECT_EQ(std::vector<float>(GetLeftCaptureBuffer(), GetLeftCaptureBuffer() + 4), c.left);
        EXPECT_EQ(std::vector<float>(GetRightCaptureBuffer(), GetRightCaptureBuffer() + 4), c.right);
        EXPECT_EQ(S().captureRunning.load(), 0);
        EXPECT_EQ(Flow(), std::vector<int>{WM_SOUND_BLOCK_READY});
    }
}

// Feeds periods of P frames (stereo float, buffers of P/2 frames), period k holding the
// value k + 1, until the callback returns 0 or maxPeriods were fed.
int FeedPeriods(int (*callback)(void*, int, int, int), int period, int maxPeriods,
                void (*beforePeriod)(int) = nullptr)
{
    std::vector<float> buffer(period);
    for (int k = 0; k < maxPeriods; ++k) {
        if (beforePeriod) beforePeriod(k);
        std::fill(buffer.begin(), buffer.end(), float(k + 1));
        for (int half = 0; half < 2; ++half)
            if (!callback(buffer.data(), period * 4, 2, 5)) return k + 1;
    }
    return -1;
}

TEST_F(CallbackTest, AveragingPostsOneBlockReadyPerSummedPeriodBeforeFinished)
{
    struct Case { int n; int stopInPeriod; int periodsFed; float sum; int blockReady; };
    const Case cases[] = {
        {1, -1, 2, 2.0f, 1},        // the first period is discarded
        {3, -1, 4, 2 + 3 + 4, 3},   // N summed periods, N block-ready messages
        {5, 1, 3, 2 + 3, 2},        // stop in the first summed period: honoured after the second
        {5, 3, 4, 2 + 3 + 4, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        S().blockLength = 512;
        S().averages = c.n;
        static int stopAt;
        stopAt = c.stopInPeriod;
        int fed = FeedPeriods(AveragingCallback, 512, 10, [](int k) {
            if (k == stopAt) GetSoundEngineState().stopRequest.store(1);
        });
        EXPECT_EQ(fed, c.periodsFed) << "N " << c.n;
        EXPECT_FLOAT_EQ(GetLeftCaptureBuffer()[0], c.sum);
        EXPECT_FLOAT_EQ(GetRightCaptureBuffer()[511], c.sum);
        std::vector<int> expected(c.blockReady, WM_SOUND_BLOCK_READY);
        expected.push_back(WM_SOUND_FINISHED);
        EXPECT_EQ(Flow(), expected) << "N " << c.n;
    }
}

// A run cut short (its stream closed, say by a server that went away) is read through
// SoundAveragedSoFar: wherever the cut falls, the capture must hold the whole periods it names,
// as a run completed after that many periods holds them, plus the named samples of the next
// period added on top.
TEST_F(CallbackTest, AveragedSoFarNamesWhatTheCaptureHoldsWhereverTheRunIsCut)
{
    constexpr int kPeriod = 300;
    constexpr int kBuffer = 128; // buffers end inside periods
    std::vector<float> x(kPeriod);
    for (int i = 0; i < kPeriod; ++i) x[i] = 0.3f * float(std::sin(0.05 * i * i)) + 0.001f * float(i);
    // Feeds `frames` frames of the periodic signal (left x, right -x) from its start, stopping
    // where the callback ends.
    auto run = [&](int averages, int frames) {
        SetUp();
        S().blockLength = kPeriod;
        S().averages = averages;
        std::vector<float> buffer(2 * kBuffer);
        for (int fed = 0; fed < frames; fed += kBuffer) {
            for (int i = 0; i < kBuffer; ++i) {
                buffer[2 * i] = x[(fed + i) % kPeriod];
                buffer[2 * i + 1] = -x[(fed + i) % kPeriod];
            }
            if (!AveragingCallback(buffer.data(), 2 * kBuffer * 4, 2, 5)) return;
        }
    };
    struct Case { int cutAfterFrames; int wholePeriods; int partialSamples; };
    const Case cases[] = {
        {256, 0, 0},       // still in the first pass, which only clears
        {384, 0, 84},      // inside the first summed period
        {640, 1, 40},      // just past its end
        {1280, 3, 80},
        {9600, 31, 0},     // exactly at the end of a period
    };
    for (const Case& c : cases) {
        run(1000, c.cutAfterFrames);
        const SoundAveragingCutShort cut = SoundAveragedSoFar();
        EXPECT_EQ(cut.wholePeriods, c.wholePeriods) << c.cutAfterFrames;
        EXPECT_EQ(cut.partialSamples, c.partialSamples) << c.cutAfterFrames;
        const std::vector<float> left(GetLeftCaptureBuffer(), GetLeftCaptureBuffer() + kPeriod);
        const std::vector<float> right(GetRightCaptureBuffer(), GetRightCaptureBuffer() + kPeriod);
        std::vector<float> completedLeft(kPeriod, 0.0f), completedRight(kPeriod, 0.0f);
        if (cut.wholePeriods > 0) {
            run(cut.wholePeriods, 1 << 20);
            ASSERT_EQ(Flow().back(), WM_SOUND_FINISHED) << c.cutAfterFrames;
            completedLeft.assign(GetLeftCaptureBuffer(), GetLeftCaptureBuffer() + kPeriod);
            completedRight.assign(GetRightCaptureBuffer(), GetRightCaptureBuffer() + kPeriod);
        }
        // A cut inside the first pass has cleared only what it passed.
        for (int i = 0; i < std::min(kPeriod, c.cutAfterFrames); ++i) {
            const float extra = i < cut.partialSamples ? x[i] : 0.0f;
            ASSERT_FLOAT_EQ(left[i], completedLeft[i] + extra) << c.cutAfterFrames << " at " << i;
            ASSERT_FLOAT_EQ(right[i], completedRight[i] - extra) << c.cutAfterFrames << " at " << i;
        }
    }
}

TEST_F(CallbackTest, ResponseSumsEveryPeriodFromTheFirst)
{
    S().blockLength = 512;
    S().averages = 3;
    EXPECT_EQ(FeedPeriods(ResponseCallback, 512, 10), 3);
    EXPECT_FLOAT_EQ(GetLeftCaptureBuffer()[100], 1 + 2 + 3);
    EXPECT_EQ(Flow(), (std::vector<int>{WM_SOUND_BLOCK_READY, WM_SOUND_BLOCK_READY, WM_SOUND_FINISHED}));
}

TEST_F(CallbackTest, MonoResponseIn24BitsAddsEachSampleOncePerPeriod)
{
    S().blockLength = 4;
    S().averages = 2;
    Bytes buffer(4 * 3);
    for (int period = 0; period < 2; ++period) {
        for (int i = 0; i < 4; ++i) PutRaw(&buffer[3 * i], 3, period == 0 ? 0x200000 : 0x400000); // 0.25, 0.5
        int go = ResponseCallback(buffer.data(), 12, 1, 3);
        EXPECT_EQ(go, period == 0 ? 1 : 0);
    }
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(GetLeftCaptureBuffer()[i], 0.75f);
}

TEST_F(CallbackTest, ExcitationStopsOnceAfterItsPlaysAndStartsAgain)
{
    std::vector<float> signal(512, 0.5f);
    S().outputSignal = signal.data();
    S().outputLength = 512;
    S().averages = 2;
    float buffer[256];
    std::vector<int> results;
    for (int call = 0; call < 6; ++call) results.push_back(ExcitationCallback(buffer, sizeof buffer, 1, 5));
    EXPECT_EQ(results, (std::vector<int>{1, 1, 1, 1, 0, 1}));
    EXPECT_EQ(S().excitationPlays, 0);
    EXPECT_EQ(buffer[0], 0.5f);
}

TEST_F(CallbackTest, StreamRingPostsOnlyWhenEnoughSamplesWait)
{
    struct Case { bool inverted; int firstPostAtBuffer; };
    for (Case c : {Case{false, 3}, Case{true, 4}}) { // > 2048 and >= 4096 samples of 1024
        SetUp();
        CSampleRing l, r;
        l.Init(4096, 32, nullptr);
        r.Init(4096, 32, nullptr);
        S().leftRing = &l;
        S().rightRing = &r;
        std::vector<float> buffer(1024, -0.5f);
        for (int k = 1; k <= 4; ++k) {
            (c.inverted ? AsioRingRecordPeakCallback : AsioRingRecordCallback)(buffer.data(), 4096, 1, 5);
            EXPECT_EQ(static_cast<int>(Flow().size()), k >= c.firstPostAtBuffer ? k - c.firstPostAtBuffer + 1 : 0)
                << "inverted " << c.inverted << " buffer " << k;
        }
        EXPECT_EQ(r.Stored(), 0); // mono: only the left ring receives samples
        EXPECT_FLOAT_EQ(S().leftPeak.load(), 0.5f);
    }
}

TEST_F(CallbackTest, FullRingPostsOverrunUntilTheReaderCatchesUp)
{
    CSampleRing l, r;
    l.Init(4096, 2, nullptr);
    r.Init(4096, 2, nullptr);
    S().leftRing = &l;
    S().rightRing = &r;
    std::vector<float> buffer(2 * 4096, 0.25f);
    for (int k = 0; k < 3; ++k) WdmRingRecordCallback(buffer.data(), 8 * 4096, 2, 5);
    EXPECT_EQ(Flow(), (std::vector<int>{WM_SOUND_BLOCK_READY, WM_SOUND_OVERRUN, WM_SOUND_OVERRUN}));
    EXPECT_FALSE(SoundTakeSamplesLost());  // the reader was late: the device lost nothing
    EXPECT_EQ(l.Stored(), 4096);
    std::vector<float> sink(4096);
    ASSERT_EQ(l.Read(sink.data(), 4096), 4096);
    ASSERT_EQ(r.Read(sink.data(), 4096), 4096);
    messagelog::Clear();
    WdmRingRecordCallback(buffer.data(), 8 * 4096, 2, 5);
    EXPECT_EQ(Flow(), std::vector<int>{WM_SOUND_BLOCK_READY});
    EXPECT_EQ(l.WriteIndex(), 0); // two blocks written on a ring of two blocks
}

} // namespace
