// tests/impedance/RealTimePcm.h — a stand-in sound device for the stepped runs' tests through the
// wave layer: it takes playback no faster than it plays it and records silence in real time,
// and logs each playback (start, close, the level of every frame written), so that a test can
// tell when each tone was heard to start and to end, and how loud it was when it ended. Its
// close discards what it still holds, as an ALSA device's does. As a loopback, it records what
// the output plays at that moment; its input's start can be made late, as a busy machine's or
// a slow device's is.
#pragma once

#include "platform/PcmDevice.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace realtimepcm {

using Clock = std::chrono::steady_clock;

// Above the dither (a quarter of a 16-bit step) and below the fade's last samples.
inline constexpr float kAudible = 1e-4f;

// One playback of the output device, from its start to its close, as the device played it.
struct OutputSession {
    Clock::time_point start;
    Clock::time_point closed;
    long written = 0;
    long firstAudible = -1;
    long lastAudible = -1;
    bool open = true;
    std::vector<float> levels;  // |x| of the first channel, frame by frame as written
    std::vector<float> signal;  // the first channel, frame by frame as written

    // The tone's loudest frame that played.
    float Peak(int rate) const {
        const long played = PlayedFrames(rate);
        float peak = 0.0f;
        for (long i = 0; i < played && i < static_cast<long>(levels.size()); ++i)
            peak = std::max(peak, levels[static_cast<size_t>(i)]);
        return peak;
    }
    // The loudest of the last millisecond that played before the close cut the rest: a tone
    // that was faded ends near 0, one cut while it sounded near its peak.
    float EndLevel(int rate) const {
        const long played = std::min(PlayedFrames(rate), static_cast<long>(levels.size()));
        float level = 0.0f;
        for (long i = std::max(0L, played - rate / 1000); i < played; ++i)
            level = std::max(level, levels[static_cast<size_t>(i)]);
        return level;
    }

    // Frames the device played before its close cut the rest off.
    long PlayedFrames(int rate) const {
        const double seconds = std::chrono::duration<double>(closed - start).count();
        return std::min(written, static_cast<long>(seconds * rate));
    }
    Clock::time_point At(long frame, int rate) const {
        return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frame) / rate));
    }
    // When the last audible frame that played ended; the session's start when none did.
    Clock::time_point ToneEnd(int rate) const {
        return lastAudible < 0 ? start : At(std::min(lastAudible + 1, PlayedFrames(rate)), rate);
    }
};

struct DeviceLog {
    std::mutex mutex;
    std::vector<OutputSession> sessions;
};

// How the input behaves: it records silence, or (loopback) what the output plays at the
// moment, on every channel; the first `lateStarts` starts of an input (every one when below
// 0) come `lateStartMs` late.
struct InputBehaviour {
    std::atomic<bool> loopback{false};
    std::atomic<float> secondChannelGain{1.0f};  // the second input hears the output this much
    std::atomic<int> lateStartMs{0};
    std::atomic<int> lateStarts{0};
    // The input says it holds this much more than it does, unread: a device that misreports
    // its delay, which puts a capture that the layer places by it off its tone.
    std::atomic<int> delayMisreportMs{0};
    // As the next tones begin to sound (every one when below 0), the input reports an overrun
    // (-EPIPE) at its next read, as a device that lost frames under a capture does.
    std::atomic<int> overrunsUnderTone{0};
};

// A device that takes playback no faster than it plays it (a buffer of `bufferFrames` ahead)
// and records in real time. Float samples only, as the test asks for them.
class RealTimeDevice : public PcmDevice {
public:
    RealTimeDevice(DeviceLog& log, InputBehaviour& input) : log_(log), input_(input) {}
    ~RealTimeDevice() override { Close(); }

