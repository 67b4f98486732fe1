// tests/platform/ProbeTurnQueueTest.cpp — the probes' queue of turns across processes: child
// processes join one after another and take their turns in that order, one at a time; a turn
// whose holder died or was stopped is passed over (at once, or at its deadline), and a waiter
// that died before its turn holds up nobody.
#include "platform/ProbeTurnQueue.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kHoldMs = 150;
constexpr int kGraceMs = 100;

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What a child does with its turn.
enum class Role {
    Leaves,        // holds it a moment, then leaves it
    DiesHolding,   // ends while it holds it, without leaving it
    StopsHolding,  // stops where it stands while it holds it (until the test ends it)
    DiesWaiting,   // is killed while it waits for its turn
};

struct Taken {
    long long enteredMs = -1;
    long long leftMs = -1;
    ProbeTurnQueue::Turn turn = ProbeTurnQueue::Turn::NoQueue;
};

// Runs one child per role, each joining the queue at `path` only once the one before joined;
// what each child's turn came to, by child.
std::vector<Taken> TakeTurns(const std::string& path, const std::vector<Role>& roles, int heldMs) {
    int report[2];
    if (pipe(report) != 0) return {};
    std::vector<pid_t> children;
    for (size_t i = 0; i < roles.size(); ++i) {
        int joined[2];
        if (pipe(joined) != 0) break;
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            close(joined[0]);
            ProbeTurnQueue turns(path, kHoldMs, kGraceMs);
            turns.Join();
            if (write(joined[1], "J", 1) != 1) _exit(2);
            // A waiter to be killed before its turn waits to be killed: on a loaded machine the
            // turns before it could all be over before the kill reached it.
            if (roles[i] == Role::DiesWaiting)
                for (;;) pause();
            const ProbeTurnQueue::Turn turn = turns.Wait();
            char line[64];
            int n = std::snprintf(line, sizeof line, "E %zu %d %lld\n", i, static_cast<int>(turn), NowMs());
            if (write(report[1], line, static_cast<size_t>(n)) != n) _exit(2);
            if (roles[i] == Role::DiesHolding) _exit(0);
            if (roles[i] == Role::StopsHolding) raise(SIGSTOP);
            std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
            n = std::snprintf(line, sizeof line, "L %zu %lld\n", i, NowMs());
            if (write(report[1], line, static_cast<size_t>(n)) != n) _exit(2);
            turns.Leave();
            _exit(0);
        }
        close(joined[1]);
        char byte = 0;
        pollfd waitJoin{joined[0], POLLIN, 0};
        const bool didJoin = poll(&waitJoin, 1, 5000) == 1 && read(joined[0], &byte, 1) == 1;
        close(joined[0]);
        children.push_back(child);
        EXPECT_TRUE(didJoin) << "child " << i;
        if (roles[i] == Role::DiesWaiting) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    close(report[1]);
    // Every turn is over well within this, stopped holders passed over included.
    const long long untilMs = NowMs() + static_cast<long long>(roles.size()) * (kHoldMs + kGraceMs + heldMs) + 5000;
    std::string said;
    for (;;) {
        pollfd more{report[0], POLLIN, 0};
        const long long leftMs = untilMs - NowMs();
        if (leftMs <= 0 || poll(&more, 1, static_cast<int>(leftMs)) != 1) break;
        char chunk[256];
        const ssize_t n = read(report[0], chunk, sizeof chunk);
        if (n <= 0) break;  // every child closed its end
        said.append(chunk, static_cast<size_t>(n));
        if (said.size() > 0 && std::count(said.begin(), said.end(), 'E') >= static_cast<long>(roles.size())) {
            // The stopped ones never leave: every child has entered, and the rest of their lines follow.
            bool stoppedOnly = true;
            for (size_t i = 0; i < roles.size(); ++i)
                if (roles[i] == Role::Leaves && said.find("L " + std::to_string(i) + " ") == std::string::npos)
                    stoppedOnly = false;
            if (stoppedOnly) break;
        }
    }
    close(report[0]);
    for (pid_t child : children) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    std::vector<Taken> taken(roles.size());
    std::istringstream lines(said);
    std::string kind;
    while (lines >> kind) {
        size_t i = 0;
        if (kind == "E") {
            int turn = 0;
            lines >> i >> turn;
            if (i < taken.size()) {
                lines >> taken[i].enteredMs;
                taken[i].turn = static_cast<ProbeTurnQueue::Turn>(turn);
            }
        } else {
            lines >> i;
            if (i < taken.size()) lines >> taken[i].leftMs;
        }
    }
    return taken;
}

}  // namespace

