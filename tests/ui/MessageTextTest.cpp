// A message's text made fit to show: bytes that are not UTF-8 replaced one by one, and lines
// wider than the limit shortened in the middle, measured here at 10 pixels a character.
#include "ui/MessageText.h"

#include <gtest/gtest.h>

#include <string>

namespace {
const std::string kR = "\xEF\xBF\xBD";  // U+FFFD

int Characters(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}
int TenPerCharacter(const std::string& s) { return 10 * Characters(s); }
}  // namespace

TEST(MessageText, BytesThatAreNotUtf8AreReplacedOneByOne) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"Can't open file: /home/a/curve.txt", "Can't open file: /home/a/curve.txt"},
        {"Can't open file: /home/a/k\xE4yr\xE4.txt", "Can't open file: /home/a/k" + kR + "yr" + kR + ".txt"},
        {"Mikrofon \xC3\xA4 \xE2\x82\xAC \xF0\x9F\x8E\xA4", "Mikrofon \xC3\xA4 \xE2\x82\xAC \xF0\x9F\x8E\xA4"},
        {"\xFF\xFE", kR + kR},
        {"cut \xE2\x82", "cut " + kR + kR},             // a character that the text ends inside
        {"\xC0\xAF overlong", kR + kR + " overlong"},    // '/' written in two bytes
        {"\xED\xA0\x80", kR + kR + kR},                  // a surrogate
        {"\xF4\x90\x80\x80", kR + kR + kR + kR},         // above U+10FFFF
        {"\x80 lone", kR + " lone"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceInvalidUtf8(c.in), c.out) << c.in;
}

TEST(MessageText, WideLinesKeepTheirStartAndEnd) {
    const std::string path = "/home/user/" + std::string(400, 'x') + "/curve.txt";
    const std::string shortened = ShortenWideLines("Can't open file: " + path, 800, TenPerCharacter);
    EXPECT_LE(TenPerCharacter(shortened), 800);
    EXPECT_GE(TenPerCharacter(shortened), 790);  // as much as fits
    EXPECT_EQ(shortened.rfind("Can't open file: /home/user/", 0), 0u) << shortened;
    EXPECT_EQ(shortened.substr(shortened.size() - 10), "/curve.txt") << shortened;
    EXPECT_NE(shortened.find("..."), std::string::npos);

    // Every line on its own: short ones stay, and so does the line structure.
    const std::string text = "Lexical error\n" + path + "\nline 3";
    const std::string fitted = ShortenWideLines(text, 300, TenPerCharacter);
    EXPECT_EQ(fitted.rfind("Lexical error\n/home/user/", 0), 0u) << fitted;
    EXPECT_EQ(fitted.substr(fitted.size() - 17), "/curve.txt\nline 3");
    EXPECT_EQ(ShortenWideLines("short\n\nlines", 300, TenPerCharacter), "short\n\nlines");

    // Characters of two, three and four bytes are kept whole.
    std::string wide;
    for (int i = 0; i < 100; ++i)
        wide += "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xA4";
    const std::string cut = ShortenWideLines(wide, 255, TenPerCharacter);
    EXPECT_EQ(ReplaceInvalidUtf8(cut), cut);
    EXPECT_EQ(TenPerCharacter(cut), 250);
}
