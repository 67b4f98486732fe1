// tests/support/RunWindow.h — a measuring window's event loop without a window, for the tests
// that drive a stepped run as its window does: the engine's messages queue for the window as
// its events do, one whose stream has ended by the time it is taken is dropped (as the
// programs' stale-stream filter drops it), a block goes to the run's step handler, and a lost
// device or lost samples are handled by the handlers StopRunsOnStreamTrouble binds.
#pragma once

#include "audio/SoundEngine.h"
#include "audio/SoundMessages.h"
#include "audio/SoundMessagesWx.h"
#include "support/RecordingMessages.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace runwindow {

using Clock = std::chrono::steady_clock;

struct Posted {
    wxWindow* window;
    int message;
    std::uint32_t stream;
};

inline std::mutex queueMutex;
inline std::condition_variable queued;
inline std::deque<Posted> queue;

// On the forwarder's thread, as wxQueueEvent queues an event.
inline void Deliver(wxWindow* window, int message, std::uint32_t stream) {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.push_back({window, message, stream});
    }
    queued.notify_all();
}

// A window pointer that is only compared, never dereferenced.
inline wxWindow* FakeWindow() {
    static char window;
    return reinterpret_cast<wxWindow*>(&window);
}

// What a stepped run's window binds: its Run command, its step handler for the run's block
// message, whether it measures, and what its Stop does.
struct SteppedRun {
    int blockMessage = 0;
    std::function<bool()> start;
    std::function<void()> onBlock;
    std::function<bool()> running;
    std::function<void()> stop;
};

// What the window was told, and what the run said meanwhile, each message with its time.
struct TimedMessages : RecordingMessages {
    void Show(const std::string& text, MessageKind kind) override {
        times.push_back(Clock::now());
        RecordingMessages::Show(text, kind);
    }
    std::vector<Clock::time_point> times;
};

struct Seen {
    bool started = false;
    int blocks = 0;        // blocks handed to the step handler
    int lossNotices = 0;   // notices of a lost device that reached the handler
    int overruns = 0;      // words of frames the device lost
    int staleDropped = 0;  // messages of streams that had ended when taken
    bool endedInTime = false;
    Clock::time_point ended;  // when the run was seen not running
};

class Window {
public:
    Window() {
        SoundStartMessageForwarder(Deliver);
        SoundRegisterWindow(FakeWindow());
        SoundSetStreamWindow(FakeWindow());
    }
    ~Window() { SoundUnregisterWindow(FakeWindow()); }

    // Starts the run, then takes its messages until it has ended and `quietMs` passed with no
    // message, or `limitMs` passed. `beforeBlock(k)` runs as the k-th block (from 1) is taken,
    // before the step handler; `afterBlock(k)` after it.
    Seen Drive(const SteppedRun& run, const std::function<void(int)>& beforeBlock,
               const std::function<void(int)>& afterBlock, int limitMs = 12000, int quietMs = 1500) {
        SoundWaitMessagesForwarded(2000);
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            queue.clear();
        }
        Seen seen;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        seen.started = run.start();
        Clock::time_point lastMessage = Clock::now();
        bool endSeen = false;
        while (Clock::now() < deadline) {
            if (!endSeen && !run.running()) {
                endSeen = true;
                seen.ended = Clock::now();
            }
            Posted p{};
            if (!Take(p, 50)) {
                if (endSeen && Clock::now() - lastMessage >= std::chrono::milliseconds(quietMs)) {
                    seen.endedInTime = true;
                    break;
                }
                continue;
            }
            lastMessage = Clock::now();
            if (p.window != FakeWindow())
                continue;
            if (!SoundIsCurrentStream(p.stream)) {
                ++seen.staleDropped;
                continue;
            }
            if (p.message == run.blockMessage) {
                ++seen.blocks;
                if (beforeBlock)
                    beforeBlock(seen.blocks);
                run.onBlock();
                if (afterBlock)
                    afterBlock(seen.blocks);
            } else if (p.message == WM_SOUND_SERVER_LOST) {
                ++seen.lossNotices;
                StopOnServerLost(run.stop);
            } else if (p.message == WM_SOUND_OVERRUN) {
                ++seen.overruns;
                // As StopRunsOnStreamTrouble binds it for a stepped run: the step judges its frames.
                if (!SoundStreamLost() && run.running())
                    continue;
                StopOnSamplesLost(run.running(), run.stop);
            }
        }
        return seen;
    }

private:
    static bool Take(Posted& p, int timeoutMs) {
        std::unique_lock<std::mutex> lock(queueMutex);
        if (!queued.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return !queue.empty(); }))
            return false;
        p = queue.front();
        queue.pop_front();
        return true;
    }
};

}  // namespace runwindow
