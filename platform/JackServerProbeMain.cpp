// platform/JackServerProbeMain.cpp — kelvo-jack-probe NAME: asks the JACK library whether the
// server NAME takes a client, in a process of its own. A server that does not answer keeps a
// call inside the library until it does, and the library lets one open or close at a time
// into a process: asked here, such a call holds up no open of the program that asked, which
// ends this process when its wait is over. It opens in the user's turn of opens of its client
// name, as every open does (the library fails opens of one name by two processes made at one
// moment), but lets go of the turn after a moment: a stopped server would hold it for every
// probe of the user. Exit codes: JackServerProbeAnswer.
#include "platform/JackClient.h"

#include <jack/jack.h>

#include <string>
#include <unistd.h>

// Longer than an open of a server that answers takes, also on a busy machine.
constexpr int kTurnHoldMs = 300;

int main(int argc, char** argv)
{
    if (argc != 2) return static_cast<int>(JackServerProbeAnswer::Failed);
    int status = 0;
    auto* client = static_cast<jack_client_t*>(JackClient::OpenInTurn(argv[1], "probe", &status, kTurnHoldMs));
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
