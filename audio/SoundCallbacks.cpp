// audio/SoundCallbacks.cpp — the engine's real-time buffer callbacks. They run on the
// audio thread: no allocation, no lock, no waiting; results leave through the capture
// buffers, the rings, the peaks and the posted messages.
#include "audio/SoundCallbacks.h"

#include "audio/CaptureLossLedger.h"
#include "audio/SampleConvert.h"
#include "audio/SampleRing.h"
#include "audio/SoundEngineState.h"
#include "audio/SoundMessages.h"
#include "core/SampleBuffers.h"
#include "dsp/Random.h"

#include <algorithm>
#include <cstring>

using namespace sample;

namespace {

// Fills output buffers and takes in input buffers one device call at a time, with all progress
// kept between calls in the shared SoundEngineState. Players draw samples from the output signal
// or a noise source. Recorders split frames into the left and right capture buffers, where
// writeIndex runs up to the block length, or append them to the sample rings. Counters for silent
// or skipped buffers are used up before samples count. A finished block clears captureRunning or
// advances periodCount and posts a message; a return of 0 reports that all repetitions are done.
SoundEngineState& St() { return GetSoundEngineState(); }

// Only the input's callbacks post, on the input's thread while its stream is open (a close
// waits for the callback in flight): their messages are that stream's.
void Post(int message)
{
    // The pointer is loaded once into a local, so the test and the call see the same window even
    // if another thread changes it in between.
    if (wxWindow* window = St().targetWindow.load(std::memory_order_acquire))
        SoundPostMessage(window, message, SoundSideGeneration(SoundSide::Input));
}

void RaiseHeld(std::atomic<float>& held, float peak)
{
    float seen = held.load(std::memory_order_relaxed);
    // Raises the maximum without a lock. A failed exchange reloads seen with the current value, so
    // the loop tries again only while peak is still higher; if another thread has stored 0.9
    // meanwhile, a peak of 0.8 gives up.
    while (peak > seen && !held.compare_exchange_weak(seen, peak, std::memory_order_relaxed)) {
    }
}

// The plain peaks are replaced on each call and may fall, while the held ones can only rise here.
void StorePeaks(float left, float right)
{
    St().leftPeak.store(left, std::memory_order_relaxed);
    St().rightPeak.store(right, std::memory_order_relaxed);
    RaiseHeld(St().heldLeftPeak, left);
    RaiseHeld(St().heldRightPeak, right);
}

// Samples in the buffer (all channels); 0 for a format that has no size.
int SampleCount(int bytes, int format)
{
    int b = EngineBytes(format);
    return b > 0 ? bytes / b : 0;
}

// Frames of an output buffer: samples for mono, pairs otherwise.
template <int F, class Value, class Writer>
void FillOutput(unsigned char* p, int bytes, int channels, Value value, Writer write)
{
    constexpr int b = EngineBytes(F);
    int n = bytes / b;
    if (channels == 1) {
        for (int i = 0; i < n; ++i, p += b)
            write(p, value());
    } else {
        // Only whole pairs are written. The source is asked once per frame and its sample written
        // twice, so a loop or noise source advances at the same pace for mono and stereo.
        for (int i = 0; i + 1 < n; i += 2, p += 2 * b) {
            float x = value();
            write(p, x);
            write(p + b, x);
        }
    }
}

bool SilentLeadIn(void* buffer, int bytes)
{
    SoundEngineState& s = St();
    if (s.leadingSilentBlocks <= 0)
        return false;
    // The counter goes down by one per buffer, whatever its size. The play position is not
    // touched, so the signal starts where it was set once the lead-in is over.
    std::memset(buffer, 0, bytes);
    --s.leadingSilentBlocks;
    return true;
}

float NextLoopSample()
{
    SoundEngineState& s = St();
    if (!s.outputSignal || s.outputLength <= 0)
        return 0.0f;
    // Checked before the read as well, because the position may lie past the end on entry, for
    // instance after a shorter signal was set. The check after the read leaves the position inside
    // the signal for the next call: length 4 gives 0, 1, 2, 3, 0.
    if (s.outputPosition >= static_cast<unsigned>(s.outputLength))
        s.outputPosition = 0;
    float x = s.outputSignal[s.outputPosition];
    if (++s.outputPosition >= static_cast<unsigned>(s.outputLength))
        s.outputPosition = 0;
    return x;
}

template <bool Pink> int NoiseCallback(void* buffer, int bytes, int channels, int format)
{
    // Read once per buffer, so a level change is heard from the next buffer on and never within
    // one.
    float level = GetGenPeakLevel();
    auto value = []() -> float {
        if constexpr (Pink)
            return PinkNoiseSample();
        else
            return static_cast<float>(RandomUniform() - 0.5);
    };
    // Turns the run-time format into the compile-time constant F, so the sample loop is built
    // separately for each format and needs no format test per sample.
    return WithEngineFormat(format, 1, [&](auto f) {
        constexpr int F = decltype(f)::value;
        FillOutput<F>(static_cast<unsigned char*>(buffer), bytes, channels, value,
                      [level](unsigned char* p, float v) { WriteNoise<F>(p, level, v); });
        return 1;
    });
}

// Left and right maxima of a buffer, starting from 0 (mono: both the maximum of all).
template <int F, float (*Read)(const unsigned char*)>
void BufferMaxima(const unsigned char* p, int n, int channels, float& left, float& right)
{
    constexpr int b = EngineBytes(F);
    // Readings below 0 cannot raise a maximum, so a buffer with only negative readings reports 0.
    left = 0.0f;
    right = 0.0f;
    if (channels == 1) {
        for (int i = 0; i < n; ++i)
            left = std::max(left, Read(p + i * b));
        right = left;
    } else {
        for (int i = 0; i + 1 < n; i += 2) {
            left = std::max(left, Read(p + i * b));
            right = std::max(right, Read(p + (i + 1) * b));
        }
    }
}

template <bool Positive> int DelayedCapture(void* buffer, int bytes, int channels, int format)
{
    SoundEngineState& s = St();
    CaptureLossLedger& losses = GetCaptureLossLedger();
    // Told before the early returns, so the ledger also hears of buffers that are skipped or
    // arrive while no capture runs. The division by 2 turns samples into frames.
    losses.BeginBuffer(SampleCount(bytes, format) / 2);
    if (s.skipBlocks > 0) {
        --s.skipBlocks;
        return 1;
    }
    if (!s.captureRunning.load(std::memory_order_acquire))
        return 1;
    (void)channels; // always pairs
    return WithEngineFormat(format, 1, [&](auto f) {
        constexpr int F = decltype(f)::value;
        constexpr int b = EngineBytes(F);
        const auto* p = static_cast<const unsigned char*>(buffer);
        int n = bytes / b;
        float* left = GetLeftCaptureBuffer();
        float* right = GetRightCaptureBuffer();
        // Loaded once, so the delay cannot change between two frames of the same buffer.
        const int delay = s.interChannelDelay.load(std::memory_order_relaxed);
        const int block = s.blockLength;
        for (int i = 0; i + 1 < n; i += 2) {
            int k = s.writeIndex;
            if (k == 0) losses.BlockBegins(i / 2);
            float l = ReadScaled<F>(p + i * b);
            float r = ReadScaled<F>(p + (i + 1) * b);
            // One channel is stored from the block's start and the other from delay frames later,
            // which lines them up. With block 4, delay 2 and Positive, right takes frames 0 to 3
            // and left takes frames 2 to 5, both into places 0 to 3. The bounds on k keep each
            // channel inside its block.
            if constexpr (Positive) {
                if (k >= delay) left[k - delay] = l;
                if (k < block) right[k] = r;
            } else {
                if (k < block) left[k] = l;
                if (k >= delay) right[k - delay] = r;
            }
            // The run lasts delay frames longer than the block, because the later channel needs
            // them to fill its last places.
            if (++s.writeIndex >= block + delay) {
                // The release comes after the last sample is written, so a thread that reads 0
                // here with acquire also sees the whole block. The rest of the buffer is dropped.
                s.captureRunning.store(0, std::memory_order_release);
                s.writeIndex = 0;
                losses.BlockEnds(i / 2);
                Post(WM_SOUND_BLOCK_READY);
                return 1;
            }
        }
        return 1;
    });
}

template <int F, bool Inverted> float ReadRing(const unsigned char* p)
{
    if constexpr (Inverted)
        return ReadInverted<F>(p);
    else
        return ReadPlain<F>(p);
}

// Overrun test shared by both ring writers: one ring sample per frame.
bool RingsHaveRoom(int frames, int channels)
{
    SoundEngineState& s = St();
    // Both rings are tested before anything is written, so a buffer goes in whole or not at all
    // and left and right stay in step. A missing ring counts as full; mono needs only the left
    // one.
    if (!s.leftRing || s.leftRing->FreeRoom() < frames)
        return false;
    if (channels != 1 && (!s.rightRing || s.rightRing->FreeRoom() < frames))
        return false;
    return true;
}

void UpdateRingLevels(int channels, float maxL, float minL, float maxR, float minR)
{
    SoundEngineState& s = St();
    // Mono has no right readings of its own, so both levels follow the left.
    if (channels == 1) {
        maxR = maxL;
        minR = minL;
    }
    CSampleRing* rings[2] = {s.leftRing, s.rightRing};
    float maxima[2] = {maxL, maxR};
    float minima[2] = {minL, minR};
    for (int c = 0; c < 2; ++c) {
        if (!rings[c])
            continue;
        if (maxima[c] > rings[c]->maxLevel.load(std::memory_order_relaxed))
            rings[c]->maxLevel.store(maxima[c], std::memory_order_relaxed);
        if (minima[c] < rings[c]->minLevel.load(std::memory_order_relaxed))
            rings[c]->minLevel.store(minima[c], std::memory_order_relaxed);
    }
    // The minima start from 0 and never rise above it, so their negation is the size of the
    // negative swing: 0.3 and -0.8 give a peak of 0.8.
    float leftPeak = std::max(maxL, -minL);
    float rightPeak = channels == 1 ? leftPeak : std::max(maxR, -minR);
    StorePeaks(leftPeak, rightPeak);
}

template <bool Inverted> int WdmRingRecord(void* buffer, int bytes, int channels, int format)
{
    SoundEngineState& s = St();
    if (s.skipBlocks > 0) {
        --s.skipBlocks;
        return 1;
    }
    return WithEngineFormat(format, 1, [&](auto f) {
        constexpr int F = decltype(f)::value;
        constexpr int b = EngineBytes(F);
        const auto* p = static_cast<const unsigned char*>(buffer);
        int n = bytes / b;
        bool mono = channels == 1;
        int frames = mono ? n : n / 2;
        // On overrun the whole buffer is lost, and neither levels nor write indices change.
        if (!RingsHaveRoom(frames, channels)) {
            Post(WM_SOUND_OVERRUN);
            return 1;
        }
        float maxL = 0, minL = 0, maxR = 0, minR = 0;
        CSampleRing* lr = s.leftRing;
        CSampleRing* rr = mono ? nullptr : s.rightRing;
        const int capacity = lr->Capacity();
        float* lw = lr->WriterStorage();
        // The write positions are copied here and the loop works from the copies. The rings' own
        // indices move only after the last sample, so half a buffer is never announced.
        int lIndex = lr->WriteIndex();
        int rIndex = rr ? rr->WriteIndex() : 0;
        float* rw = rr ? rr->WriterStorage() : nullptr;
        for (int i = 0; i < frames; ++i) {
            float l = ReadRing<F, Inverted>(p + (mono ? i : 2 * i) * b);
            // Wraps at the end of the ring: with capacity 8 and a start at 6, four samples go to
            // 6, 7, 0 and 1.
            lw[(lIndex + i) % capacity] = l;
            maxL = std::max(maxL, l);
            minL = std::min(minL, l);
            if (!mono) {
                float r = ReadRing<F, Inverted>(p + (2 * i + 1) * b);
                if (rw)
                    rw[(rIndex + i) % rr->Capacity()] = r;
                maxR = std::max(maxR, r);
                minR = std::min(minR, r);
            }
        }
        // The samples are published before the message that tells the reader about them.
        lr->AdvanceWriteIndex(frames);
        if (rr)
            rr->AdvanceWriteIndex(frames);
        UpdateRingLevels(channels, maxL, minL, maxR, minR);
        Post(WM_SOUND_BLOCK_READY);
        return 1;
    });
}

template <bool Inverted> int AsioRingRecord(void* buffer, int bytes, int channels, int format)
{
    SoundEngineState& s = St();
    if (s.skipBlocks > 0) {
        --s.skipBlocks;
        return 1;
    }
    // This path handles a single format with four bytes per sample. Others are passed over without
    // a message.
    if (format != 5)
        return 1;
    const auto* p = static_cast<const unsigned char*>(buffer);
    int n = bytes / 4;
    bool mono = channels == 1;
    int frames = mono ? n : n / 2;
    if (!RingsHaveRoom(frames, channels)) {
        Post(WM_SOUND_OVERRUN);
        return 1;
    }
    float maxL = 0, minL = 0, maxR = 0, minR = 0;
    for (int i = 0; i < frames; ++i) {
        float l = ReadRing<5, Inverted>(p + (mono ? i : 2 * i) * 4);
        s.leftRing->PushSample(l);
        maxL = std::max(maxL, l);
        minL = std::min(minL, l);
        if (!mono) {
            float r = ReadRing<5, Inverted>(p + (2 * i + 1) * 4);
            s.rightRing->PushSample(r);
            maxR = std::max(maxR, r);
            minR = std::min(minR, r);
        }
    }
    UpdateRingLevels(channels, maxL, minL, maxR, minR);
    int waiting = s.leftRing->Stored();
    // Small buffers are gathered before the reader is told. With 512 frames each and nothing read,
    // the plain variant first posts at the fifth buffer (2560) and the inverted one at the eighth
    // (4096). The message then repeats with each buffer until enough has been read.
    if (Inverted ? waiting >= 4096 : waiting > 2048)
        Post(WM_SOUND_BLOCK_READY);
    return 1;
}

} // namespace

