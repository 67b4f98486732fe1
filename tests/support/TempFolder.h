// tests/support/TempFolder.h — a fresh folder under the system's temporary folder, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

// Owns one folder for its lifetime; copying is deleted because two owners would remove the same
// folder.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Only joins the paths, creating nothing; an absolute `name` replaces the folder's path.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string ReadWholeFile(const std::filesystem::path& file);
void WriteWholeFile(const std::filesystem::path& file, const std::string& content);
