// platform/ProgramStart.cpp — posix_spawn with the signal mask and actions reset.
#include "platform/ProgramStart.h"

#include "platform/InheritedFiles.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

pid_t StartProgram(const std::vector<std::string>& arguments, const std::string& workingFolder, int standardOutput) {
    if (arguments.empty() || arguments[0].empty())
        return -1;
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The programs block SIGTERM and SIGINT in every thread to take them on a thread of their
    // own, and ignore SIGPIPE once they open a sound-server client; a child would inherit the
    // mask and every ignored signal, and then neither end at the user's kill nor at a write to
    // a pipe whose reader is gone. It starts as from a desktop: nothing blocked, every signal
    // at its default action.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    if (standardOutput >= 0)
        posix_spawn_file_actions_adddup2(&actions, standardOutput, STDOUT_FILENO);
    // Nor does it take this process's open files beyond the standard three: a sound server's
    // sockets among them would keep this process's connections alive in a child that
    // outlives it. A child that would take them is not started.
    pid_t pid = -1;
    int spawned = CloseInheritedFiles(&actions, BestInheritedFilesClosing());
    if (spawned == 0)
        spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? pid : -1;
}

bool StartProgramDetached(const std::vector<std::string>& arguments) {
    const pid_t pid = StartProgram(arguments);
    if (pid < 0)
        return false;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}