    // Grants the period and buffer asked for, as a device that has them does.
    int Open(int, bool capture, const PcmFormatSpec& format, int&, int& bufferFrames) override {
        capture_ = capture;
        format_ = format;
        bufferFrames_ = bufferFrames;
        open_ = true;
        playing_ = false;
        return format.formatCode == 5 ? 0 : -22;
    }
    int Start() override {
        if (capture_) {
            const int late = input_.lateStarts.load();
            if (late != 0) {
                if (late > 0)
                    input_.lateStarts.store(late - 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(input_.lateStartMs.load()));
            }
            start_ = Clock::now();
            moved_ = 0;
        } else if (!playing_) {
            BeginPlayback();
        }
        return 0;
    }
    int Transfer(void* data, int frames, int) override {
        if (capture_ && overrunPending_) {
            overrunPending_ = false;
            return -32;  // EPIPE, told once; the recovery goes on with the next frames
        }
        if (!capture_ && !playing_)
            BeginPlayback();
        // Frame k plays (or is recorded) k / rate after the start.
        const long ahead = capture_ ? 0 : bufferFrames_;
        std::this_thread::sleep_until(start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                                   double(moved_ + frames - ahead) / format_.rate)));
        if (capture_) {
            std::memset(data, 0, sizeof(float) * static_cast<size_t>(frames * format_.channels));
            if (input_.loopback.load())
                RecordWhatPlays(static_cast<float*>(data), frames);
            if (const int overruns = input_.overrunsUnderTone.load();
                ToneBegins(static_cast<const float*>(data), frames) && overruns != 0) {
                if (overruns > 0)
                    input_.overrunsUnderTone.store(overruns - 1);
                overrunPending_ = true;
            }
        } else {
            const auto* x = static_cast<const float*>(data);
            std::lock_guard<std::mutex> lock(log_.mutex);
            OutputSession& s = log_.sessions.back();
            for (int i = 0; i < frames; ++i) {
                s.levels.push_back(std::fabs(x[i * format_.channels]));
                s.signal.push_back(x[i * format_.channels]);
            }
            for (int i = 0; i < frames; ++i)
                if (std::fabs(x[i * format_.channels]) > kAudible) {
                    if (s.firstAudible < 0)
                        s.firstAudible = moved_ + i;
                    s.lastAudible = moved_ + i;
                }
            s.written = moved_ + frames;
        }
        moved_ += frames;
        return frames;
    }
    int Recover(int) override { return 0; }
    // What was written and has not played by now.
    int Delay(long& frames) override {
        frames = 0;
        if (capture_) {
            frames = static_cast<long>(input_.delayMisreportMs.load()) * format_.rate / 1000;
            return 0;
        }
        if (!playing_)
            return 0;
        const double played = std::chrono::duration<double>(Clock::now() - start_).count() * format_.rate;
        frames = std::max(0L, moved_ - static_cast<long>(played));
        return 0;
    }
    int Drop() override {
        EndPlayback();
        return 0;
    }
    int Close() override {
        if (open_)
            EndPlayback();
        open_ = false;
        return 0;
    }

private:
    // Whether a tone begins in these frames: audible after at least 50 ms of silence.
    bool ToneBegins(const float* data, int frames) {
        bool begins = false;
        for (int i = 0; i < frames; ++i) {
            if (std::fabs(data[i * format_.channels]) <= kAudible) {
                ++silentFrames_;
                continue;
            }
            begins = begins || silentFrames_ >= format_.rate / 20;
            silentFrames_ = 0;
        }
        return begins;
    }

    // Frame k of the capture sounds k / rate after its start: what the open output played then.
    void RecordWhatPlays(float* data, int frames) {
        std::lock_guard<std::mutex> lock(log_.mutex);
        if (log_.sessions.empty() || !log_.sessions.back().open)
            return;
        const OutputSession& s = log_.sessions.back();
        const double offset = std::chrono::duration<double>(start_ - s.start).count() * format_.rate;
        for (int i = 0; i < frames; ++i) {
            const long k = static_cast<long>(std::floor(offset + double(moved_ + i)));
            if (k < 0 || k >= static_cast<long>(s.signal.size()))
                continue;
            const float gain = input_.secondChannelGain.load();
            for (int c = 0; c < format_.channels; ++c)
                data[i * format_.channels + c] = s.signal[static_cast<size_t>(k)] * (c == 1 ? gain : 1.0f);
        }
    }

    void BeginPlayback() {
        start_ = Clock::now();
        moved_ = 0;
        playing_ = true;
        std::lock_guard<std::mutex> lock(log_.mutex);
        log_.sessions.push_back({start_, start_});
    }
    void EndPlayback() {
        if (capture_ || !playing_)
            return;
        playing_ = false;
        std::lock_guard<std::mutex> lock(log_.mutex);
        log_.sessions.back().closed = Clock::now();
        log_.sessions.back().open = false;
    }

    DeviceLog& log_;
    InputBehaviour& input_;
    bool capture_ = false;
    bool open_ = false;
    bool playing_ = false;
    PcmFormatSpec format_;
    int bufferFrames_ = 0;
    Clock::time_point start_;
    long moved_ = 0;
    long silentFrames_ = 0;
    bool overrunPending_ = false;
};

