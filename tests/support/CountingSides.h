// tests/support/CountingSides.h — sound callbacks for the tests of the stream itself: each side
// counts the buffers it is handed, the output plays silence; and a bounded wait for a count.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace jacktest {

inline std::atomic<int> outputCalls{0};
inline std::atomic<int> inputCalls{0};

inline int CountOutput(void* buffer, int bytes, int, int)
{
    std::memset(buffer, 0, static_cast<std::size_t>(bytes));
    outputCalls.fetch_add(1);
    return 1;
}

inline int CountInput(void*, int, int, int)
{
    inputCalls.fetch_add(1);
    return 1;
}

// Whether `done` holds within `ms`, looked at every 10 ms.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 5000)
{
    for (int i = 0; i < ms / 10 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

}  // namespace jacktest
