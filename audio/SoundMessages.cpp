// audio/SoundMessages.cpp — lock-free message queue and its forwarder thread.
#include "audio/SoundMessages.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>
#include <semaphore.h>
#include <thread>
#include <vector>

// Rounds the requested size up to a power of two, at least 2, so that `pos & mask_` can stand for
// a modulo: 5000 becomes 8192, while 0 or 1 gives 2.
SoundMessageQueue::SoundMessageQueue(unsigned capacityPowerOfTwo)
{
    unsigned capacity = 2;
    while (capacity < capacityPowerOfTwo)
        capacity *= 2;
    cells_ = new Cell[capacity];
    mask_ = capacity - 1;
    // A cell whose sequence equals a position is free for that position, so the first lap starts
    // with every cell free.
    for (unsigned i = 0; i < capacity; ++i)
        cells_[i].sequence.store(i, std::memory_order_relaxed);
}

SoundMessageQueue::~SoundMessageQueue() { delete[] cells_; }

// Bounded queue with a sequence number per cell: a producer claims a slot by advancing
// the head only when the slot's sequence says it is free, writes the item, then publishes
// it by the release store of the sequence that the consumer acquires.
bool SoundMessageQueue::Push(Item item) noexcept
{
    std::uint64_t pos = head_.load(std::memory_order_relaxed);
    for (;;) {
        Cell& cell = cells_[pos & mask_];
        std::uint64_t seq = cell.sequence.load(std::memory_order_acquire);
        // Zero means the cell is free for this position. Negative means it still holds an item
        // from one lap earlier, so the queue is full. Positive means another producer has already
        // taken this position. The signed difference tells the three apart.
        auto diff = static_cast<std::int64_t>(seq) - static_cast<std::int64_t>(pos);
        if (diff == 0) {
            // A failed exchange reloads `pos` with the current head, so the loop retries there.
            // Relaxed order is enough because the cell's sequence, not the head, publishes the
            // item.
            if (head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                break;
        } else if (diff < 0) {
            lost_.fetch_add(1, std::memory_order_relaxed);
            return false;
        } else {
            pos = head_.load(std::memory_order_relaxed);
        }
    }
    Cell& cell = cells_[pos & mask_];
    cell.item = item;
    cell.sequence.store(pos + 1, std::memory_order_release);
    return true;
}

// With a single consumer the tail needs no compare-exchange. False also comes back when the next
// cell is claimed but not yet published; later items wait behind it, which keeps the order.
bool SoundMessageQueue::Pop(Item& item) noexcept
{
    std::uint64_t pos = tail_.load(std::memory_order_relaxed);
    Cell& cell = cells_[pos & mask_];
    std::uint64_t seq = cell.sequence.load(std::memory_order_acquire);
    if (static_cast<std::int64_t>(seq) - static_cast<std::int64_t>(pos + 1) < 0)
        return false;
    item = cell.item;
    // Marks the cell free for the producer one lap later. With capacity 8 and position 3, Push
    // left 4 here and Pop stores 3 + 7 + 1 = 11, the next position that maps to this cell.
    cell.sequence.store(pos + mask_ + 1, std::memory_order_release);
    tail_.store(pos + 1, std::memory_order_relaxed);
    return true;
}

namespace {

struct Forwarder {
    SoundMessageQueue queue;
    sem_t wake;
    std::atomic<std::uint64_t> posted{0};
    std::atomic<std::uint64_t> forwarded{0};
    std::mutex registryMutex; // never taken by an audio thread
    std::vector<wxWindow*> windows;
    SoundWindowHook registerHook = nullptr;
    std::mutex controlMutex;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<SoundMessageDelivery> delivery{nullptr};
    std::atomic<std::uint32_t> newestGeneration{0};
    std::atomic<std::uint32_t> sideGeneration[2] = {0, 0}; // output, input

    // Both sides start at 0 and the first generation begun is 1, so a stamp of 0 is current until
    // both sides have taken a generation.
    bool IsCurrent(std::uint32_t stream) const noexcept
    {
        return stream == sideGeneration[0].load(std::memory_order_acquire) ||
               stream == sideGeneration[1].load(std::memory_order_acquire);
    }

    Forwarder() { sem_init(&wake, 0, 0); }
    ~Forwarder()
    {
        // The thread waits on the semaphore, so it must be joined before the semaphore is
        // destroyed.
        Stop();
        sem_destroy(&wake);
    }

    void DrainOnce()
    {
        SoundMessageQueue::Item item;
        while (queue.Pop(item)) {
            SoundMessageDelivery deliver = delivery.load(std::memory_order_acquire);
            {
                // Held across the delivery, so that unregistering waits for one in progress. The
                // mutex is not recursive: a delivery function that calls a registry function would
                // deadlock.
                std::lock_guard<std::mutex> lock(registryMutex);
                bool registered =
                    std::find(windows.begin(), windows.end(), item.window) != windows.end();
                bool current = IsCurrent(item.stream);
                if (registered && current && deliver && item.window)
                    deliver(item.window, item.message, item.stream);
            }
            // Dropped messages count too, otherwise SoundWaitMessagesForwarded would wait for them
            // until its timeout.
            forwarded.fetch_add(1, std::memory_order_release);
        }
    }

    void Run()
    {
        while (running.load(std::memory_order_acquire)) {
            timespec until{};
            clock_gettime(CLOCK_REALTIME, &until);
            until.tv_nsec += 100'000'000;
            // sem_timedwait rejects a nanosecond field of a full second or more, so it is carried:
            // 950,000,000 + 100,000,000 becomes one second more and 50,000,000.
            if (until.tv_nsec >= 1'000'000'000) {
                until.tv_sec += 1;
                until.tv_nsec -= 1'000'000'000;
            }
            while (sem_timedwait(&wake, &until) != 0 && errno == EINTR) {
            }
            DrainOnce();
        }
        // Takes what was queued after the last pass and before the stop was seen.
        DrainOnce();
    }

    // On a running forwarder this only swaps the delivery function; the thread and the queued
    // messages stay.
    void Start(SoundMessageDelivery d)
    {
        std::lock_guard<std::mutex> lock(controlMutex);
        delivery.store(d, std::memory_order_release);
        if (!running.load()) {
            // Set before the thread exists, since Run would otherwise find it false and leave at
            // once.
            running.store(true, std::memory_order_release);
            thread = std::thread([this] { Run(); });
        }
    }

    // Must not be called from the delivery function, because the join would wait for its own
    // thread.
    void Stop()
    {
        std::lock_guard<std::mutex> lock(controlMutex);
        if (!running.load())
            return;
        running.store(false, std::memory_order_release);
        // Posted after the flag is cleared, so the thread need not sit out its 100 ms wait.
        sem_post(&wake);
        if (thread.joinable())
            thread.join();
    }
};

Forwarder& TheForwarder()
{
    static Forwarder forwarder;
    return forwarder;
}

std::uint32_t NextGeneration()
{
    return TheForwarder().newestGeneration.fetch_add(1, std::memory_order_acq_rel) + 1;
}

std::atomic<std::uint32_t>& Side(SoundSide side)
{
    return TheForwarder().sideGeneration[side == SoundSide::Input ? 1 : 0];
}

SoundSide Other(SoundSide side) { return side == SoundSide::Input ? SoundSide::Output : SoundSide::Input; }

} // namespace

std::uint32_t SoundBeginStreamGeneration()
{
    const std::uint32_t generation = NextGeneration();
    Side(SoundSide::Output).store(generation, std::memory_order_release);
    Side(SoundSide::Input).store(generation, std::memory_order_release);
    return generation;
}

// If both sides hold 5 and the input reopens, the input gets 6 and the output keeps 5, so messages
// stamped 5 or 6 are both current.
std::uint32_t SoundBeginSideGeneration(SoundSide side)
{
    const std::uint32_t generation = NextGeneration();
    Side(side).store(generation, std::memory_order_release);
    return generation;
}

std::uint32_t SoundJoinOtherSideGeneration(SoundSide side)
{
    const std::uint32_t generation = Side(Other(side)).load(std::memory_order_acquire);
    Side(side).store(generation, std::memory_order_release);
    return generation;
}

std::uint32_t SoundSideGeneration(SoundSide side) noexcept { return Side(side).load(std::memory_order_acquire); }

std::uint32_t SoundCurrentStreamGeneration() noexcept
{
    return TheForwarder().newestGeneration.load(std::memory_order_acquire);
}

bool SoundIsCurrentStream(std::uint32_t generation) noexcept { return TheForwarder().IsCurrent(generation); }

void SoundPostMessage(wxWindow* window, int message, std::uint32_t stream) noexcept
{
    Forwarder& f = TheForwarder();
    // A message refused by a full queue is neither counted as posted nor waited for.
    if (f.queue.Push({window, message, stream})) {
        f.posted.fetch_add(1, std::memory_order_release);
        sem_post(&f.wake);
    }
}

void SoundStartMessageForwarder(SoundMessageDelivery delivery) { TheForwarder().Start(delivery); }

void SoundStopMessageForwarder() { TheForwarder().Stop(); }

void SoundRegisterWindow(wxWindow* window)
{
    if (!window)
        return;
    Forwarder& f = TheForwarder();
    SoundWindowHook hook = nullptr;
    {
        std::lock_guard<std::mutex> lock(f.registryMutex);
        if (std::find(f.windows.begin(), f.windows.end(), window) != f.windows.end())
            return;
        f.windows.push_back(window);
        hook = f.registerHook;
    }
    // Called outside the lock, so the hook may use the registry itself. A window already
    // registered returned earlier, so it is not hooked twice.
    if (hook)
        hook(window);
}

void SoundUnregisterWindow(wxWindow* window)
{
    Forwarder& f = TheForwarder();
    std::lock_guard<std::mutex> lock(f.registryMutex);
    f.windows.erase(std::remove(f.windows.begin(), f.windows.end(), window), f.windows.end());
}

bool SoundIsWindowRegistered(wxWindow* window)
{
    Forwarder& f = TheForwarder();
    std::lock_guard<std::mutex> lock(f.registryMutex);
    return std::find(f.windows.begin(), f.windows.end(), window) != f.windows.end();
}

void SoundSetRegisterHook(SoundWindowHook hook)
{
    Forwarder& f = TheForwarder();
    std::lock_guard<std::mutex> lock(f.registryMutex);
    f.registerHook = hook;
}

bool SoundWaitMessagesForwarded(int timeoutMs)
{
    Forwarder& f = TheForwarder();
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Messages posted after this snapshot do not prolong the wait.
    std::uint64_t target = f.posted.load(std::memory_order_acquire);
    while (f.forwarded.load(std::memory_order_acquire) < target) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        // Without a running forwarder the caller drains the queue, and deliveries then run on its
        // thread.
        if (!f.running.load())
            f.DrainOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
