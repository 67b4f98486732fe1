// platform/TerminationSignal.h — turns SIGTERM and SIGINT (logout, kill, Ctrl+C) into an
// ordinary close on the GUI thread, so settings are saved as at any normal exit, and ends
// the process soon whatever that thread is doing.
#pragma once

#include <functional>

// Blocks the signals in the calling thread and every thread it starts later. Call it
// first thing in main, before the toolkit starts threads of its own. A process forked
// later has them unblocked again (programs started by spawn: platform/ProgramStart).
void BlockTerminationSignals();

// Starts a thread that waits for the blocked signals. At the first it hands the request to
// `onSignal` (called once, on a thread of its own; it must only pass the request on to the
// GUI thread) and ends the process with status 0 `deadlineMs` later unless it ended before;
// a second signal ends it at once. Ending it so takes no lock and flushes no stream: a GUI
// thread that is busy or stuck in a write cannot hold it up.
void StartTerminationWatcher(std::function<void()> onSignal, int deadlineMs);
