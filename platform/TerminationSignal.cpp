// platform/TerminationSignal.cpp — a sigwait thread.
#include "platform/TerminationSignal.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace {
sigset_t TerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}


// A program that a library starts by fork and exec (the sound server's own start, say)
// would keep the blocked signals and ignore the user's kill: the child takes them back.
void UnblockInChild() {
    sigset_t set = TerminationSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

void BlockTerminationSignals() {
    sigset_t set = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    static const bool registered = pthread_atfork(nullptr, nullptr, UnblockInChild) == 0;
    (void)registered;
}

void StartTerminationWatcher(std::function<void()> onSignal) {
    std::thread([onSignal = std::move(onSignal)] {
        const sigset_t set = TerminationSignals();
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) == 0)
                onSignal();
        }
    }).detach();
}
