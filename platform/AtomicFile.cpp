// platform/AtomicFile.cpp — temporary file, fsync, rename, fsync of the folder.
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kTemporarySuffix[] = ".tmp-";
constexpr std::size_t kUniqueLength = 6;  // as mkstemp's XXXXXX
constexpr int kNameAttempts = 100;

// Drawn afresh from the kernel for each name, so that processes forked from one another do
// not draw the same names.
std::string UniqueEnding() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kUniqueLength] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return {};
    std::string ending;
    for (unsigned char byte : bytes)
        ending += kLetters[byte % (sizeof kLetters - 1)];
    return ending;
}

// A load removes every temporary it can lock (RemoveStaleTemporaries), so a live save's
// temporary must never be seen unlocked. The file is made unnamed, locked, and only then
// given its temporary name; `fd` carries the lock (and its dups do). -1 when the folder's
// file system makes no unnamed files or the name cannot be given.
int OpenLockedThenNamed(const std::filesystem::path& folder, const std::string& prefix,
                        std::string& tempName) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX) == 0) {
        // Linking an open unnamed file needs no privilege through its /proc link.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const std::string ending = UniqueEnding();
            if (ending.empty())
                break;
            tempName = prefix + ending;
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempName.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return fd;
            if (errno != EEXIST)
                break;
        }
    }
    ::close(fd);
    return -1;
}

// For file systems without unnamed files: the name comes first, and a load may take the
// lock in the moment before this save does and remove the file. The save then holds an
// unlinked file, which it notices and replaces.
int OpenNamedThenLocked(const std::string& prefix, std::string& tempName) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string pattern = prefix + std::string(kUniqueLength, 'X');
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat held {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && held.st_nlink > 0) {
            tempName = pattern;
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path,
                         const std::function<bool(std::ostream&)>& writer) {
    std::error_code error;
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);

    const std::string prefix = path.string() + kTemporarySuffix;
    std::string tempName;
    int fd = OpenLockedThenNamed(folder.empty() ? "." : folder, prefix, tempName);
    if (fd < 0)
        fd = OpenNamedThenLocked(prefix, tempName);
    if (fd < 0)
        return false;
    // Locked until the rename is done: a temporary whose lock can be taken belongs to a write
    // that was killed. The copy keeps the lock past the stream's close.
    const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    struct LockRelease {
        int fd;
        ~LockRelease() {
            if (fd >= 0)
                ::close(fd);
        }
    } release{lockFd};

    // Keep the permissions of the file being replaced; a new file gets the usual 0644.
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

    bool ok;
    {
        __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::out | std::ios::binary);
        std::ostream stream(&buffer);
        ok = writer(stream);
        stream.flush();
        ok = ok && stream.good();
        ok = ok && ::fsync(fd) == 0;
        // the filebuf closes fd here
    }
    if (ok && ::rename(tempName.c_str(), path.c_str()) == 0) {
        // The rename itself reaches the disk with its folder: only then does the new content
        // survive a power cut.
        const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }
    ::unlink(tempName.c_str());
    return false;
}

void RemoveStaleTemporaries(const std::filesystem::path& path) {
    const std::string prefix = path.filename().string() + kTemporarySuffix;
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + kUniqueLength || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (!entry.is_regular_file(error) || entry.is_symlink(error))
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A write in progress (another copy of the program saving now) holds the lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(entry.path().c_str());
        ::close(fd);
    }
}
