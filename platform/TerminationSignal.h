// platform/TerminationSignal.h — turns SIGTERM and SIGINT (logout, kill, Ctrl+C) into an
// ordinary close on the GUI thread, so settings are saved as at any normal exit.
#pragma once

#include <functional>

// Blocks the signals in the calling thread and every thread it starts later. Call it
// first thing in main, before the toolkit starts threads of its own. A process forked
// later has them unblocked again (programs started by spawn: platform/ProgramStart).
void BlockTerminationSignals();

// Starts a thread that waits for the blocked signals and calls `onSignal` (on that
// thread) for each one; `onSignal` must only hand the request over to the GUI thread.
void StartTerminationWatcher(std::function<void()> onSignal);
