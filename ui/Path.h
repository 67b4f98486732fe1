// ui/Path.h — a file path split into folder, title and extension (with optional
// command-line arguments), and the rotation angle that series file names carry.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// POSIX paths: folders are separated by '/', there are no drives, network shares or short
// names. `Dir` keeps a leading and a trailing '/' for an absolute path.
class CPath {
public:
    struct CArgument {
        virtual ~CArgument() = default;
        char Prefix = '/';
        std::string Name;
        std::string Value;
    };

    CPath() = default;
    CPath(const std::string& path, bool isFolder = false, bool hasArguments = false);
    virtual ~CPath() = default;

    // Returns false for a path that is empty once its quotes are removed.
    bool SetPath(const std::string& path, bool isFolder = false, bool hasArguments = false);
    CPath& operator=(const std::string& path) {
        SetPath(path);
        return *this;
    }

    std::string GetPath(bool withArguments = false) const; // Dir + file name [+ arguments]
    std::string GetLocation() const { return Dir; }
    std::string GetFileName() const { return Ext.empty() ? Title : Title + "." + Ext; }
    const std::string& GetFileTitle() const { return Title; }
    const std::string& GetExtension() const { return Ext; }
    std::string GetExtensionWithDot() const { return Ext.empty() ? std::string() : "." + Ext; }
    const std::string& GetSourceText() const { return SourceText; }

    bool IsRelative() const { return Relative; }
    bool HasFileName() const { return !Title.empty(); }
    bool FileExists() const;
    bool DirExists() const;
    // For a relative path: the path resolved against `base`, normalised; empty otherwise.
    std::string GetAbsolutePath(const std::string& base) const;
    // For an absolute path: the path relative to the folder `base`; empty for a relative path.
    std::string GetRelativePath(const std::string& base) const;

    int GetDirCount() const;
    std::string GetDir(int index) const; // index -1: the whole folder part

    int GetArgCount() const;
    std::string GetArgument(int index, bool withPrefix = true) const; // index -1: all, joined
    void SetArgument(const std::string& name, const std::string& value);
    void RemoveArgument(int index);
    int FindArgument(const std::string& name) const; // -1 when absent

    // Size in bytes; `ok` tells whether the file could be queried.
    std::uint64_t GetFileSize(bool* ok = nullptr) const;
    // Kind 0 creation (status change here), 2 last write, others last access; 0 on failure.
    std::time_t GetFileTime(int kind) const;

protected:
    void ParseArguments() const;

    std::string SourceText;
    std::string Dir;
    std::string Title;
    std::string Ext;
    mutable std::string ArgString;
    mutable std::vector<CArgument> Args;
    mutable bool ArgsParsed = false;
    bool Relative = false;
};

class CDirFilePath : public CPath {
public:
    using CPath::CPath;
    using CPath::operator=;

    // Reads "_deg" followed by an optional sign and digits at the end of the title: 1, with
    // Angle and BaseName (the title up to and including "deg") set, when it is there.
    // Four or more digits are tenths of a degree; above 180 wraps to negative; above 360 is
    // refused. Otherwise 0 (Angle may still hold digits read from the end).
    int GetAngleFromFileName();

    std::string BaseName;
    float Angle = 0;
};
