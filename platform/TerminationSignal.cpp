// platform/TerminationSignal.cpp — a sigwait thread that keeps the deadline, and a thread
// that hands the request over.
#include "platform/TerminationSignal.h"

#include <csignal>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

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

// The exit of a program that was asked to end, also when it had no time to answer.
[[noreturn]] void EndNow() { _exit(0); }

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Waits for the first signal, then for a second one until the deadline. Only calls that
// take no lock: the request is passed on through a semaphore, whose post never waits.
[[noreturn]] void KeepDeadline(sem_t* requested, int deadlineMs) {
    const sigset_t set = TerminationSignals();
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    const long long deadline = MonotonicNs() + deadlineMs * 1000000LL;
    sem_post(requested);
    for (;;) {
        const long long left = deadline - MonotonicNs();
        if (left <= 0)
            EndNow();
        const timespec wait{static_cast<time_t>(left / 1000000000LL), static_cast<long>(left % 1000000000LL)};
        if (sigtimedwait(&set, nullptr, &wait) > 0)
            EndNow();
        // EAGAIN at the deadline, EINTR for another signal: the loop looks at the clock.
    }
}

// The hand-over thread calls the receiver under the lock that End takes: End so waits for a
// call in progress, and no call starts after it.
class RequestLink : public TerminationRequestLink {
public:
    explicit RequestLink(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {}
    void End() override {
        std::lock_guard<std::mutex> lock(mutex_);
        onSignal_ = nullptr;
    }
    void HandOver() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (onSignal_)
            onSignal_();
    }

private:
    std::mutex mutex_;
    std::function<void()> onSignal_;
};

}  // namespace

void BlockTerminationSignals() {
    sigset_t set = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    static const bool registered = pthread_atfork(nullptr, nullptr, UnblockInChild) == 0;
    (void)registered;
}

std::shared_ptr<TerminationRequestLink> StartTerminationWatcher(std::function<void()> onSignal, int deadlineMs) {
    // Handing the request to the GUI thread may wait on the toolkit's locks, so it is done
    // apart from the thread that keeps the deadline. Both live as long as the process.
    auto* requested = new sem_t;
    sem_init(requested, 0, 0);
    auto link = std::make_shared<RequestLink>(std::move(onSignal));
    std::thread([requested, link] {
        while (sem_wait(requested) != 0) {
        }
        link->HandOver();
    }).detach();
    std::thread([requested, deadlineMs] { KeepDeadline(requested, deadlineMs); }).detach();
    return link;
}
