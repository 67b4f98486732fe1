// impedance/PrintfText.h — printf formatting into a std::string for the report lines.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// Lines of the reports are short; longer text is cut at 255 characters.
inline std::string PrintfText(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}
