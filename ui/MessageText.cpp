// ui/MessageText.cpp — invalid UTF-8 replaced and wide lines shortened in the middle.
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

// The line cut to its first `head` and last `tail` characters around the ellipsis.
std::string Joined(const std::vector<std::string_view>& chars, std::size_t head, std::size_t tail) {
    std::string out;
    for (std::size_t i = 0; i < head; ++i)
        out += chars[i];
    out += kEllipsis;
    for (std::size_t i = chars.size() - tail; i < chars.size(); ++i)
        out += chars[i];
    return out;
}

std::string ShortenLine(const std::string& line, int maxWidth, const std::function<int(const std::string&)>& width) {
    if (width(line) <= maxWidth)
        return line;
    if (line.empty())
        return line;
    std::vector<std::string_view> chars;
    const std::string_view s = line;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = CharacterLength(s, i);
        const std::size_t take = n == 0 ? 1 : n;
        chars.push_back(s.substr(i, take));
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
    return Joined(chars, low - low / 2, low / 2);
}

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

std::string ShortenWideLines(const std::string& text, int maxWidth,
                             const std::function<int(const std::string&)>& width) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        out += ShortenLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), maxWidth,
                           width);
        if (end == std::string::npos)
            return out;
        out += '\n';
        start = end + 1;
    }
}