int PlayLoopCallback(void* buffer, int bytes, int channels, int format)
{
    if (SilentLeadIn(buffer, bytes))
        return 1;
    return WithEngineFormat(format, 1, [&](auto f) {
        constexpr int F = decltype(f)::value;
        FillOutput<F>(static_cast<unsigned char*>(buffer), bytes, channels, NextLoopSample,
                      WriteLoop<F>);
        return 1;
    });
}

int PlayLoopMarkerCallback(void* buffer, int bytes, int, int format)
{
    // A short pulse for the second channel, up at sample 1 and down at sample 3, placed at the
    // start of each pass through the loop.
    static constexpr float kMarker[5] = {0.0f, 0.7f, 0.0f, -0.7f, 0.0f};
    if (SilentLeadIn(buffer, bytes))
        return 1;
    SoundEngineState& s = St();
    return WithEngineFormat(format, 1, [&](auto f) {
        constexpr int F = decltype(f)::value;
        constexpr int b = EngineBytes(F);
        auto* p = static_cast<unsigned char*>(buffer);
        int n = bytes / b;
        for (int i = 0; i + 1 < n; i += 2, p += 2 * b) {
            // Taken before NextLoopSample advances the position, so the marker belongs to the
            // signal sample written beside it. The wrap repeats the one inside NextLoopSample,
            // which has not yet been applied here.
            unsigned position = s.outputPosition;
            if (s.outputLength > 0 && position >= static_cast<unsigned>(s.outputLength))
                position = 0;
            float m = position < 5 ? kMarker[position] : 0.0f;
            WriteLoop<F>(p, NextLoopSample());
            WriteTrunc<F>(p + b, m);
        }
        return 1;
    });
}

