// ui/EditChecks.cpp
#include "ui/EditChecks.h"

#include <charconv>
#include <climits>
#include <cstdio>

namespace {

// Reads the text of dialog edits into numbers and words the refusals. The two Parse functions
// strip the blanks around the text and judge only its form; the two Read functions call them, then
// check the range and choose between the message for malformed text and the one naming the limits.
// Results are written only on success, so the caller's value survives a refusal.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without the blanks around it.
std::string Trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

std::string IntegerRangeMessage(long long low, long long high) {
    char text[128];
    std::snprintf(text, sizeof text, "Please enter an integer between %lld and %lld.", low, high);
    return text;
}

std::string NumberRangeMessage(double low, double high) {
    char text[128];
    std::snprintf(text, sizeof text, "Please enter a number between %g and %g.", low, high);
    // snprintf follows the process locale; the dialogs always show a point.
    for (char* c = text; *c; ++c)
        if (*c == ',') *c = '.';
    return text;
}

bool ParseIntegerEdit(const std::string& text, long long* value) {
    const std::string t = Trimmed(text);
    std::size_t i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    // Refuses an empty text and a lone sign alike, as neither has a digit.
    if (i == t.size()) return false;
    // Accumulated towards the sign so that LLONG_MIN itself is reachable.
    long long v = 0;
    bool clamped = false;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        const int digit = t[i] - '0';
        // After clamping the loop still runs, so that a later character that is no digit refuses
        // the whole text.
        if (clamped) continue;
        // Tested before multiplying because signed overflow is undefined: with 922337203685477580
        // read, a 7 still fits and gives LLONG_MAX, while an 8 clamps.
        if (negative ? v < (LLONG_MIN + digit) / 10 : v > (LLONG_MAX - digit) / 10) {
            v = negative ? LLONG_MIN : LLONG_MAX;
            clamped = true;
        } else {
            v = v * 10 + (negative ? -digit : digit);
        }
    }
    *value = v;
    return true;
}

bool ParseNumberEdit(const std::string& text, double* value) {
    std::string t = Trimmed(text);
    // from_chars takes a minus but not a plus.
    if (!t.empty() && t[0] == '+' && (t.size() == 1 || t[1] != '-')) t.erase(0, 1);
    if (t.empty()) return false;
    double parsed = 0;
    const char* end = t.data() + t.size();
    const auto [stop, error] = std::from_chars(t.data(), end, parsed);
    // from_chars stops quietly at the first character it cannot use, so 5x would pass as 5 without
    // the test of `stop`.
    if (error != std::errc() || stop != end) return false;
    *value = parsed;
    return true;
}

bool ReadIntegerEdit(const std::string& text, int low, int high, int* value, std::string* message) {
    long long parsed = 0;
    // Clamped values fall outside int as well, so they get this message and not the one naming the
    // limits.
    if (!ParseIntegerEdit(text, &parsed) || parsed < INT_MIN || parsed > INT_MAX) {
        *message = kNotAnIntegerMessage;
        return false;
    }
    if (parsed < low || parsed > high) {
        *message = IntegerRangeMessage(low, high);
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

bool ReadNumberEdit(const std::string& text, double low, double high, double* value, std::string* message) {
    double parsed = 0;
    if (!ParseNumberEdit(text, &parsed)) {
        *message = kNotANumberMessage;
        return false;
    }
    // Written so that a value that is not a number fails as well.
    if (!(parsed >= low && parsed <= high)) {
        *message = NumberRangeMessage(low, high);
        return false;
    }
    *value = parsed;
    return true;
}
