// platform/JackServerProbeMain.cpp — kelvo-jack-probe NAME: asks the JACK library whether the
// server NAME takes a client, in a process of its own. A server that does not answer keeps a
// call inside the library until it does, and the library lets one open or close at a time
// into a process: asked here, such a call holds up no open of the program that asked, which
// ends this process when its wait is over. Its client's name holds its process id: the library
// keys a client's notification socket by its name and user, and the probes of several
// programs asking at one moment must not meet there. A probe whose program ended (it would
// have ended the probe when its wait was over) ends too, even while its call is stuck on a
// server that does not answer: nothing lingers of a program that is gone. Exit codes:
// JackServerProbeAnswer.
#include "platform/JackClient.h"

#include <jack/jack.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) return static_cast<int>(JackServerProbeAnswer::Failed);
    // The program that asked is this process's parent until it ends.
    const pid_t asker = getppid();
    std::thread([asker] {
        while (getppid() == asker) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        _exit(static_cast<int>(JackServerProbeAnswer::Failed));
    }).detach();
    int status = 0;
    const std::string name = "kelvo-probe-" + std::to_string(getpid());
    auto* client = static_cast<jack_client_t*>(JackClient::OpenInTurn(argv[1], name, &status, true));
    JackServerProbeAnswer answer = JackServerProbeAnswer::Runs;
    if (client)
        jack_client_close(client);
    else if (status & JackClient::kNoAnswer)
        answer = JackServerProbeAnswer::NoAnswer;
    else if (status & JackServerFailed)
        answer = JackServerProbeAnswer::NotThere;
    else
        answer = JackServerProbeAnswer::Failed;
    // Not through exit: a call given up on the server may still be inside the library.
    _exit(static_cast<int>(answer));
}
