// platform/InheritedFiles.cpp — the close actions of a spawned child, with and without the C
// library's closefrom action.
#include "platform/InheritedFiles.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

// The action came with glibc 2.34; other C libraries and older glibc lack it.
#if defined(__GLIBC__) && defined(__GLIBC_MINOR__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
#define KELVO_SPAWN_HAS_CLOSEFROM 1
#else
#define KELVO_SPAWN_HAS_CLOSEFROM 0
#endif

namespace {

// The descriptors above 2 this process holds open, from its own list; where that list cannot
// be read (no /proc), every descriptor below the limit of open files, at most 4096 of them, so
// that the child's actions stay small when the limit is a million.
std::vector<int> OpenDescriptorsAbove2() {
    std::vector<int> open;
    if (DIR* listing = opendir("/proc/self/fd")) {
        const int listingDescriptor = dirfd(listing);
        while (const dirent* entry = readdir(listing)) {
            char* end = nullptr;
            const long descriptor = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && descriptor > 2 && descriptor != listingDescriptor)
                open.push_back(static_cast<int>(descriptor));
        }
        closedir(listing);
        return open;
    }
    rlimit limit{};
    rlim_t highest = 4096;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < highest)
        highest = limit.rlim_cur;
    for (int descriptor = 3; descriptor < static_cast<int>(highest); ++descriptor)
        open.push_back(descriptor);
    return open;
}

// A descriptor opened by another thread between the listing and the start passes to the child:
// the closefrom action has no such gap, which is why it is preferred where it exists.
int CloseEachOpenNow(posix_spawn_file_actions_t* actions) {
    for (int descriptor : OpenDescriptorsAbove2())
        if (const int error = posix_spawn_file_actions_addclose(actions, descriptor))
            return error;
    return 0;
}

}  // namespace

InheritedFilesClosing BestInheritedFilesClosing() {
    return KELVO_SPAWN_HAS_CLOSEFROM ? InheritedFilesClosing::AllAtOnce : InheritedFilesClosing::EachOpenNow;
}

int CloseInheritedFiles(posix_spawn_file_actions_t* actions, InheritedFilesClosing how) {
#if KELVO_SPAWN_HAS_CLOSEFROM
    if (how == InheritedFilesClosing::AllAtOnce && posix_spawn_file_actions_addclosefrom_np(actions, 3) == 0)
        return 0;
#else
    (void)how;
#endif
    return CloseEachOpenNow(actions);
}
