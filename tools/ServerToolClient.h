// tools/ServerToolClient.h — the start the test tools on a sound server share: the server
// from "--server NAME", a client of their own on it, and "ready" once it runs.
#pragma once

#include "platform/JackClient.h"

#include <cstdio>
#include <cstring>
#include <string>

// Opens and activates `client` as `clientName` with `handler` on the server that "--server
// NAME" names, then prints "ready". On a missing name or a failed start it says why on
// standard error and returns the exit code for main (2 or 1); 0 once the client runs.
inline int StartServerToolClient(int argc, char** argv, const char* tool, const char* clientName,
                                 JackClient::Handler& handler, JackClient& client) {
    std::string server;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--server") == 0)
            server = argv[++i];
    if (server.empty()) {
        std::fprintf(stderr, "usage: %s --server NAME\n", tool);
        return 2;
    }
    std::string error;
    if (!client.Open(server, clientName, &handler, error) || !client.Activate(error)) {
        std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return 0;
}