class RealTimeBackend : public PcmBackend {
public:
    int DeviceCount(bool) override { return 1; }
    std::string DeviceName(int, bool) override { return "real time"; }
    int Query(int, bool, const PcmFormatSpec& format) override {
        ++queries;  // a sound server's plugin opens a stream for each
        return format.formatCode == 5 ? 0 : -22;
    }
    std::unique_ptr<PcmDevice> CreateDevice() override { return std::make_unique<RealTimeDevice>(log, input); }
    std::string ErrorText(int) override { return "refused"; }
    DeviceLog log;
    InputBehaviour input;
    std::atomic<int> queries{0};
};


// One tone as the listener heard it: audible frames of a session, first to last, with no
// silence of `kToneBreakMs` or more between, among the frames the session played.
inline constexpr int kToneBreakMs = 10;
struct HeardTone {
    const OutputSession* session = nullptr;
    long first = 0;
    long last = 0;

    Clock::time_point Start(int rate) const { return session->At(first, rate); }
    Clock::time_point End(int rate) const { return session->At(last + 1, rate); }
    float Peak() const {
        float peak = 0.0f;
        for (long i = first; i <= last; ++i)
            peak = std::max(peak, session->levels[static_cast<size_t>(i)]);
        return peak;
    }
    // The loudest of its last millisecond: a tone that was faded ends near 0, one cut while it
    // sounded (a close that discarded the rest, a stop with no fade) near its peak.
    float EndLevel(int rate) const {
        float level = 0.0f;
        for (long i = std::max(first, last + 1 - rate / 1000); i <= last; ++i)
            level = std::max(level, session->levels[static_cast<size_t>(i)]);
        return level;
    }
};

inline std::vector<HeardTone> TonesHeard(const std::vector<OutputSession>& sessions, int rate) {
    std::vector<HeardTone> tones;
    const long breakFrames = static_cast<long>(rate) * kToneBreakMs / 1000;
    for (const OutputSession& s : sessions) {
        const long played = std::min(s.PlayedFrames(rate), static_cast<long>(s.levels.size()));
        HeardTone tone;
        bool inTone = false;
        for (long i = 0; i < played; ++i) {
            if (s.levels[static_cast<size_t>(i)] <= kAudible)
                continue;
            if (inTone && i - tone.last > breakFrames) {
                tones.push_back(tone);
                inTone = false;
            }
            if (!inTone)
                tone = {&s, i, i};
            inTone = true;
            tone.last = i;
        }
        if (inTone)
            tones.push_back(tone);
    }
    return tones;
}

// The silence between consecutive tones heard: from the end of one to the start of the next.
inline std::vector<std::chrono::steady_clock::duration> SilencesBetweenTones(const std::vector<HeardTone>& tones,
                                                                           int rate) {
    std::vector<std::chrono::steady_clock::duration> silences;
    for (std::size_t i = 1; i < tones.size(); ++i)
        silences.push_back(tones[i].Start(rate) - tones[i - 1].End(rate));
    return silences;
}

}  // namespace realtimepcm
