// tests/support/ChildSpawn.h — starts the outside programs the tests run beside them (sound
// servers, their tools) as children that end with the test process, and ends them again.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace childspawn {

// The program `name` as the shell would find it on PATH; `name` itself when it holds a slash
// or is found nowhere (the start then fails as a missing program does).
std::string OnPath(const std::string& name);

// Starts `argv` with its standard output on `stdoutFd` and its errors on `stderrFd` (-1:
// /dev/null). The child is sent SIGTERM when the thread that started it ends, and so when
// this process ends in whatever way (a crash, SIGKILL, a test's timeout): a server left
// behind would hold its place in JACK's registry of eight servers for good, and a simulator
// its client. The tests start them from their main thread, which lives as long as the process.
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd, int stderrFd = -1);

// Ends a child: the signal, then up to five seconds of waiting, then SIGKILL.
void Reap(pid_t pid, int signal);

// Whether a test that finds no sound server must fail instead of skipping: under CI (CI set)
// and whenever KELVO_REQUIRE_SOUND_SERVER=1 asks for it, so that a broken server start
// cannot pass as green.
bool ServerRequired();

} // namespace childspawn
