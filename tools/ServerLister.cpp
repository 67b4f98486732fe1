// tools/ServerLister.cpp — prints the sound servers the programs list (JackClient's list of
// servers that run), one a line: the tests run it as programs of their own, and copy it where
// the programs are installed. It looks a second time once every probe of the first look has
// had its time, and prints that list; with --first-look, it prints the first look's own.
#include "platform/JackClient.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    const bool firstLook = argc > 1 && std::string(argv[1]) == "--first-look";
    std::vector<std::string> servers = JackClient::ReachableServers();
    if (!firstLook) {
        std::this_thread::sleep_for(std::chrono::milliseconds(JackClient::kAnswerWaitMs));
        servers = JackClient::ReachableServers();
    }
    for (const std::string& server : servers) std::printf("%s\n", server.c_str());
    std::fflush(stdout);
    // Not through exit: a probe's call given up may still be inside the client library.
    _exit(0);
}
