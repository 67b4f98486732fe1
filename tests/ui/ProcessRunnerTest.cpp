/*
 * Runs real programs and checks the status handed back, the arguments and folder they receive, and
 * the callback made during the wait.
 */
#include "ui/ProcessRunner.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(ProcessRunner, ReturnsTheExitStatus) {
    EXPECT_EQ(RunProgramAndWait({"/bin/true"}, "", false), 0);
    EXPECT_EQ(RunProgramAndWait({"/bin/false"}, "", false), 1);
    EXPECT_EQ(RunProgramAndWait({"sh", "-c", "exit 7"}, "", true), 7);
    EXPECT_EQ(RunProgramAndWait({"/no/such/program"}, "", false), kProgramNotStarted);
    EXPECT_EQ(RunProgramAndWait({}, "", false), kProgramNotStarted);
    // A program ended by a signal reports 128 plus the signal number; SIGTERM is 15.
    EXPECT_EQ(RunProgramAndWait({"sh", "-c", "kill -TERM $$"}, "", false), 128 + 15);
}

TEST(ProcessRunner, ArgumentsReachTheProgramUnchangedAndTheFolderIsUsed) {
    TempFolder folder;
    // No shell sees the arguments: a quote, a blank and a ';' arrive as they are.
    const int status = RunProgramAndWait(
        {"sh", "-c", "test \"$1\" = 'a b;\"c' && test \"$(pwd)\" = \"$2\"", "sh", "a b;\"c", folder.Path().string()},
        folder.Path().string(), false);
    // Zero needs both shell tests to hold, the argument's and the folder's.
    EXPECT_EQ(status, 0);
}

TEST(ProcessRunner, KeepsCallingWhileItWaits) {
    int calls = 0;
    // Five calls in 0.2 s allow about 40 ms between calls.
    EXPECT_EQ(RunProgramAndWait({"sleep", "0.2"}, "", false, [&] { ++calls; }), 0);
    EXPECT_GE(calls, 5);
}
