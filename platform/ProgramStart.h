// platform/ProgramStart.h — starts an outside program the way a desktop starts one: the
// signals a user sends it (kill, Ctrl+C) reach it, whatever this process blocks.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Starts arguments[0] (searched on PATH when it has no '/') with the argument vector as
// given, never through a shell, in `workingFolder` (empty: the current one), with no signal
// blocked and every signal at its default action; its standard output goes to
// `standardOutput` where one is given (else it shares this process's). The child's process
// id, or -1 when it could not be started.
pid_t StartProgram(const std::vector<std::string>& arguments, const std::string& workingFolder = {},
                   int standardOutput = -1);

// The same, and the program is left running: its end is collected by a thread of its own,
// so that no finished process lingers. False when it could not be started.
bool StartProgramDetached(const std::vector<std::string>& arguments);
