// room/LineReader.h — the field grammar of the level files, read a line at a time through
// the one line reader (platform/TextLines.h).
#pragma once

#include "platform/TextLines.h"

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
