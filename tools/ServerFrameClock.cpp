// tools/ServerFrameClock.cpp — tells a sound server's frame time on request.
//
//   ServerFrameClock --server NAME
//
// Prints "ready" once its client is open, then answers every byte on its standard input with
// one line: the server's current frame time (its cycles' frames, interpolated to the moment
// asked). Ends when its standard input closes. A benchmark divides wall time by it to learn
// how long the server's cycles really took, whether or not its own stream lost some of them.
// A process of its own, as the xrun counter is: a second client inside the measuring process
// disturbs the client library.
#include "platform/JackClient.h"

#include <jack/jack.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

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
    std::printf("ready\n");
    std::fflush(stdout);
    // The frame time comes from the server's shared timer: the client needs no ports and no
    // cycles of its own to read it.
    char byte;
    while (read(0, &byte, 1) == 1) {
        std::printf("%u\n", static_cast<unsigned>(jack_frame_time(client)));
        std::fflush(stdout);
    }
    jack_client_close(client);
    return 0;
}
