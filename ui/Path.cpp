// ui/Path.cpp — path splitting, arguments and file queries over std::filesystem.
#include "ui/Path.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

// Splits a path string into folder, title, extension and arguments, then rebuilds it, resolves it
// against a base or queries the file from those parts. SetPath resets everything and keeps the
// arguments as raw text; ParseArguments turns that text into Args on first use, and the editing
// methods write Args back to the text so both agree. CDirFilePath adds the reading of an angle
// from the end of the title.
CPath::CPath(const std::string& path, bool isFolder, bool hasArguments) { SetPath(path, isFolder, hasArguments); }

// With hasArguments, `"/a/my file.txt" -x 1` gives Dir "/a/", Title "my file", Ext "txt" and
// ArgString "-x 1". If no path is left after trimming, the result is false and Dir, Title and Ext
// stay empty.
bool CPath::SetPath(const std::string& path, bool isFolder, bool hasArguments) {
    SourceText = path;
    Dir.clear();
    Title.clear();
    Ext.clear();
    ArgString.clear();
    Args.clear();
    ArgsParsed = false;
    Relative = false;

    std::string text = path;
    if (hasArguments) {
        // The arguments start at the first blank outside quotes.
        bool quoted = false;
        std::size_t split = std::string::npos;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '"')
                quoted = !quoted;
            else if (text[i] == ' ' && !quoted) {
                split = i;
                break;
            }
        }
        if (split != std::string::npos) {
            std::size_t args = text.find_first_not_of(' ', split);
            ArgString = args == std::string::npos ? "" : text.substr(args);
            text.erase(split);
        }
    }
    // Enclosing quotes and surrounding blanks.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    if (text.empty())
        return false;

    const std::size_t slash = text.rfind('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    Dir = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    // A bare file name has no Dir and so is not marked Relative; GetAbsolutePath and
    // GetRelativePath therefore test for an empty Dir as well.
    Relative = !Dir.empty() && Dir[0] != '/';

    // The last name belongs to the folder here, and Dir always ends in a slash: "/a/b" and "/a/b/"
    // both become "/a/b/".
    if (isFolder) {
        if (!Dir.empty() && Dir.back() != '/')
            Dir += '/';
        Dir += name;
        if (!Dir.empty() && Dir.back() != '/')
            Dir += '/';
        // Worked out again because a bare "b" had no Dir above but is now "b/", which is relative.
        Relative = !Dir.empty() && Dir[0] != '/';
        return true;
    }
    const std::size_t dot = name.rfind('.');
    // A name whose only dot comes first, such as ".profile", is all title. Otherwise the last dot
    // splits: "a.tar.gz" gives "a.tar" and "gz".
    if (dot == std::string::npos || dot == 0) {
        Title = name;
    } else {
        Title = name.substr(0, dot);
        Ext = name.substr(dot + 1);
    }
    Ext.erase(std::remove(Ext.begin(), Ext.end(), '.'), Ext.end());
    return true;
}

std::string CPath::GetPath(bool withArguments) const {
    std::string path = Dir + GetFileName();
    if (withArguments && GetArgCount() > 0)
        path += " " + GetArgument(-1);
    return path;
}

// A path set as a folder has no title and gives false. The error_code overload turns a failed
// query into false instead of an exception.
bool CPath::FileExists() const {
    std::error_code ec;
    return !Title.empty() && fs::exists(GetPath(), ec);
}

bool CPath::DirExists() const {
    std::error_code ec;
    return fs::is_directory(Dir.empty() ? "." : Dir, ec);
}

// Works on the text alone, without looking at the disk: "../c.txt" against "/a/b" gives
// "/a/c.txt". An already absolute or an empty path gives an empty string.
std::string CPath::GetAbsolutePath(const std::string& base) const {
    if (!Relative && !Dir.empty())
        return {};
    if (Dir.empty() && Title.empty())
        return {};
    return (fs::path(base) / GetPath()).lexically_normal().string();
}

// The reverse of GetAbsolutePath: "/a/c/d.txt" against "/a/b" gives "../c/d.txt". A path that is
// relative or has no folder gives an empty string.
std::string CPath::GetRelativePath(const std::string& base) const {
    if (Relative || Dir.empty())
        return {};
    const fs::path target = Title.empty() ? fs::path(Dir) : fs::path(GetPath());
    std::string relative = target.lexically_normal().lexically_relative(fs::path(base).lexically_normal()).string();
    if (relative.rfind("./", 0) == 0)
        relative.erase(0, 2);
    return relative;
}

// Skips a leading slash so that the root does not count as an empty name: "/a/b/" gives 2. GetDir
// walks the same way, so its indexes run from 0 to this count less one.
int CPath::GetDirCount() const {
    int count = 0;
    std::size_t i = (!Dir.empty() && Dir[0] == '/') ? 1 : 0;
    while (i < Dir.size()) {
        const std::size_t next = Dir.find('/', i);
        if (next == std::string::npos)
            break;
        ++count;
        i = next + 1;
    }
    return count;
}

std::string CPath::GetDir(int index) const {
    if (index == -1)
        return Dir;
    int n = 0;
    std::size_t i = (!Dir.empty() && Dir[0] == '/') ? 1 : 0;
    while (i < Dir.size()) {
        const std::size_t next = Dir.find('/', i);
        if (next == std::string::npos)
            break;
        if (n++ == index)
            return Dir.substr(i, next - i);
        i = next + 1;
    }
    return {};
}