int PlaySilenceCallback(void* buffer, int bytes, int, int)
{
    std::memset(buffer, 0, bytes);
    return 1;
}

int PinkNoiseCallback(void* buffer, int bytes, int channels, int format)
{
    return NoiseCallback<true>(buffer, bytes, channels, format);
}

int WhiteNoiseCallback(void* buffer, int bytes, int channels, int format)
{
    return NoiseCallback<false>(buffer, bytes, channels, format);
}

int ExcitationCallback(void* buffer, int bytes, int channels, int format)
{
    SoundEngineState& s = St();
    // The end is noticed one call after the last pass, so the buffer holding the signal's tail is
    // still filled and returned with 1. The counter is cleared for the next run.
    if (s.excitationPlays >= s.averages) {
        s.excitationPlays = 0;
        return 0;
    }
    if (SilentLeadIn(buffer, bytes))
        return 1;
    WithEngineFormat(format, 1, [&](auto f) {
        constexpr int F = decltype(f)::value;
        // The position is not wrapped inside a buffer; past the end the buffer is silent.
        auto value = [&s]() -> float {
            float x = 0.0f;
            if (s.outputSignal && s.outputPosition < static_cast<unsigned>(s.outputLength))
                x = s.outputSignal[s.outputPosition];
            ++s.outputPosition;
            return x;
        };
        FillOutput<F>(static_cast<unsigned char*>(buffer), bytes, channels, value,
                      WriteExcitation<F>);
        return 1;
    });
    // Tested once per buffer, so each pass starts at the beginning of a buffer. A signal of 1000
    // samples in 400-frame buffers takes three of them, and the last 200 frames are silent.
    if (s.outputPosition >= static_cast<unsigned>(s.outputLength)) {
        ++s.excitationPlays;
        s.outputPosition = 0;
    }
    return 1;
}

