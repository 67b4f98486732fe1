// tools/ServerLister.cpp — prints the sound servers the programs list (JackClient's list of
// servers that run), one a line: the tests run it as programs of their own, and copy it where
// the programs are installed. A list waits only for the default server's probe; it looks a
// second time once every probe of the first look has had its time, and prints that list.
#include "platform/JackClient.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

int main()
{
    JackClient::ReachableServers();
    std::this_thread::sleep_for(std::chrono::milliseconds(JackClient::kAnswerWaitMs));
    for (const std::string& server : JackClient::ReachableServers()) std::printf("%s\n", server.c_str());
    std::fflush(stdout);
    // Not through exit: a probe's call given up may still be inside the client library.
    _exit(0);
}
