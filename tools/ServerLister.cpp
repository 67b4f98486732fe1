// tools/ServerLister.cpp — prints the sound servers the programs list (JackClient's list of
// servers that run), one a line: the tests copy it where the programs are installed and ask
// what a program there finds.
#include "platform/JackClient.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main()
{
    for (const std::string& server : JackClient::ReachableServers()) std::printf("%s\n", server.c_str());
    std::fflush(stdout);
    // Not through exit: a probe's call given up may still be inside the client library.
    _exit(0);
}
