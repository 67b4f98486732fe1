// tools/ServerFrameClock.cpp — tells a sound server's frame time and its cycles' length on
// request.
//
//   ServerFrameClock --server NAME
//
// Prints "ready" once its client is open and runs, then answers every byte on its standard
// input with one line: to "?" the server's current frame time (its cycles' frames,
// interpolated to the moment asked); to "c" the median time in nanoseconds between the starts
// of two of the server's cycles since the last "c" (or the start), 0 when fewer than two came.
// Ends when its standard input closes. A benchmark divides wall time by the frame time to
// learn how long the server's cycles took on average, whether or not its own stream lost some
// of them; the median is the cycle that undisturbed cycles really took, which a few late ones
// do not lengthen. A process of its own, as the xrun counter is: a second client inside the
// measuring process disturbs the client library.
#include "platform/JackClient.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The start of every cycle, on the monotonic clock, written by the process thread alone:
// room for some minutes of the shortest cycles.
constexpr std::size_t kStarts = 1 << 18;
std::vector<std::int64_t> cycleStarts(kStarts);
std::atomic<std::uint64_t> cyclesSeen{0};

int NoteCycleStart(jack_nframes_t, void*) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t n = cyclesSeen.load(std::memory_order_relaxed);
    cycleStarts[n % kStarts] = now.tv_sec * 1000000000LL + now.tv_nsec;
    cyclesSeen.store(n + 1, std::memory_order_release);
    return 0;
}

// The median interval between the cycles noted from `from` on (as many as the ring still
// holds), and `from` moved past them.
std::int64_t MedianCycleNs(std::uint64_t& from) {
    const std::uint64_t to = cyclesSeen.load(std::memory_order_acquire);
    if (to - from > kStarts - 1)
        from = to - (kStarts - 1);
    std::vector<std::int64_t> intervals;
    for (std::uint64_t n = from + 1; n < to; ++n)
        intervals.push_back(cycleStarts[n % kStarts] - cycleStarts[(n - 1) % kStarts]);
    from = to == 0 ? 0 : to - 1;
    if (intervals.empty())
        return 0;
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    return intervals[intervals.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string server;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--server") == 0)
            server = argv[++i];
    if (server.empty()) {
        std::fprintf(stderr, "usage: ServerFrameClock --server NAME\n");
        return 2;
    }
    int status = 0;
    auto* client = static_cast<jack_client_t*>(JackClient::OpenInTurn(server, "frameclock", &status));
    if (client == nullptr) {
        std::fprintf(stderr, "ServerFrameClock: the server %s did not take a client (status %#x)\n", server.c_str(),
                     static_cast<unsigned>(status));
        return 1;
    }
    // The frame time comes from the server's shared timer; the cycles' starts need cycles of
    // its own, without ports.
    jack_set_process_callback(client, NoteCycleStart, nullptr);
    if (jack_activate(client) != 0) {
        std::fprintf(stderr, "ServerFrameClock: the client did not start on %s\n", server.c_str());
        jack_client_close(client);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::uint64_t medianFrom = 0;
    char byte;
    while (read(0, &byte, 1) == 1) {
        if (byte == 'c')
            std::printf("%lld\n", static_cast<long long>(MedianCycleNs(medianFrom)));
        else
            std::printf("%u\n", static_cast<unsigned>(jack_frame_time(client)));
        std::fflush(stdout);
    }
    jack_deactivate(client);
    jack_client_close(client);
    return 0;
}
