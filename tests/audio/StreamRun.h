// tests/audio/StreamRun.h — what the tests of a server that stops answering under a stream
// share: a stream of both sides run on the chosen server, its callbacks, a count of the
// cycles its output played, and how long a call took or a condition was waited for.
#pragma once

#include "audio/SoundEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <thread>

// The cycles Silence played: a stream whose count stands still is not served.
inline std::atomic<int> silenceCycles{0};

// An output callback that plays silence and counts its cycles.
inline int Silence(void* buffer, int bytes, int, int) {
    std::memset(buffer, 0, static_cast<std::size_t>(bytes));
    silenceCycles.fetch_add(1);
    return 1;
}

// An input callback that takes what comes.
inline int Take(void*, int, int, int) { return 1; }

inline bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
    for (int i = 0; i < milliseconds / 10 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// The seconds `call` took.
inline double SecondsOf(const std::function<void()>& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Output and input opened and started on the chosen server, and three cycles played.
inline void RunBothSides() {
    ASSERT_EQ(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0) << ::SoundGetErrorText();
    ASSERT_EQ(::SoundStartOutput(), 0);
    ASSERT_EQ(::SoundOpenInput(2, 5, 48000, Take, 0), 0) << ::SoundGetErrorText();
    ASSERT_EQ(::SoundStartInput(), 1);
    const int seen = silenceCycles.load();
    ASSERT_TRUE(WaitUntil([&] { return silenceCycles.load() >= seen + 3; }, 5000));
}
