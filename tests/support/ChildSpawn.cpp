// tests/support/ChildSpawn.cpp — children of the test process that end with it.
#include "ChildSpawn.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace childspawn {

std::string OnPath(const std::string& name)
{
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return name;
}

pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd, int stderrFd)
{
    // All the child needs is made before the fork: the child of a process with threads may only
    // make calls that take no lock until it runs its program.
    const std::string program = OnPath(argv[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // A parent that ended before the request was made would never send the signal.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
        dup2(stdoutFd >= 0 ? stdoutFd : devNull, STDOUT_FILENO);
        dup2(stderrFd >= 0 ? stderrFd : devNull, STDERR_FILENO);
        execv(program.c_str(), args.data());
        _exit(127);
    }
    if (devNull >= 0) close(devNull);
    return pid;
}

void Reap(pid_t pid, int signal)
{
    if (pid <= 0) return;
    kill(pid, signal);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool ServerRequired()
{
    const char* ci = std::getenv("CI");
    const char* asked = std::getenv("KELVO_REQUIRE_SOUND_SERVER");
    const auto set = [](const char* v) { return v && *v && std::string(v) != "0" && std::string(v) != "false"; };
    return set(ci) || set(asked);
}

} // namespace childspawn
