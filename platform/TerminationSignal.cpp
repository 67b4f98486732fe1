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
}  // namespace

void BlockTerminationSignals() {
    sigset_t set = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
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
