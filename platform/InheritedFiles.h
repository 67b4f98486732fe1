// platform/InheritedFiles.h — keeps this process's open files out of the programs it starts:
// a sound server's socket passed on to a child that outlives this process would keep this
// process's connection alive after it ended.
#pragma once

#include <spawn.h>

// How the child's descriptors above the standard three are closed.
enum class InheritedFilesClosing {
    // One action that closes them all in the child, whatever is opened meanwhile (C
    // libraries that have it: glibc 2.34 and later).
    AllAtOnce,
    // One close action for each descriptor this process holds open now, as its own list of
    // them (/proc/self/fd) says: for C libraries without the first.
    EachOpenNow,
};

// The closing this build's C library offers best.
InheritedFilesClosing BestInheritedFilesClosing();

// Adds to `actions` the closing of every descriptor above 2 in the child, the way `how` says;
// where AllAtOnce is not built in or its action is refused, each open one is closed instead.
// 0, or the error number of the action that could not be added.
int CloseInheritedFiles(posix_spawn_file_actions_t* actions, InheritedFilesClosing how);