// Fills Args once per SetPath. `-o "my file" /v -n 3` gives o with "my file", v with no value and
// n with "3". A token starting with a slash or dash begins a new argument; another token becomes
// the value of the one just before it.
void CPath::ParseArguments() const {
    if (ArgsParsed)
        return;
    ArgsParsed = true;
    Args.clear();
    // The added blank guarantees that the search for the end of an unquoted token succeeds.
    const std::string text = ArgString + " ";
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i >= text.size())
            break;
        std::string token;
        if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            const std::size_t end = close == std::string::npos ? text.size() : close;
            token = text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const std::size_t end = text.find(' ', i);
            token = text.substr(i, end - i);
            i = end;
        }
        tokens.push_back(token);
    }
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const std::string& token = tokens[t];
        if (!token.empty() && (token[0] == '/' || token[0] == '-')) {
            CArgument arg;
            arg.Prefix = token.find('-') != std::string::npos ? '-' : '/';
            // Slashes and dashes are left out of the name, so "--all" is stored as "all", the form
            // FindArgument must be given.
            for (char c : token)
                if (c != '/' && c != '-' && c != ' ')
                    arg.Name += c;
            if (t + 1 < tokens.size() && !(tokens[t + 1].size() > 0 && (tokens[t + 1][0] == '/' || tokens[t + 1][0] == '-')))
                arg.Value = tokens[++t];
            Args.push_back(arg);
        }
    }
}

int CPath::GetArgCount() const {
    ParseArguments();
    return static_cast<int>(Args.size());
}

std::string CPath::GetArgument(int index, bool withPrefix) const {
    ParseArguments();
    // Each argument is written with a leading blank so that they can simply be joined; substr(1)
    // then drops the first one. A value with a blank inside gets its quotes back, so that parsing
    // the text again keeps it whole.
    auto write = [withPrefix](const CArgument& a) {
        std::string s = " ";
        if (withPrefix)
            s += a.Prefix;
        s += a.Name;
        if (!a.Value.empty()) {
            if (a.Value.find(' ', 1) != std::string::npos)
                s += " \"" + a.Value + "\"";
            else
                s += " " + a.Value;
        }
        return s;
    };
    if (index == -1) {
        std::string all;
        for (const CArgument& a : Args)
            all += write(a);
        return all.empty() ? all : all.substr(1);
    }
    if (index < 0 || index >= static_cast<int>(Args.size()))
        return {};
    return write(Args[static_cast<std::size_t>(index)]).substr(1);
}

// FindArgument parses the text first, so a new argument is added to the full list. Rebuilding
// ArgString keeps the text in step with Args.
void CPath::SetArgument(const std::string& name, const std::string& value) {
    const int index = FindArgument(name);
    if (index >= 0) {
        Args[static_cast<std::size_t>(index)].Value = value;
    } else {
        CArgument arg;
        arg.Name = name;
        arg.Value = value;
        Args.push_back(arg);
    }
    ArgString = GetArgument(-1);
}

void CPath::RemoveArgument(int index) {
    ParseArguments();
    if (index < 0 || index >= static_cast<int>(Args.size()))
        return;
    Args.erase(Args.begin() + index);
    ArgString = GetArgument(-1);
}

// The match is exact, including case, and the first of several equal names wins.
int CPath::FindArgument(const std::string& name) const {
    ParseArguments();
    for (std::size_t i = 0; i < Args.size(); ++i)
        if (Args[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

// An empty file and a failed query both give 0; only `ok` tells them apart.
std::uint64_t CPath::GetFileSize(bool* ok) const {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(GetPath(), ec);
    if (ok)
        *ok = !ec;
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

std::time_t CPath::GetFileTime(int kind) const {
    struct stat info {};
    if (::stat(GetPath().c_str(), &info) != 0)
        return 0;
    // On Unix st_ctime is the time of the last status change, not of creation.
    if (kind == 0)
        return info.st_ctime;
    if (kind == 2)
        return info.st_mtime;
    return info.st_atime;
}

// "foil_deg3505" gives BaseName "foil_deg" and Angle -9.5: 3505 becomes 350.5, then 360 is taken
// off. Returns 1 only for such a series name.
int CDirFilePath::GetAngleFromFileName() {
    BaseName.clear();
    Angle = 0;
    const std::string& t = Title;
    if (t.size() < 2 || !std::isdigit(static_cast<unsigned char>(t.back())))
        return 0;
    long value = 0;
    long scale = 1;
    int digits = 0;
    std::size_t i = t.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(t[i - 1]))) {
        // Digits are read from the right, and only nine enter the value so that it cannot
        // overflow; the rest are still counted.
        if (digits < 9) {
            value += (t[i - 1] - '0') * scale;
            scale *= 10;
        }
        ++digits;
        --i;
    }
    double angle = static_cast<double>(value);
    // With more than three digits the last one is tenths: 1255 is 125.5.
    if (digits > 3)
        angle /= 10;
    if (angle > 360)
        return 0;
    if (angle > 180)
        angle -= 360;
    // The sign applies after the wrap, so "-350" first becomes -10 and then 10.
    if (i > 0 && t[i - 1] == '+') {
        --i;
    } else if (i > 0 && t[i - 1] == '-') {
        angle = -angle;
        --i;
    }
    // Angle is set before the name is checked, so it can hold a number even when the result is 0.
    Angle = static_cast<float>(angle);
    // A series file needs a name before "_deg": "_deg10" alone is no series member.
    if (i < 5 || t[i - 4] != '_')
        return 0;
    std::string deg = t.substr(i - 3, 3);
    for (char& c : deg)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (deg != "deg")
        return 0;
    // The base keeps "_deg", so "foil_deg10" and "foil_deg-5" share "foil_deg".
    BaseName = t.substr(0, i);
    return 1;
}
