// ui/ProcessRunner.h — runs an outside program to its end and returns its exit status.
#pragma once

#include <functional>
#include <string>
#include <vector>

inline constexpr int kProgramNotStarted = -1;

// Starts arguments[0] (searched on PATH when it has no '/') with the argument vector as
// given, never through a shell, in `workingFolder` (empty: the current one), and waits
// until it ends. While waiting, `whileWaiting` is called every few milliseconds so that a
// GUI can keep handling its events. Returns the exit status (0 .. 255), 128 + the signal
// number when the program was killed, or kProgramNotStarted when it could not be started.
// `show` has no meaning here (a program opens its own windows) and is kept for callers.
int RunProgramAndWait(const std::vector<std::string>& arguments, const std::string& workingFolder, bool show,
                      const std::function<void()>& whileWaiting = {});
