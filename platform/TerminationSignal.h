// platform/TerminationSignal.h — turns SIGTERM and SIGINT (logout, kill, Ctrl+C) into an
// ordinary close on the GUI thread, so settings are saved as at any normal exit, and ends
// the process soon whatever that thread is doing.
#pragma once

#include <functional>
#include <memory>

// Blocks the signals in the calling thread and every thread it starts later. Call it
// first thing in main, before the toolkit starts threads of its own. A process forked
// later has them unblocked again (programs started by spawn: platform/ProgramStart).
void BlockTerminationSignals();

// The link from a watcher to whoever takes its request. Whoever gave `onSignal` ends the
// link before what `onSignal` reaches goes (an application object at a normal exit): once
// End returns, `onSignal` is not running and is never called. A signal after that is handed
// to no one; the process still ends at the deadline, or at once at a second signal.
class TerminationRequestLink {
public:
    virtual ~TerminationRequestLink() = default;
    virtual void End() = 0;
};

// Starts a thread that waits for the blocked signals. At the first it hands the request to
// `onSignal` (called once, on a thread of its own; it must only pass the request on to the
// GUI thread) and ends the process with status 0 `deadlineMs` later unless it ended before;
// a second signal ends it at once. Ending it so takes no lock and flushes no stream: a GUI
// thread that is busy or stuck in a write cannot hold it up.
std::shared_ptr<TerminationRequestLink> StartTerminationWatcher(std::function<void()> onSignal, int deadlineMs);