// Other recorders call this for buffers they do not record, which keeps the meters moving. It
// leaves writeIndex, skipBlocks and the capture buffers alone, so it can be called at any point of
// a run.
int LevelMonitorCallback(void* buffer, int bytes, int channels, int format)
{
    float left = 0.0f, right = 0.0f;
    WithEngineFormat(format, 0, [&](auto f) {
        constexpr int F = decltype(f)::value;
        BufferMaxima<F, ReadScaled<F>>(static_cast<const unsigned char*>(buffer),
                                      SampleCount(bytes, F), channels, left, right);
        return 0;
    });
    StorePeaks(left, right);
    Post(WM_SOUND_PEAKS);
    return 1;
}

int CaptureCallback(void* buffer, int bytes, int channels, int format)
{
    SoundEngineState& s = St();
    int n = SampleCount(bytes, format);
    if (n <= 0)
        return 1;
    const bool mono = channels == 1;
    const int frames = mono ? n : n / 2;
    CaptureLossLedger& losses = GetCaptureLossLedger();
    losses.BeginBuffer(frames);
    // At least 1, so the modulo never divides by zero. With no alignment period the phase simply
    // stays 0.
    const unsigned period = s.alignPeriod > 0 ? static_cast<unsigned>(s.alignPeriod) : 1u;
    if (!s.captureRunning.load(std::memory_order_acquire)) {
        // Idle between blocks: keep counting frames modulo the alignment period (a modulo,
        // not one subtraction, so that periods shorter than a device buffer stay aligned).
        s.phaseCounter = (s.phaseCounter + frames) % period;
        return 1;
    }
    if (s.skipBlocks > 0) {
        --s.skipBlocks;
        LevelMonitorCallback(buffer, bytes, channels, format);
        return 1;
    }
    int start = 0;
    // A block may start only on a multiple of the period. With period 1000 and phase 700 the gap
    // is 300: a 512-frame buffer starts recording at frame 300, while a 256-frame one only moves
    // the phase to 956 and leaves a gap of 44 for the next call. Once aligned, the phase is 0 and
    // later buffers of the block are taken from their first frame.
    if (s.alignFlag && s.phaseCounter != 0) {
        int gap = static_cast<int>(period - s.phaseCounter);
        if (frames < gap) {
            s.phaseCounter = (s.phaseCounter + frames) % period;
            return 1;
        }
        start = gap;
        s.phaseCounter = 0;
    }
    return WithEngineFormat(format, 1, [&](auto f) {
        constexpr int F = decltype(f)::value;
        constexpr int b = EngineBytes(F);
        const auto* p = static_cast<const unsigned char*>(buffer);
        float* left = GetLeftCaptureBuffer();
        float* right = GetRightCaptureBuffer();
        float maxL = 0.0f, maxR = 0.0f;
        for (int i = start; i < frames; ++i) {
            if (s.writeIndex == 0) losses.BlockBegins(i);
            if (mono) {
                float x = ReadPlain<F>(p + i * b);
                left[s.writeIndex] = x;
                maxL = std::max(maxL, x);
            } else {
                float l = ReadPlain<F>(p + 2 * i * b);
                float r = ReadPlain<F>(p + (2 * i + 1) * b);
                left[s.writeIndex] = l;
                right[s.writeIndex] = r;
                maxL = std::max(maxL, l);
                maxR = std::max(maxR, r);
            }
            // The buffer that completes a block posts the block message and leaves without
            // updating the peaks.
            if (++s.writeIndex >= s.blockLength) {
                s.captureRunning.store(0, std::memory_order_release);
                s.writeIndex = 0;
                // Frames after the block's last one already belong to the idle time. If the block
                // ends at frame 99 of 512, counting resumes from 412, taken modulo the period.
                s.phaseCounter = static_cast<unsigned>(frames - i - 1) % period;
                losses.BlockEnds(i);
                Post(WM_SOUND_BLOCK_READY);
                return 1;
            }
        }
        StorePeaks(maxL, mono ? maxL : maxR);
        Post(WM_SOUND_PEAKS);
        return 1;
    });
}

