// impedance/DunxEngineCallbacks.cpp — the engine's real-time callbacks. They run on the
// device threads: no allocation, no lock, no wait; results leave through the capture
// buffers, the peaks and the posted messages.
#include "audio/SampleConvert.h"
#include "audio/SoundMessages.h"
#include "dsp/Random.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxEngine.h"

#include <algorithm>
#include <cstring>

using namespace sample;

namespace dunx {

namespace {

// Full scale of the 24- and 32-bit output words: the largest float below 2^31 that a
// rounded product of 1.0 cannot overflow.
constexpr double kOutputScale32 = 2147483392.0;

DunxEngineState& St() { return GetDunxEngineState(); }

void Post(int message) {
    if (wxWindow* window = St().target.load(std::memory_order_acquire))
        SoundPostMessage(window, message);
}

void StorePeaks(float left, float right) {
    St().leftPeak.store(left, std::memory_order_relaxed);
    St().rightPeak.store(right, std::memory_order_relaxed);
}

template <int F> void WriteOutput(unsigned char* p, float x) {
    if constexpr (F == 2)
        PutS16(p, SatRound16(double(x) * 32767.0));
    else if constexpr (F == 3)
        PutUpper24(p, SatRound32(double(x) * kOutputScale32));
    else if constexpr (F == 4)
        PutS32(p, SatRound32(double(x) * kOutputScale32));
    else
        PutOutputF32(p, x);
}

// Writes one value per frame from `next`: a mono stream one sample, a stereo stream the
// same value on both channels.
template <class Next> int FillFrames(void* buffer, int bytes, int channels, int format, Next next) {
    return WithEngineFormat(format, 1, [&](auto f) {
        constexpr int F = decltype(f)::value;
        constexpr int b = EngineBytes(F);
        auto* p = static_cast<unsigned char*>(buffer);
        const int step = channels < 1 ? 1 : channels;
        const int frames = bytes / b / step;
        for (int i = 0; i < frames; ++i, p += step * b) {
            const float x = next();
            for (int c = 0; c < step; ++c)
                WriteOutput<F>(p + c * b, x);
        }
        return 1;
    });
}

float NextLoopSample() {
    DunxEngineState& s = St();
    if (!s.loopBuffer || s.loopLength <= 0)
        return 0.0f;
    if (s.loopPosition >= s.loopLength)
        s.loopPosition = 0;
    const float x = s.loopBuffer[s.loopPosition];
    if (++s.loopPosition >= s.loopLength)
        s.loopPosition = 0;
    return x;
}

// Reads frame i of a block as (left, right); a mono block gives the same value twice.
template <int F, float (*Read)(const unsigned char*)>
void ReadFrame(const unsigned char* p, int i, int channels, float& left, float& right) {
    constexpr int b = EngineBytes(F);
    if (channels == 1) {
        left = right = Read(p + i * b);
    } else {
        left = Read(p + i * channels * b);
        right = Read(p + (i * channels + 1) * b);
    }
}

int FramesOf(int bytes, int channels, int format) {
    const int b = EngineBytes(format);
    return b > 0 ? bytes / b / std::max(channels, 1) : 0;
}

constexpr int kNextFrame = -1;

// Hands each frame of an input block, as (left, right), to `take`, which returns kNextFrame
// to go on or the callback's result to end the block there; a whole block ends with
// `finish` of its largest left and right values. `Scaled` reads 24-bit words as 2^-31
// steps, otherwise as steps of 1 / (2^31 - 1).
template <bool Scaled, class Take, class Finish>
int ForEachFrame(void* buffer, int bytes, int channels, int format, Take take, Finish finish) {
    return WithEngineFormat(format, 1, [&](auto f) {
        constexpr int F = decltype(f)::value;
        const auto* p = static_cast<const unsigned char*>(buffer);
        const int frames = FramesOf(bytes, channels, F);
        float maxLeft = 0.0f, maxRight = 0.0f;
        for (int i = 0; i < frames; ++i) {
            float l, r;
            if constexpr (Scaled)
                ReadFrame<F, ReadScaled<F>>(p, i, channels, l, r);
            else
                ReadFrame<F, ReadPlain<F>>(p, i, channels, l, r);
            maxLeft = std::max(maxLeft, l);
            maxRight = std::max(maxRight, r);
            const int ended = take(l, r);
            if (ended != kNextFrame)
                return ended;
        }
        return finish(maxLeft, maxRight);
    });
}

}  // namespace

int PlayLoopCallback(void* buffer, int bytes, int channels, int format) {
    DunxEngineState& s = St();
    if (s.silentBlocks > 0) {
        std::memset(buffer, 0, static_cast<size_t>(bytes));
        --s.silentBlocks;
        return 1;
    }
    float gain = s.gain.load(std::memory_order_relaxed);
    if (gain < 0.99999f) {
        const int result = FillFrames(buffer, bytes, channels, format, [&] {
            gain /= 1.01f;
            return gain * NextLoopSample();
        });
        s.gain.store(gain, std::memory_order_relaxed);
        return result;
    }
    return FillFrames(buffer, bytes, channels, format, NextLoopSample);
}

int PinkNoiseCallback(void* buffer, int bytes, int channels, int format) {
    return FillFrames(buffer, bytes, channels, format, PinkNoiseSample);
}

int WhiteNoiseCallback(void* buffer, int bytes, int channels, int format) {
    return FillFrames(buffer, bytes, channels, format, [] { return static_cast<float>(RandomUniform() - 0.5); });
}

int LevelMonitorCallback(void* buffer, int bytes, int channels, int format) {
    ForEachFrame<true>(buffer, bytes, channels, format, [](float, float) { return kNextFrame; },
                       [](float maxLeft, float maxRight) {
                           StorePeaks(maxLeft, maxRight);
                           return 1;
                       });
    Post(WM_SOUND_PEAKS);
    return 1;
}

int CaptureCallback(void* buffer, int bytes, int channels, int format) {
    DunxEngineState& s = St();
    if (!s.captureRunning.load(std::memory_order_acquire))
        return 1;
    if (s.skipBlocks > 0) {
        --s.skipBlocks;
        LevelMonitorCallback(buffer, bytes, channels, format);
        return 1;
    }
    float* left = GetLeftCaptureBuffer();
    float* right = GetRightCaptureBuffer();
    return ForEachFrame<false>(
        buffer, bytes, channels, format,
        [&](float l, float r) {
            left[s.writePosition] = l;
            right[s.writePosition] = r;
            if (++s.writePosition < s.frameLength)
                return kNextFrame;
            // The release hands the filled buffers to the GUI with the message.
            s.writePosition = 0;
            s.captureRunning.store(0, std::memory_order_release);
            Post(WM_SOUND_BLOCK_READY);
            return 1;
        },
        [](float maxLeft, float maxRight) {
            StorePeaks(maxLeft, maxRight);
            Post(WM_SOUND_PEAKS);
            return 1;
        });
}

int AveragingCallback(void* buffer, int bytes, int channels, int format) {
    DunxEngineState& s = St();
    if (s.skipBlocks > 0) {
        --s.skipBlocks;
        return 1;
    }
    if (s.frameCounter == 0)
        LevelMonitorCallback(buffer, bytes, channels, format);
    float* left = GetLeftCaptureBuffer();
    float* right = GetRightCaptureBuffer();
    return ForEachFrame<true>(
        buffer, bytes, channels, format,
        [&](float l, float r) {
            // The first frame only lets the excitation settle: its place is cleared so
            // that the sums start from zero.
            if (s.frameCounter > 0) {
                left[s.writePosition] += l;
                right[s.writePosition] += r;
            } else {
                left[s.writePosition] = 0.0f;
                right[s.writePosition] = 0.0f;
            }
            if (++s.writePosition < s.frameLength)
                return kNextFrame;
            s.writePosition = 0;
            const bool stopped = s.stopRequest.load(std::memory_order_acquire) && s.frameCounter > 1;
            if (s.frameCounter >= s.averageFrames || stopped) {
                Post(WM_SOUND_FINISHED);
                return 0;
            }
            Post(WM_SOUND_BLOCK_READY);
            ++s.frameCounter;
            return kNextFrame;
        },
        [&](float maxLeft, float maxRight) {
            if (s.frameCounter > 0) {
                StorePeaks(maxLeft, maxRight);
                Post(WM_SOUND_PEAKS);
            }
            return 1;
        });
}

}  // namespace dunx
