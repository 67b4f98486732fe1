// platform/AtomicFile.cpp — temporary file, fsync, rename, fsync of the folder.
#include "platform/AtomicFile.h"

#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

bool WriteFileAtomically(const std::filesystem::path& path,
                         const std::function<bool(std::ostream&)>& writer) {
    std::error_code error;
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);

    std::string pattern = path.string() + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    const std::string tempName(name.data());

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
