// steppedsine/TarviEngineCallbacks.cpp — the engine's real-time callbacks. They run on the
// device threads: no allocation, no lock, no wait; results leave through the capture
// buffers, the peaks and the posted messages.
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"

namespace tarvi {

namespace {

using loopengine::ForEachFrame;
using loopengine::kNextFrame;

TarviEngineState& St() { return GetTarviEngineState(); }

// The release hands the filled buffers to the GUI thread together with the message.
int Complete(TarviEngineState& s) {
    loopengine::NoteCaptureEnd(s);
    s.capturePosition = 0;
    s.capturing.store(0, std::memory_order_release);
    loopengine::PostTo(s, WM_SOUND_BLOCK_READY);
    return 1;
}

// The delayed captures: the response channel's sample p goes to p - d once p >= d, the
// other channel's to p while p < count; complete at count + d. No peaks are tracked.
template <bool RightResponse> int CaptureDelayed(void* buffer, int bytes, int channels, int format) {
    TarviEngineState& s = St();
    // A complete capture leaves the input open: nothing more may reach the buffers the GUI
    // thread now reads.
    if (!s.capturing.load(std::memory_order_acquire))
        return 1;
    if (s.captureSkip > 0) {
        --s.captureSkip;
        return 1;
    }
    float* response = RightResponse ? GetRightCaptureBuffer() : GetLeftCaptureBuffer();
    float* other = RightResponse ? GetLeftCaptureBuffer() : GetRightCaptureBuffer();
    const int count = s.captureCount, d = s.delaySamples;
    return ForEachFrame<true>(
        buffer, bytes, channels, format,
        [&](float l, float r) {
            const int p = s.capturePosition;
            if (p >= d)
                response[p - d] = RightResponse ? r : l;
            if (p < count)
                other[p] = RightResponse ? l : r;
            if (++s.capturePosition < count + d)
                return kNextFrame;
            return Complete(s);
        },
        [](float, float) { return 1; });
}

}  // namespace

int PlayLoopCallback(void* buffer, int bytes, int channels, int format) {
    return loopengine::FillLoop(St(), buffer, bytes, channels, format, true);
}

int LevelMonitorCallback(void* buffer, int bytes, int channels, int format) {
    return loopengine::MonitorLevels(St(), buffer, bytes, channels, format, WM_SOUND_PEAKS);
}

int CaptureCallback(void* buffer, int bytes, int channels, int format) {
    TarviEngineState& s = St();
    if (!s.capturing.load(std::memory_order_acquire))
        return 1;
    if (s.captureSkip > 0) {
        --s.captureSkip;
        return LevelMonitorCallback(buffer, bytes, channels, format);
    }
    float* left = GetLeftCaptureBuffer();
    float* right = GetRightCaptureBuffer();
    const bool mono = channels == 1;
    return ForEachFrame<true>(
        buffer, bytes, channels, format,
        [&](float l, float r) {
            left[s.capturePosition] = l;
            if (!mono)
                right[s.capturePosition] = r;
            if (++s.capturePosition < s.captureCount)
                return kNextFrame;
            return Complete(s);
        },
        [&](float maxLeft, float maxRight) {
            loopengine::StorePeaks(s, maxLeft, maxRight);
            loopengine::PostTo(s, WM_SOUND_PEAKS);
            return 1;
        });
}

int CaptureDelayLeftCallback(void* buffer, int bytes, int channels, int format) {
    return CaptureDelayed<false>(buffer, bytes, channels, format);
}

int CaptureDelayRightCallback(void* buffer, int bytes, int channels, int format) {
    return CaptureDelayed<true>(buffer, bytes, channels, format);
}

}  // namespace tarvi
