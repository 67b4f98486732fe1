// platform/CLocaleText.cpp — "C"-locale formatting and parsing.
#include "platform/CLocaleText.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace {

locale_t CLocale() {
    // Made once, on the first call, and never freed, as every later format and parse shares it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::string CFormat(const char* format, ...) {
    // Switches the calling thread only; other threads keep their locale.
    const locale_t previous = uselocale(CLocale());
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // Measuring uses up `copy`, so `args` is still unread for the writing pass: "%.1f" of 2.5
    // measures 3 and needs 4 bytes with the terminator.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(std::size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), std::size_t(length));
    }
    va_end(args);
    uselocale(previous);
    return text;
}

bool CParseNumber(const char* text, double* value, const char** end) {
    char* stop = nullptr;
    const double parsed = strtod_l(text, &stop, CLocale());
    // No number found: `*value` and `*end` stay untouched. "2.5 dB" gives 2.5 and stops at the
    // space.
    if (stop == text)
        return false;
    *value = parsed;
    if (end)
        *end = stop;
    return true;
}
