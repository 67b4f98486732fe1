// fr/FrTextReader.cpp — lines and numbers of frequency-response text files.
#include "fr/FrTextReader.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

// Reads text files line by line and picks two or three numbers from each line. After Open, Next
// pulls lines through ReadLine, which takes its bytes from Get and Unget, and passes them to
// ParseFrTextLine until one is not ignored. Numbers are converted in the fixed "C" locale, so the
// decimal point does not depend on the user's language.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ','; }

bool IsNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'E' || c == 'e';
}

// A "%lg" conversion at `text` (leading white space skipped) that fits a float.
bool ReadNumber(const char* text, double* value) {
    char* end = nullptr;
    const double v = strtod_l(text, &end, CLocale());
    // Rejects text with no number, infinities, NaN and values such as 1e39 that a float cannot
    // hold.
    if (end == text || !std::isfinite(v) || std::fabs(v) > FLT_MAX)
        return false;
    *value = v;
    return true;
}

}  // namespace

FrTextLine ParseFrTextLine(const std::string& line, double* frequency, double* magnitude, double* third) {
    const char* p = line.c_str();
    while (IsSeparator(*p))
        ++p;
    // Only a digit or a point starts a data line: "-3 5" and header text are ignored, not errors.
    if (!((*p >= '0' && *p <= '9') || *p == '.'))
        return FrTextLine::Ignored;
    double f = 0;
    double m = 0;
    if (!ReadNumber(p, &f))
        return FrTextLine::LexicalError;
    // Skips by character set, so "100Hz 5" stops at the H and the second conversion fails as a
    // lexical error.
    while (IsNumberCharacter(*p))
        ++p;
    while (IsSeparator(*p))
        ++p;
    if (!ReadNumber(p, &m))
        return FrTextLine::LexicalError;
    *frequency = f;
    *magnitude = m;
    // p still stands on the second number here; a missing or unreadable third becomes 0, not an
    // error.
    if (third) {
        while (IsSeparator(*p))
            ++p;
        while (IsNumberCharacter(*p))
            ++p;
        while (IsSeparator(*p))
            ++p;
        double t = 0;
        *third = ReadNumber(p, &t) ? t : 0.0;
    }
    return FrTextLine::Data;
}

bool FrTextReader::Open(const std::string& path) {
    file_.reset(path.empty() ? nullptr : std::fopen(path.c_str(), "rb"));
    pushedBack_.clear();
    lineNumber_ = 0;
    return file_ != nullptr;
}

int FrTextReader::Get() {
    if (!pushedBack_.empty()) {
        // The unsigned step keeps byte 0xFF from looking like EOF.
        const int c = static_cast<unsigned char>(pushedBack_.back());
        pushedBack_.pop_back();
        return c;
    }
    return std::getc(file_.get());
}

void FrTextReader::Unget(int c) {
    if (c != EOF)
        pushedBack_.push_back(static_cast<char>(c));
}

bool FrTextReader::ReadLine(std::string* line) {
    line->clear();
    if (!file_)
        return false;
    int c = Get();
    // Only EOF before the first byte ends the reading: a blank line, or a last line without a line
    // end, still counts.
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n' && c != '\r') {
        line->push_back(static_cast<char>(c));
        c = Get();
        // A full line: its own line end goes with it, anything else starts the next line.
        if (line->size() == kMaxLineLength && c != '\n' && c != '\r') {
            Unget(c);
            return true;
        }
    }
    // CR LF is one line end, a lone CR another, as in files from every system.
    if (c == '\r') {
        const int next = Get();
        if (next != '\n')
            Unget(next);
    }
    return true;
}

bool FrTextReader::Next(FrTextLine* kind, double* frequency, double* magnitude, double* third) {
    std::string line;
    while (ReadLine(&line)) {
        // Ignored lines count too.
        ++lineNumber_;
        const FrTextLine k = ParseFrTextLine(line, frequency, magnitude, third);
        if (k != FrTextLine::Ignored) {
            *kind = k;
            return true;
        }
    }
    return false;
}
