// platform/JackServerProbeMain.cpp — kelvo-jack-probe NAME: asks the JACK library whether the
// server NAME takes a client, in a process of its own. A server that does not answer keeps a
// call inside the library until it does, and the library lets one open or close at a time
// into a process: asked here, such a call holds up no open of the program that asked, which
// ends this process when its wait is over. Its client's name holds its process id: the library
// keys a client's notification socket by its name and user, and the probes of several
// programs asking at one moment must not meet there. It says on its output whether it opens by
// its turn (kJackProbeHadItsTurn) and then its answer, a digit, before its close; its exit
// code says the answer again (JackServerProbeAnswer).
#include "platform/JackClient.h"
#include "platform/JackServerProbeTurns.h"
#include "platform/ProbeTurnQueue.h"

#include <jack/jack.h>

#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// How long a probe keeps the other probes waiting at most: a healthy server takes a probe's
// open and close in well under it, and one that does not answer keeps the turn no longer.
constexpr int kTurnHoldMs = 300;
// How much longer the next in line waits before it passes over a turn not left in time: the
// holder's own release may come that late on a busy machine; past it, the holder is stopped.
constexpr int kTurnGraceMs = 200;

// The user's probes take turns, first come first served, each from before its open until its
// close or kTurnHoldMs. Two things of the library go wrong when clients of one user open and
// close at one moment: a server that ended takes the library's shared store of client
// properties with it, and of the processes that then open at once, all but the one that makes
// it anew may wait seconds for it before they reach any server; and a close met by a notice of
// another client coming or going can be left waiting for good on a lock of the thread it
// stopped, its client then standing unanswering on the server. A look asks its probes all at
// once, and several programs may look at one moment: taken in turn, they meet neither, however
// many they are, since a probe waits as long as the turns before it are left in time.
ProbeTurnQueue::Turn TakeTurn(ProbeTurnQueue& turns)
{
    const ProbeTurnQueue::Turn turn = turns.Wait();
    // Let go after the hold, or at the close, or with this process, whichever comes first.
    std::thread([&turns] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kTurnHoldMs));
        turns.Leave();
    }).detach();
    return turn;
}

void Say(char what)
{
    if (write(STDOUT_FILENO, &what, 1) < 0) {
        // Asked from a terminal with its output closed: the exit code still says the answer.
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return static_cast<int>(JackServerProbeAnswer::Failed);
    // Nothing it could say reaches anyone but the program's terminal, which would also keep
    // whatever reads that terminal's pipe waiting for a probe that outlives its program.
    if (const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC); nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    // Before the open, whether it came by its turn: its program gives the open its wait from here.
    static ProbeTurnQueue turns(JackProbeTurnsPath(), kTurnHoldMs, kTurnGraceMs);
    Say(TakeTurn(turns) == ProbeTurnQueue::Turn::Taken ? kJackProbeHadItsTurn : kJackProbeWentOutOfTurn);
    int status = 0;
    const std::string name = "kelvo-probe-" + std::to_string(getpid());
    auto* client = static_cast<jack_client_t*>(JackClient::OpenInTurn(argv[1], name, &status, true));
    JackServerProbeAnswer answer = JackServerProbeAnswer::Runs;
    if (client)
        ;
    else if (status & JackClient::kNoAnswer)
        answer = JackServerProbeAnswer::NoAnswer;
    else if (status & JackServerFailed)
        answer = JackServerProbeAnswer::NotThere;
    else
        answer = JackServerProbeAnswer::Failed;
    // The answer goes out before the close: a close that the library leaves waiting must not
    // turn a server that answered into one that did not.
    Say(static_cast<char>('0' + static_cast<int>(answer)));
    // A close the library left waiting ends with the process after an answer's wait: its
    // client then leaves the server as one whose program ended.
    std::thread([answer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(JackClient::kAnswerWaitMs));
        _exit(static_cast<int>(answer));
    }).detach();
    if (client) jack_client_close(client);
    turns.Leave();
    // Not through exit: a call given up on the server may still be inside the library.
    _exit(static_cast<int>(answer));
}