int CapturePositiveDelayCallback(void* buffer, int bytes, int channels, int format)
{
    return DelayedCapture<true>(buffer, bytes, channels, format);
}

int CaptureNegativeDelayCallback(void* buffer, int bytes, int channels, int format)
{
    return DelayedCapture<false>(buffer, bytes, channels, format);
}

int AveragingCallback(void* buffer, int bytes, int channels, int format)
{
    SoundEngineState& s = St();
    if (s.skipBlocks > 0) {
        --s.skipBlocks;
        return 1;
    }
    // During period 0 the loop below only clears the buffers and measures nothing, so the levels
    // come from the monitor.
    if (s.periodCount < 1)
        LevelMonitorCallback(buffer, bytes, channels, format);
    return WithEngineFormat(format, 1, [&](auto f) {
        constexpr int F = decltype(f)::value;
        constexpr int b = EngineBytes(F);
        const auto* p = static_cast<const unsigned char*>(buffer);
        const int n = bytes / b;
        const bool mono = channels == 1;
        const int frames = mono ? n : n / 2;
        float* left = GetLeftCaptureBuffer();
        float* right = GetRightCaptureBuffer();
        float maxL = 0.0f, maxR = 0.0f;
        for (int i = 0; i < frames; ++i) {
            int k = s.writeIndex;
            // The first period's input is discarded and used to zero the buffers for the sums that
            // follow. For this reason the run lasts one period longer than the averages.
            if (s.periodCount == 0) {
                left[k] = 0.0f;
                if (!mono)
                    right[k] = 0.0f;
            } else if (mono) {
                float x = ReadScaled<F>(p + i * b);
                left[k] += x;
                maxL = std::max(maxL, x);
            } else {
                float l = ReadScaled<F>(p + 2 * i * b);
                float r = ReadScaled<F>(p + (2 * i + 1) * b);
                // The buffers collect plain sums; nothing here divides by the number of periods.
                left[k] += l;
                right[k] += r;
                maxL = std::max(maxL, l);
                maxR = std::max(maxR, r);
            }
            if (++s.writeIndex >= s.blockLength) {
                s.writeIndex = 0;
                bool stop = s.stopRequest.load(std::memory_order_acquire) != 0;
                // The period just ended is not yet counted. With averages of 4, periods 0 to 4 run
                // and four of them are summed. A stop request waits for the end of a period and
                // for at least two summed ones, so the sums always hold whole periods.
                if (s.periodCount >= s.averages || (stop && s.periodCount > 1)) {
                    Post(WM_SOUND_FINISHED);
                    return 0;
                }
                Post(WM_SOUND_BLOCK_READY);
                ++s.periodCount;
            }
        }
        // Keeps the buffer in which clearing gives way to summing from reporting peaks of only a
        // few frames. n counts samples but writeIndex counts frames, so with 512 stereo frames the
        // first summed period reports only beyond index 1024.
        if (s.periodCount > 1 || (s.periodCount == 1 && s.writeIndex > n)) {
            StorePeaks(maxL, mono ? maxL : maxR);
            Post(WM_SOUND_PEAKS);
        }
        return 1;
    });
}

