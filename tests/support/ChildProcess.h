// tests/support/ChildProcess.h — runs a test body in a forked child, so each start of a
// whole application gets a fresh toolkit and fresh process-wide state.
#pragma once

#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// Returns the child's exit code (100 + the signal number when it was killed); the child
// reports its failures on standard error and through a non-zero code.
inline int InChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

#define CHILD_CHECK(condition)                                                                   \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            return 1;                                                                            \
        }                                                                                        \
    } while (0)

// For checks inside a window's event loop, where there is no test body to return from: a
// failed check ends the child process at once, with its line on standard error.
#define CHILD_CHECK_OR_EXIT(condition)                                                           \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::fflush(nullptr);                                                                \
            _exit(1);                                                                            \
        }                                                                                        \
    } while (0)
