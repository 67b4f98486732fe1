// core/FrTextReader.cpp — lines and numbers of frequency-response text files.
#include "core/FrTextReader.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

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
    if (!((*p >= '0' && *p <= '9') || *p == '.'))
        return FrTextLine::Ignored;
    double f = 0;
    double m = 0;
    if (!ReadNumber(p, &f))
        return FrTextLine::LexicalError;
    while (IsNumberCharacter(*p))
        ++p;
    while (IsSeparator(*p))
        ++p;
    if (!ReadNumber(p, &m))
        return FrTextLine::LexicalError;
    *frequency = f;
    *magnitude = m;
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
    lines_.reset();
    file_.reset();
    if (path.empty())
        return false;
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*file)
        return false;
    file_ = std::move(file);
    lines_ = std::make_unique<TextLineReader>(*file_);
    return true;
}

void FrTextReader::Open(std::istream& in) {
    file_.reset();
    lines_ = std::make_unique<TextLineReader>(in);
}

bool FrTextReader::Next(FrTextLine* kind, double* frequency, double* magnitude, double* third) {
    if (!lines_)
        return false;
    std::string line;
    while (lines_->Next(line)) {
        const FrTextLine k = ParseFrTextLine(line, frequency, magnitude, third);
        if (k != FrTextLine::Ignored) {
            *kind = k;
            return true;
        }
    }
    return false;
}