int ResponseCallback(void* buffer, int bytes, int channels, int format)
{
    SoundEngineState& s = St();
    // Skipped buffers still feed the meters, but they neither enter the sums nor move the write
    // position.
    if (s.skipBlocks > 0) {
        --s.skipBlocks;
        LevelMonitorCallback(buffer, bytes, channels, format);
        return 1;
    }
    return WithEngineFormat(format, 1, [&](auto f) {
        constexpr int F = decltype(f)::value;
        constexpr int b = EngineBytes(F);
        const auto* p = static_cast<const unsigned char*>(buffer);
        const int n = bytes / b;
        const bool mono = channels == 1;
        const int frames = mono ? n : n / 2;
        float* left = GetLeftCaptureBuffer();
        float* right = GetRightCaptureBuffer();
        float maxL = 0.0f, maxR = 0.0f;
        for (int i = 0; i < frames; ++i) {
            int k = s.writeIndex;
            float l = ReadScaled<F>(p + (mono ? i : 2 * i) * b);
            maxL = std::max(maxL, l);
            // The first period overwrites what an earlier run left, so no clearing period is
            // needed and its input already counts.
            if (s.periodCount == 0)
                left[k] = l;
            else
                left[k] += l;
            if (!mono) {
                float r = ReadScaled<F>(p + (2 * i + 1) * b);
                maxR = std::max(maxR, r);
                if (s.periodCount == 0)
                    right[k] = r;
                else
                    right[k] += r;
            }
            if (++s.writeIndex >= s.blockLength) {
                s.writeIndex = 0;
                // Counted before the test, so averages of 4 finish after exactly four periods. A
                // stop request is honoured from the second period on, at a period's end.
                ++s.periodCount;
                bool stop = s.stopRequest.load(std::memory_order_acquire) != 0;
                if (s.periodCount >= s.averages || (stop && s.periodCount > 1)) {
                    Post(WM_SOUND_FINISHED);
                    return 0;
                }
                Post(WM_SOUND_BLOCK_READY);
            }
        }
        // Reached only when the run goes on; the buffer that finishes it returns 0 without new
        // peaks.
        StorePeaks(maxL, mono ? maxL : maxR);
        Post(WM_SOUND_PEAKS);
        return 1;
    });
}

int WdmRingRecordCallback(void* buffer, int bytes, int channels, int format)
{
    return WdmRingRecord<false>(buffer, bytes, channels, format);
}

int WdmRingRecordPeakCallback(void* buffer, int bytes, int channels, int format)
{
    // Only the sample reader differs from the plain variant; overrun test, levels and messages are
    // the same.
    return WdmRingRecord<true>(buffer, bytes, channels, format);
}

int AsioRingRecordCallback(void* buffer, int bytes, int channels, int format)
{
    return AsioRingRecord<false>(buffer, bytes, channels, format);
}

int AsioRingRecordPeakCallback(void* buffer, int bytes, int channels, int format)
{
    // Apart from the inverted reading, this variant also lets more samples gather before it posts.
    return AsioRingRecord<true>(buffer, bytes, channels, format);
}
