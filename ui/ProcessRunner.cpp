// ui/ProcessRunner.cpp — posix_spawn and waitpid.
#include "ui/ProcessRunner.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

int RunProgramAndWait(const std::vector<std::string>& arguments, const std::string& workingFolder, bool /*show*/,
                      const std::function<void()>& whileWaiting) {
    if (arguments.empty() || arguments[0].empty())
        return kProgramNotStarted;
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return kProgramNotStarted;

    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, whileWaiting ? WNOHANG : 0);
        if (done == pid)
            break;
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return kProgramNotStarted;
        }
        whileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status)) {
        // glibc reports a program that the child could not execute as exit status 127.
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return kProgramNotStarted;
}
