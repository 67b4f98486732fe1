// audio/SoundMessages.h — the engine's posted messages: a lock-free queue filled by the
// audio threads and drained by a forwarder thread that hands each message, in order, to
// the window it was posted to (dropped when that window has unregistered itself, or when
// the stream that posted it has ended and another begun since).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class wxWindow; // never dereferenced here: only the forwarder's delivery function knows it

inline constexpr int WM_SOUND_BLOCK_READY = 0x713;
inline constexpr int WM_SOUND_FINISHED = 0x714;
inline constexpr int WM_SOUND_PEAKS = 0x715;
inline constexpr int WM_SOUND_OVERRUN = 0x716;
// The sound server went away under an open stream (every program's engine; no other number
// of any program's engine is this one).
inline constexpr int WM_SOUND_SERVER_LOST = 0x717;

// Bounded queue of (window, message, stream) triples. Push never blocks, locks or
// allocates, so an audio thread may call it; several producers may push (each producer's
// order is kept); one consumer pops.
class SoundMessageQueue {
public:
    struct Item {
        wxWindow* window;
        int message;
        std::uint32_t stream = 0; // the stream generation it was posted in
    };
    explicit SoundMessageQueue(unsigned capacityPowerOfTwo = 8192);
    ~SoundMessageQueue();
    SoundMessageQueue(const SoundMessageQueue&) = delete;
    SoundMessageQueue& operator=(const SoundMessageQueue&) = delete;

    bool Push(Item item) noexcept; // false (and counted as lost) when the queue is full
    bool Pop(Item& item) noexcept;
    std::uint64_t Lost() const { return lost_.load(std::memory_order_relaxed); }

private:
    struct Cell {
        std::atomic<std::uint64_t> sequence;
        Item item;
    };
    Cell* cells_;
    std::uint64_t mask_;
    alignas(64) std::atomic<std::uint64_t> head_{0}; // producers
    alignas(64) std::atomic<std::uint64_t> tail_{0}; // consumer
    std::atomic<std::uint64_t> lost_{0};
};

// Stream generations. Each stream takes a generation when it opens and stamps its posts with
// it; a message of a generation no longer current belongs to a stream that has ended: no
// window may act on it in a later run (an overrun of the last run would end the next at once).
// Each side (output, input) holds the generation of its latest stream, and a message is
// current while either side holds its generation: an input reopened beside a running output
// (one capture after another under the same excitation) leaves the output's messages current.
// A stream that opens while the other side has none begins a new run, and both sides take its
// generation. The forwarder drops messages that are not current, and whoever takes a message
// later asks SoundIsCurrentStream (the wx events are checked so before any handler sees them:
// SoundMessagesWx). Beginning is for the thread that opens streams; reading is lock-free and
// real-time safe.
enum class SoundSide { Output = 0, Input = 1 };
std::uint32_t SoundBeginStreamGeneration();
// A stream that opens on `side` beside the other side's open stream: a new generation for that
// side alone.
std::uint32_t SoundBeginSideGeneration(SoundSide side);
// A stream that opens on `side` as part of the other side's run: it takes the other side's
// generation.
std::uint32_t SoundJoinOtherSideGeneration(SoundSide side);
// The generation of the latest stream opened on `side`.
std::uint32_t SoundSideGeneration(SoundSide side) noexcept;
// The newest generation begun.
std::uint32_t SoundCurrentStreamGeneration() noexcept;
bool SoundIsCurrentStream(std::uint32_t generation) noexcept;

// Posts to the process-wide queue, stamped with the generation of the stream that posts
// (`stream`), and wakes the forwarder. Real-time safe.
void SoundPostMessage(wxWindow* window, int message, std::uint32_t stream) noexcept;

// The forwarder calls `delivery` on its own thread for every message whose window is
// registered and whose stream is still a current one. Starting replaces a running
// forwarder; stopping drains what is queued.
using SoundMessageDelivery = void (*)(wxWindow* window, int message, std::uint32_t stream);
void SoundStartMessageForwarder(SoundMessageDelivery delivery);
void SoundStopMessageForwarder();

// Windows that receive messages. The engine registers every window it is given; a window
// unregisters itself when it is destroyed, and messages still queued for it are dropped.
// Once SoundUnregisterWindow returns, no delivery to that window is in progress or follows.
void SoundRegisterWindow(wxWindow* window);
void SoundUnregisterWindow(wxWindow* window);
bool SoundIsWindowRegistered(wxWindow* window);
// Called on the registering thread for each newly registered window (the GUI part uses it
// to unregister the window automatically when it is destroyed).
using SoundWindowHook = void (*)(wxWindow* window);
void SoundSetRegisterHook(SoundWindowHook hook);

// Waits (bounded) until every message posted so far has been delivered or dropped.
bool SoundWaitMessagesForwarded(int timeoutMs);
