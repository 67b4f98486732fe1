// platform/AtomicFile.h — replace a file only once its new content is completely on disk.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>

// Writes through `writer` into a temporary file beside `path`, flushes it to disk and
// renames it over `path`. When the writer returns false, or any write, flush or the
// rename fails, the temporary file is removed and `path` keeps its old content.
// Creates the parent folder when it is missing.
bool WriteFileAtomically(const std::filesystem::path& path,
                         const std::function<bool(std::ostream&)>& writer);

// Removes the temporary files that writes to `path` left when their process was killed
// before the rename; a write still in progress keeps its own.
void RemoveStaleTemporaries(const std::filesystem::path& path);
