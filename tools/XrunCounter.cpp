// tools/XrunCounter.cpp — reports a sound server's xruns on standard output, one line each.
//
//   XrunCounter --server NAME
//
// Prints "ready" once its client runs, then "x" for every xrun; ends when its standard
// input closes (the test that started it has finished or died). Tests run it as a process
// of its own because a second client inside the measuring process disturbs the client
// library (crashes and stalls were seen with two clients in one process).
#include "ServerToolClient.h"

#include <atomic>
#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

struct Counter : JackClient::Handler {
    std::atomic<int> xruns{0};
    void Process(int) override {}
    void Xrun() override { xruns.fetch_add(1); }
};

}  // namespace

int main(int argc, char** argv) {
    Counter counter;
    JackClient client;
    if (const int failed = StartServerToolClient(argc, argv, "XrunCounter", "xrunwatch", counter, client))
        return failed;

    int reported = 0;
    for (;;) {
        pollfd input{0, POLLIN, 0};
        const int ready = poll(&input, 1, 20);
        if (ready > 0) {
            char byte;
            if (read(0, &byte, 1) <= 0)
                break; // standard input closed
        }
        for (const int now = counter.xruns.load(); reported < now; ++reported)
            std::printf("x\n");
        std::fflush(stdout);
    }
    client.Close();
    return 0;
}
