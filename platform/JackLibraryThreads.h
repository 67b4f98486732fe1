// platform/JackLibraryThreads.h — where the JACK client library's own threads may be ended.
//
// The classic library ends its threads by cancelling them, asynchronously: a close tears the
// thread out at whatever instruction it stands. A client's notification thread takes the
// library's own lock while it hears of another client coming or going on its server (another
// program's client, a probe); torn out there, or at a call inside that may be cancelled (it
// closes a file there), it leaves that lock held for good, and every later open and close of
// the process waits on it forever. So a thread the library starts while a client of ours
// opens is cancelled only while it reads, that is while it waits for the next notice: a close
// then ends it there, never in the middle of a notice. The process thread, started when a
// client is activated, keeps the library's way; our callbacks on any of its threads hold
// cancellation off themselves.
#pragma once

#include <pthread.h>

namespace jacklib {

// Installs, once for the process, the library's thread creator that marks the threads an
// open starts. Called before every open; cheap after the first.
void TakeOverThreadStarts();

// The creator TakeOverThreadStarts gives the library: starts `routine` as pthread_create
// does, marking the thread when the calling thread is inside AsClientOpen.
int StartThreadForLibrary(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* arg);

// Whether the calling thread is inside AsClientOpen.
bool& OpeningOnThisThread();

// Runs `open` (a call of jack_client_open) with the threads it starts marked as a client's
// notification threads.
template <class Open>
auto AsClientOpen(Open&& open) -> decltype(open())
{
    struct Mark {
        bool before = OpeningOnThisThread();
        Mark() { OpeningOnThisThread() = true; }
        ~Mark() { OpeningOnThisThread() = before; }
    } mark;
    return open();
}

// How many HoldingOffCancellation calls the calling thread is inside.
int& CancellationHeldOff();

// Runs our side of a callback on the library's threads with cancellation held off: a close
// from another thread waits for the callback to return, and a cancel that came meanwhile acts
// as cancellation is let in again, in this frame, which holds nothing to undo. Inside our code
// a cancel would leave a lock or an allocator half-changed, and from a function that may not
// throw it ends the program ("terminate called without an active exception"). Not a scope
// guard for that reason: a destructor may not throw, and the cancel unwinds from there.
template <class Call>
void HoldingOffCancellation(Call&& call)
{
    int cancellation = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancellation);
    ++CancellationHeldOff();
    call();
    --CancellationHeldOff();
    pthread_setcancelstate(cancellation, nullptr);
}

}  // namespace jacklib
