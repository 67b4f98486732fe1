// platform/AtomicFile.cpp — temporary file, fsync, rename, fsync of the folder.
#include "platform/AtomicFile.h"

#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kTemporarySuffix[] = ".tmp-";
constexpr std::size_t kUniqueLength = 6;  // mkstemp's XXXXXX

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path,
                         const std::function<bool(std::ostream&)>& writer) {
    std::error_code error;
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);

    std::string pattern = path.string() + kTemporarySuffix + std::string(kUniqueLength, 'X');
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    const std::string tempName(name.data());
    // Locked until the rename is done: a temporary whose lock can be taken belongs to a write
    // that was killed (RemoveStaleTemporaries). The copy keeps the lock past the stream's close.
    const int lockFd = ::dup(fd);
    if (lockFd >= 0)
        ::flock(lockFd, LOCK_EX);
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