// Children that join one after another take their turns in the order they joined, each after
// the one before left (none beside another), and none is passed over. A holder that died is
// passed over at once; one stopped where it stands, once it held its turn past the deadline; a
// waiter that died before its turn holds up nobody.
TEST(ProbeTurnQueue, TurnsAreTakenInTheOrderJoinedAndOnlyAStuckHolderIsPassedOverAtItsDeadline) {
    using R = Role;
    constexpr int kHeldMs = 30;
    struct Case {
        const char* what;
        std::vector<Role> roles;
        int odd;            // the child whose role is not Leaves, or -1
        bool passedAtDeadline;  // the next after it came at the deadline, not at once
    };
    const Case cases[] = {
        {"a burst that all leave in time", std::vector<Role>(12, R::Leaves), -1, false},
        {"a holder that dies holding", {R::Leaves, R::Leaves, R::DiesHolding, R::Leaves, R::Leaves}, 2, false},
        {"a holder stopped while it holds", {R::Leaves, R::Leaves, R::StopsHolding, R::Leaves, R::Leaves}, 2, true},
        {"a waiter killed before its turn", {R::Leaves, R::Leaves, R::DiesWaiting, R::Leaves, R::Leaves}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::vector<Taken> taken = TakeTurns((folder / "turns").string(), c.roles, kHeldMs);
        ASSERT_EQ(taken.size(), c.roles.size());
        long long lastLeftMs = -1, lastEnteredMs = -1;
        for (size_t i = 0; i < taken.size(); ++i) {
            SCOPED_TRACE("child " + std::to_string(i));
            if (c.roles[i] == Role::DiesWaiting) {
                EXPECT_EQ(taken[i].enteredMs, -1) << "entered though it was killed before its turn";
                continue;
            }
            ASSERT_GE(taken[i].enteredMs, 0) << "never had its turn";
            EXPECT_GE(taken[i].enteredMs, lastEnteredMs) << "out of the order joined";
            const bool afterTheOdd = c.odd >= 0 && static_cast<int>(i) == c.odd + 1;
            // Times in whole milliseconds, read in two processes.
            constexpr long long kSlackMs = 2;
            const bool afterAHolderThatDied = afterTheOdd && c.roles[c.odd] == Role::DiesHolding;
            if (afterTheOdd && c.passedAtDeadline) {
                // The stuck holder's deadline runs from its turn, which it notes a little later:
                // longer under a sanitizer, which slows the note and not the queue's clock.
                constexpr long long kNotedLateMs = 20;
                EXPECT_EQ(taken[i].turn, ProbeTurnQueue::Turn::AfterAStuckOne);
                EXPECT_GE(taken[i].enteredMs - lastEnteredMs, kHoldMs + kGraceMs - kSlackMs - kNotedLateMs)
                    << "passed over before the deadline";
            } else {
                EXPECT_EQ(taken[i].turn, ProbeTurnQueue::Turn::Taken);
            }
            if (afterAHolderThatDied) {
                EXPECT_LT(taken[i].enteredMs - lastEnteredMs, kHoldMs) << "a dead holder waited for its deadline";
            } else if (lastLeftMs >= 0) {
                EXPECT_GE(taken[i].enteredMs + kSlackMs, lastLeftMs) << "entered before the one before it left";
                // Also after a waiter that died before its turn.
                EXPECT_LT(taken[i].enteredMs - lastLeftMs, kHoldMs) << "a turn left in time was not taken at once";
            }
            lastEnteredMs = taken[i].enteredMs;
            lastLeftMs = taken[i].leftMs;
        }
    }
}
