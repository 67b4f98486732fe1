// tests/audio/MessageLog.cpp — records the engine messages the forwarder delivers.
#include "MessageLog.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace messagelog {
namespace {

std::mutex mutex;
std::condition_variable changed;
std::vector<std::pair<wxWindow*, int>> received;
// Sixteen bytes of storage whose addresses serve as distinct window pointers.
char windows[16];

// Called by the forwarder for each message; the lock is released before waiters are woken, so they
// can take it at once.
void Deliver(wxWindow* window, int message, std::uint32_t)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        received.emplace_back(window, message);
    }
    changed.notify_all();
}

} // namespace

wxWindow* FakeWindow(int n) { return reinterpret_cast<wxWindow*>(&windows[n]); }

void Start()
{
    SoundStartMessageForwarder(Deliver);
    Clear();
}

void Clear()
{
    // Messages posted before the call must arrive first, or they would land in the record just
    // cleared.
    SoundWaitMessagesForwarded(2000);
    std::lock_guard<std::mutex> lock(mutex);
    received.clear();
}

std::vector<int> Messages(wxWindow* window)
{
    SoundWaitMessagesForwarded(2000);
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<int> out;
    for (auto& [w, m] : received)
        if (w == window) out.push_back(m);
    return out;
}

// Counts what has arrived so far without waiting for the forwarder, unlike Messages.
int Count(wxWindow* window, int message)
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(std::count(received.begin(), received.end(), std::make_pair(window, message)));
}

bool WaitFor(wxWindow* window, int message, int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    // The count covers everything since the last Clear, so messages that arrived before this call
    // satisfy it too.
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return std::count(received.begin(), received.end(), std::make_pair(window, message)) >= count;
    });
}

} // namespace messagelog
