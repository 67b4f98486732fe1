// room/LineReader.h — reads a text file in pieces of at most 255 characters, the way the
// level-file readers have always read their lines: a longer line counts as several.
#pragma once

#include <cstdio>
#include <string>

class CLineReader {
public:
    explicit CLineReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}
    ~CLineReader() {
        if (file_)
            std::fclose(file_);
    }
    CLineReader(const CLineReader&) = delete;
    CLineReader& operator=(const CLineReader&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    // The next piece, its line feed included; false at the end of the file.
    bool Next(std::string* line) {
        char buffer[256];
        if (!file_ || !std::fgets(buffer, sizeof buffer, file_))
            return false;
        ++count_;
        *line = buffer;
        return true;
    }
    // Pieces read so far.
    int Count() const { return count_; }

private:
    std::FILE* file_;
    int count_ = 0;
};

// Blanks, tabs, carriage returns and commas separate the fields of a level file.
inline bool IsLevelSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ','; }
inline bool IsNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'E' || c == 'e';
}
inline const char* SkipSeparators(const char* p) {
    while (*p && IsLevelSeparator(*p)) ++p;
    return p;
}
// Past the characters a number may be written with, then past the separators.
inline const char* SkipNumberAndSeparators(const char* p) {
    while (*p && IsNumberCharacter(*p)) ++p;
    return SkipSeparators(p);
}
// A data line starts, after its separators, with a digit or a point.
inline bool StartsWithNumber(const char* p) { return (*p >= '0' && *p <= '9') || *p == '.'; }
