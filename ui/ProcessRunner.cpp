// ui/ProcessRunner.cpp — a started program waited for with waitpid.
#include "ui/ProcessRunner.h"
#include "platform/ProgramStart.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

int RunProgramAndWait(const std::vector<std::string>& arguments, const std::string& workingFolder, bool /*show*/,
                      const std::function<void()>& whileWaiting) {
    const pid_t pid = StartProgram(arguments, workingFolder);
    if (pid < 0)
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
