// fr/FrCurveTextLines.cpp — line cutting and number fields of frequency-response text files.
#include "fr/FrCurveTextLines.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

constexpr int kMaxLineCharacters = 255;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ','; }
bool IsNumberTail(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'E' || c == 'e'; }

// A number as "%lg" reads it, in the C locale whatever the user's.
bool Convert(const char* text, double* value) {
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    // "%lg" skips leading white space, so a number after the separators may start with it.
    char* end = nullptr;
    const double v = strtod_l(text, &end, cLocale);
    if (end == text || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

}  // namespace

bool FrTextLineReader::Next(std::string* line) {
    line->clear();
    char c;
    while (static_cast<int>(line->size()) < kMaxLineCharacters && in_.get(c)) {
        line->push_back(c);
        if (c == '\n')
            break;
    }
    if (line->empty())
        return false;
    ++lineNumber_;
    return true;
}

int ParseFrTextFields(const std::string& line, double* values, int maxFields) {
    std::size_t at = 0;
    while (at < line.size() && IsSeparator(line[at]))
        ++at;
    if (at >= line.size() || !((line[at] >= '0' && line[at] <= '9') || line[at] == '.'))
        return -1;
    int converted = 0;
    while (converted < maxFields) {
        if (!Convert(line.c_str() + at, &values[converted]))
            break;
        ++converted;
        // Past the number's own characters, then the separators before the next one.
        while (at < line.size() && IsNumberTail(line[at]))
            ++at;
        while (at < line.size() && IsSeparator(line[at]))
            ++at;
    }
    return converted;
}
