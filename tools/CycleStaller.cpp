// tools/CycleStaller.cpp — makes a sound server drop cycles on purpose, for the tests of what
// the programs do on an overrun.
//
//   CycleStaller --server NAME
//
// Prints "ready" once its client runs. Each line "stall MS" on standard input holds the
// client's next process cycle for MS milliseconds, which makes the server late and so report
// an xrun to every client; "stalled" follows once that cycle has ended. Ends when its
// standard input closes.
#include "ServerToolClient.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

struct Staller : JackClient::Handler {
    std::atomic<int> stallMs{0};
    std::atomic<bool> stalled{false};
    void Process(int) override {
        const int ms = stallMs.exchange(0);
        if (ms > 0) {
            // Holding the real-time thread is the point here: it is what a late client does.
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            stalled.store(true);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Staller staller;
    JackClient client;
    if (const int failed = StartServerToolClient(argc, argv, "CycleStaller", "cyclestaller", staller, client))
        return failed;

    for (std::string line; std::getline(std::cin, line);) {
        int ms = 0;
        if (std::sscanf(line.c_str(), "stall %d", &ms) != 1 || ms <= 0 || ms > 10000) {
            std::printf("refused\n");
            std::fflush(stdout);
            continue;
        }
        staller.stalled.store(false);
        staller.stallMs.store(ms);
        while (!staller.stalled.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::printf("stalled\n");
        std::fflush(stdout);
    }
    client.Close();
    return 0;
}
