// platform/JackLibraryThreads.cpp — the client library's notification threads cancelled only
// while they wait for the next notice.
#include "platform/JackLibraryThreads.h"

#include <jack/jack.h>
#include <jack/thread.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <new>

namespace {

// Set on a thread the library started while a client of ours opened.
thread_local bool cancelledOnlyInReads = false;

struct ThreadStart {
    void* (*routine)(void*);
    void* arg;
    bool startedByAnOpen;
};

// Neither this nor the read below is checked by the address sanitizer: a cancel unwinds
// through both without the sanitizer's knowledge, and a checked frame would leave its marks on
// the thread's stack, for the sanitizer to take for an overflow as the thread ends.
__attribute__((no_sanitize("address"))) void* RunLibraryThread(void* p)
{
    const ThreadStart start = *static_cast<ThreadStart*>(p);
    delete static_cast<ThreadStart*>(p);
    cancelledOnlyInReads = start.startedByAnOpen;
    return start.routine(start.arg);
}

}  // namespace

namespace jacklib {

int StartThreadForLibrary(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* arg)
{
    auto* start = new (std::nothrow) ThreadStart{routine, arg, OpeningOnThisThread()};
    if (!start) return ENOMEM;
    const int made = pthread_create(thread, attributes, RunLibraryThread, start);
    if (made != 0) delete start;
    return made;
}

bool& OpeningOnThisThread()
{
    thread_local bool opening = false;
    return opening;
}

int& CancellationHeldOff()
{
    thread_local int depth = 0;
    return depth;
}

void TakeOverThreadStarts()
{
    static std::once_flag once;
    std::call_once(once, [] { jack_set_thread_creator(StartThreadForLibrary); });
}

}  // namespace jacklib

// The library's notification thread waits for each notice in read(). A marked thread may be
// cancelled in there alone: from its first read on, cancellation is let in for the read and
// held off again once it returns, so a notice is always handled whole. Any other thread, and
// a read inside our own callback, passes straight through. This definition in the program
// stands before the C library's for the client library's calls.
extern "C" __attribute__((no_sanitize("address"))) ssize_t read(int fd, void* buffer, size_t count)
{
    using Read = ssize_t (*)(int, void*, size_t);
    static const auto next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    if (!cancelledOnlyInReads || jacklib::CancellationHeldOff() > 0) return next(fd, buffer, count);
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
    const ssize_t got = next(fd, buffer, count);
    const int error = errno;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    errno = error;
    return got;
}
