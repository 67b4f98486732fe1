// platform/TextNumbers.cpp — numbers of column text files in the "C" locale.
#include "platform/TextNumbers.h"

#include "platform/CLocaleText.h"

#include <algorithm>

namespace {

// Reads up to three numbers off one text line with a pointer that walks its terminated buffer;
// neither character test accepts the terminator, so the skipping stops there.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ','; }

bool IsNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'E' || c == 'e';
}

}  // namespace

LineNumbers ReadLineNumbers(const std::string& line, int wanted) {
    LineNumbers numbers;
    const char* p = line.c_str();
    while (IsSeparator(*p))
        ++p;
    if (!((*p >= '0' && *p <= '9') || *p == '.'))
        return numbers;
    numbers.data = true;
    wanted = std::clamp(wanted, 0, 3);
    while (numbers.count < wanted && CParseNumber(p, &numbers.value[numbers.count], nullptr)) {
        ++numbers.count;
        // After "12-5 20" has given 12, all of "12-5" is passed over, so the second number is 20.
        while (IsNumberCharacter(*p))
            ++p;
        while (IsSeparator(*p))
            ++p;
    }
    return numbers;
}
