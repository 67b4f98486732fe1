// ui/MessageText.cpp — invalid UTF-8 replaced and words too wide for a box shortened in their middle.
#include "ui/MessageText.h"

#include <vector>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kEllipsis = "...";

// The length of the well-formed UTF-8 character at `i`, 0 when the byte there starts none.
std::size_t CharacterLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;        // no overlong forms
        if (c == 0xED) high = 0x9F;       // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;       // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

// The word cut to its first `head` and last `tail` characters around the ellipsis.
std::string Joined(const std::vector<std::string_view>& chars, std::size_t head, std::size_t tail) {
    std::string out;
    for (std::size_t i = 0; i < head; ++i)
        out += chars[i];
    out += kEllipsis;
    for (std::size_t i = chars.size() - tail; i < chars.size(); ++i)
        out += chars[i];
    return out;
}

bool IsDigit(std::string_view c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9'; }
bool IsSign(std::string_view c) { return c == "-" || c == "+"; }

// Whether characters[at] belongs to a number: a digit, a decimal or thousands separator
// between two digits, a sign before a digit, or the "e" of an exponent (a digit before it, a
// digit or a signed digit after it). Without its sign or its exponent, what is left of a
// number reads as another value: "gain-12" as a gain of 12, "2.5e-3" as 2.5. A dash after a
// digit is no sign but joins two numbers (a date, a range), each of which reads as itself.
// A point before a digit with no digit before it starts a number too (".5", "-.5", "x.5"): cut
// after it, the rest reads as a whole number.
bool InNumber(const std::vector<std::string_view>& characters, std::size_t at) {
    const auto digitAt = [&](std::size_t i) { return i < characters.size() && IsDigit(characters[i]); };
    const auto leadingPointAt = [&](std::size_t i) {
        return i < characters.size() && characters[i] == "." && digitAt(i + 1) && !(i > 0 && digitAt(i - 1));
    };
    const std::string_view c = characters[at];
    if (IsDigit(c))
        return true;
    if (c == "." || c == ",")
        return (at > 0 && digitAt(at - 1) && digitAt(at + 1)) || leadingPointAt(at);
    if (IsSign(c))
        return (digitAt(at + 1) || leadingPointAt(at + 1)) && !(at > 0 && digitAt(at - 1));
    if (c == "e" || c == "E")
        return at > 0 && digitAt(at - 1) &&
               (digitAt(at + 1) || (at + 1 < characters.size() && IsSign(characters[at + 1]) && digitAt(at + 2)));
    return false;
}

// Whether a cut between characters[at - 1] and characters[at] would split a number.
bool SplitsNumber(const std::vector<std::string_view>& characters, std::size_t at) {
    return at > 0 && at < characters.size() && InNumber(characters, at - 1) && InNumber(characters, at);
}

// A word that reads as a number: a digit and no letter but an exponent's (bracketed, signed,
// with a per cent sign or a unit's punctuation around it).
bool IsNumberWord(std::string_view word) {
    bool digit = false;
    for (char c : word) {
        digit = digit || (c >= '0' && c <= '9');
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter && c != 'e' && c != 'E')
            return false;
    }
    return digit;
}

std::string ShortenWord(std::string_view word, int maxWidth, const std::function<int(const std::string&)>& width) {
    if (word.empty() || IsNumberWord(word) || width(std::string(word)) <= maxWidth)
        return std::string(word);
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < word.size();) {
        const std::size_t n = CharacterLength(word, i);
        const std::size_t take = n == 0 ? 1 : n;
        chars.push_back(word.substr(i, take));
        i += take;
    }
    // The longest cut that fits, found by halving over the characters kept; the head takes
    // the odd one.
    std::size_t low = 0, high = chars.size() - 1;
    while (low < high) {
        const std::size_t kept = (low + high + 1) / 2;
        if (width(Joined(chars, kept - kept / 2, kept / 2)) <= maxWidth)
            low = kept;
        else
            high = kept - 1;
    }
    // A number the cut would split goes whole with the middle: "2...9" would read as a value.
    std::size_t head = low - low / 2, tail = low / 2;
    while (SplitsNumber(chars, head))
        --head;
    while (SplitsNumber(chars, chars.size() - tail))
        --tail;
    return Joined(chars, head, tail);
}

bool IsWordBreak(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::string ReplaceInvalidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = CharacterLength(bytes, i);
        if (n == 0) {
            out += kReplacement;
            ++i;
        } else {
            out += bytes.substr(i, n);
            i += n;
        }
    }
    return out;
}

std::string ShortenWideWords(const std::string& text, int maxWidth,
                             const std::function<int(const std::string&)>& width) {
    std::string out;
    out.reserve(text.size());
    const std::string_view s = text;
    for (std::size_t at = 0; at < s.size();) {
        std::size_t end = at;
        if (IsWordBreak(s[at])) {
            while (end < s.size() && IsWordBreak(s[end]))
                ++end;
            out += s.substr(at, end - at);
        } else {
            while (end < s.size() && !IsWordBreak(s[end]))
                ++end;
            out += ShortenWord(s.substr(at, end - at), maxWidth, width);
        }
        at = end;
    }
    return out;
}
