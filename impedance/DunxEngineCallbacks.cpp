// impedance/DunxEngineCallbacks.cpp — the engine's real-time callbacks. They run on the
// device threads: no allocation, no lock, no wait; results leave through the capture
// buffers, the peaks and the posted messages.
#include "audio/LoopEngine.h"
#include "audio/SoundMessages.h"
#include "dsp/Random.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxEngine.h"

#include <algorithm>
#include <cstring>

namespace dunx {

namespace {

using loopengine::ForEachFrame;
using loopengine::kNextFrame;

// Serves the device threads one block at a time: output callbacks fill the block from the loop or
// a noise source, input callbacks measure peaks and store or sum samples. Capture and averaging
// keep their place in the shared engine state, since a frame usually spans several blocks.
// Completed frames and new peaks are announced by posted messages, and the return value tells the
// stream whether to go on.
DunxEngineState& St() { return GetDunxEngineState(); }

void Post(int message) { loopengine::PostTo(St(), message); }

void StorePeaks(float left, float right) { loopengine::StorePeaks(St(), left, right); }

template <class Next> int FillFrames(void* buffer, int bytes, int channels, int format, Next next) {
    return loopengine::FillFrames(buffer, bytes, channels, format, next);
}

}  // namespace

int PlayLoopCallback(void* buffer, int bytes, int channels, int format) {
    return loopengine::FillLoop(St(), buffer, bytes, channels, format, false);
}

int PinkNoiseCallback(void* buffer, int bytes, int channels, int format) {
    return FillFrames(buffer, bytes, channels, format, PinkNoiseSample);
}

int WhiteNoiseCallback(void* buffer, int bytes, int channels, int format) {
    return FillFrames(buffer, bytes, channels, format, [] { return static_cast<float>(RandomUniform() - 0.5); });
}

int LevelMonitorCallback(void* buffer, int bytes, int channels, int format) {
    return loopengine::MonitorLevels(St(), buffer, bytes, channels, format, WM_SOUND_PEAKS);
}

int CaptureCallback(void* buffer, int bytes, int channels, int format) {
    DunxEngineState& s = St();
    // The stream stays open between captures; blocks that arrive while the flag is down are
    // ignored, peaks included.
    if (!s.captureRunning.load(std::memory_order_acquire))
        return 1;
    if (s.skipBlocks > 0) {
        --s.skipBlocks;
        // Discarded blocks still feed the level display.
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
            loopengine::NoteCaptureEnd(s);
            // Must precede the store below: once the flag is down the GUI thread may raise it
            // again, and the next frame has to begin at 0.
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
    // The settling frame shows its levels through the monitor; from frame 1 on the block-end
    // function below posts them.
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
                // These are plain sums, not divided here.
                left[s.writePosition] += l;
                right[s.writePosition] += r;
            } else {
                left[s.writePosition] = 0.0f;
                right[s.writePosition] = 0.0f;
            }
            if (++s.writePosition < s.frameLength)
                return kNextFrame;
            s.writePosition = 0;
            // The counter still holds the number of the frame just ended, so a stop takes effect
            // with two or more periods summed. A request made during frame 1 is honoured at the
            // end of frame 2.
            const bool stopped = s.stopRequest.load(std::memory_order_acquire) && s.frameCounter > 1;
            // With averageFrames 4, frame 0 clears, frames 1 to 4 are summed, and the run ends
            // when the counter is 4. That makes four block-ready messages followed by one finished
            // message. The counter is not advanced on the last frame, so it is left equal to the
            // number of periods in the sums.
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
