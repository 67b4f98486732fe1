// platform/JackServerProbeMain.cpp — kelvo-jack-probe NAME: asks the JACK library whether the
// server NAME takes a client, in a process of its own. A server that does not answer keeps a
// call inside the library until it does, and the library lets one open or close at a time
// into a process: asked here, such a call holds up no open of the program that asked, which
// ends this process when its wait is over. Its client's name holds its process id: the library
// keys a client's notification socket by its name and user, and the probes of several
// programs asking at one moment must not meet there. Exit codes: JackServerProbeAnswer.
#include "platform/JackClient.h"

#include <jack/jack.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// How long a probe keeps the other probes waiting at most: a healthy server takes a probe's
// open and close in well under it, and one that does not answer keeps the turn no longer.
constexpr int kTurnHoldMs = 300;

// The user's probes take turns, each from before its open until its close or kTurnHoldMs.
// Two things of the library go wrong when clients of one user open and close at one moment:
// a server that ended takes the library's shared store of client properties with it, and
// of the processes that then open at once, all but the one that makes it anew may wait
// seconds for it before they reach any server; and a close met by a notice of another
// client coming or going can be left waiting for good on a lock of the thread it stopped,
// its client then standing unanswering on the server. A look asks its probes all at once;
// taken in turn, they meet neither.
void TakeTurn()
{
    const std::string path = "/dev/shm/kelvo-jack-probe-" + std::to_string(getuid()) + ".lock";
    const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kJackProbeTurnWaitMs);
    while (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= until) {
            close(lock);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Let go after the hold, or with this process, whichever comes first.
    std::thread([lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kTurnHoldMs));
        flock(lock, LOCK_UN);
    }).detach();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return static_cast<int>(JackServerProbeAnswer::Failed);
    // Nothing it could say reaches anyone but the program's terminal, which would also keep
    // whatever reads that terminal's pipe waiting for a probe that outlives its program.
    if (const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC); nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    TakeTurn();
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
    const char said = static_cast<char>('0' + static_cast<int>(answer));
    if (write(STDOUT_FILENO, &said, 1) < 0) {
        // Asked from a terminal with its output closed: the exit code still says it.
    }
    // A close the library left waiting ends with the process after an answer's wait: its
    // client then leaves the server as one whose program ended.
    std::thread([answer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(JackClient::kAnswerWaitMs));
        _exit(static_cast<int>(answer));
    }).detach();
    if (client) jack_client_close(client);
    // Not through exit: a call given up on the server may still be inside the library.
    _exit(static_cast<int>(answer));
}
