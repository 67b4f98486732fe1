// A message's text made fit to show: bytes that are not UTF-8 replaced one by one, and words
// too wide for a box shortened in their middle, measured here at 10 or 11 pixels a character.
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

// The longest texts the programs show, for screens 1024, 1280 and 1600 px wide: half the screen
// is the most a word may take, measured in a large bold face of about 11 px a character. The
// box wraps the lines; only a word wider than that (a path) may lose its middle. Every other
// word, every number and every space and line end is shown as it is.
TEST(MessageText, EveryWordButAWidePathSurvivesOnEveryScreen) {
    const std::string longPath = "/home/user/measurements/2026-12/" + std::string(300, 'a') + "/curve2.txt";
    const std::string texts[] = {
        "Start and stop frequencies must overlap 2.93 - 21769 Hz at this sampling rate and FFT size!",
        "Start and stop frequencies must overlap 5.86 - 43538 Hz at this sampling rate and FFT size!",
        "Start and stop frequencies must overlap 0.34 - 20000 Hz at this sampling rate and FFT size!",
        "Estimated input full scale is out of range (1 to 100000 mV, L/R difference -50 to 50 dB)!\n"
        "Please check the known input voltage and the input level.",
        "Estimated microphone sensitivity is out of range (0.0001 to 10000 mV/Pa)!\n"
        "Please check the input full scale, the gain and the calibrator level.",
        "Max. output voltage (stop value) too high for current power amp. gain!\n\n Enter Vmax < 12.345678V rms",
        "Error (the server does not answer) initializing driver (default).",
        "Error (the server studio-interface-main-48k does not answer) initializing driver (studio-interface-main-48k).",
        "ASIO driver (default) does not support requested num. channels (2) + offset (4294967295).",
        "Error: Small Time-Bandwith product!\r\n       Enlarge sequence length,\r\n       or lower sampling frequency!",
        "R = 1000000015047466223140864.00 Ohm, L = 0.000001 mH, C = 1000000015047466.00 uF",
        "Can't open file: " + longPath,
        "Lexical error\n" + longPath + "\nline 3",
    };
    const auto elevenPerCharacter = [](const std::string& s) { return 11 * Characters(s); };
    for (int screen : {1024, 1280, 1600}) {
        const int limit = screen / 2;
        for (const std::string& text : texts) {
            const std::string shown = ShortenWideWords(text, limit, elevenPerCharacter);
            if (text.find(longPath) == std::string::npos) {
                EXPECT_EQ(shown, text) << screen;
                continue;
            }
            // Only the path changed, to its start and its end around "...", as wide as fits.
            const std::size_t at = text.find(longPath);
            ASSERT_EQ(shown.substr(0, at), text.substr(0, at)) << screen << ' ' << shown;
            const std::size_t after = shown.find_first_of(" \n", shown.find("..."));
            const std::string path = shown.substr(at, after == std::string::npos ? std::string::npos : after - at);
            EXPECT_EQ(shown.substr(at + path.size()), text.substr(at + longPath.size())) << screen << ' ' << shown;
            const std::size_t cut = path.find("...");
            ASSERT_NE(cut, std::string::npos) << screen << ' ' << path;
            const std::string head = path.substr(0, cut), tail = path.substr(cut + 3);
            EXPECT_EQ(longPath.rfind(head, 0), 0u) << screen << ' ' << path;
            EXPECT_EQ(longPath.substr(longPath.size() - tail.size()), tail) << screen << ' ' << path;
            EXPECT_EQ(head.rfind("/home/user/", 0), 0u) << screen << ' ' << path;
            EXPECT_EQ(tail.substr(tail.size() - 11), "/curve2.txt") << screen << ' ' << path;
            EXPECT_LE(elevenPerCharacter(path), limit) << screen << ' ' << path;
            EXPECT_GT(elevenPerCharacter(path), limit - 11) << screen << ' ' << path;  // as much as fits
        }
    }
}

TEST(MessageText, AWidePathKeepsItsStartAndEndAndTheLineItsWords) {
    const std::string path = "/home/user/" + std::string(400, 'x') + "/curve.txt";
    const std::string shortened = ShortenWideWords("Can't open file: " + path, 300, TenPerCharacter);
    EXPECT_EQ(shortened.rfind("Can't open file: /home/user/", 0), 0u) << shortened;
    EXPECT_EQ(shortened.substr(shortened.size() - 10), "/curve.txt") << shortened;
    const std::string shownPath = shortened.substr(17);
    EXPECT_EQ(TenPerCharacter(shownPath), 300) << shownPath;
    EXPECT_NE(shownPath.find("x...x"), std::string::npos) << shownPath;

    // Short words, empty lines and runs of spaces stay as they are.
    EXPECT_EQ(ShortenWideWords("short\n\nlines  and\ttabs", 60, TenPerCharacter), "short\n\nlines  and\ttabs");

    // Characters of two, three and four bytes are kept whole.
    std::string wide;
    for (int i = 0; i < 100; ++i)
        wide += "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xA4";
    const std::string cut = ShortenWideWords(wide, 255, TenPerCharacter);
    EXPECT_EQ(ReplaceInvalidUtf8(cut), cut);
    EXPECT_EQ(TenPerCharacter(cut), 250);
}

// A number is never cut: a word that is one stays whole however wide, and a cut through a
// wide word moves off any number it would split, so that no fragment reads as another value.
TEST(MessageText, NoNumberIsCut) {
    for (const char* number : {"1000000015047466219876688855040.00", "(1000000015047466223140864.00", "-1.5e+30%"})
        EXPECT_EQ(ShortenWideWords(number, 50, TenPerCharacter), number);

    struct Case { std::string word, shown; };
    const Case cases[] = {
        // Nine characters each side fit: kept as they fall, the cut between letters.
        {"/data/abcdefghijklmnopqrstuvwxyz/f.txt", "/data/abc...xyz/f.txt"},
        // The head would end in 123|4 and the tail start in 345|678: both go whole with the middle.
        {"/data/1234abcdefghijklmnopqrstuvw345678_f.txt", "/data/..._f.txt"},
        // A decimal number is one: the head would end in "2.", which is neither 2 nor 2.93.
        {"/data/a2.93bcdefghijklmnopqrstuvwxyz.txt", "/data/a...vwxyz.txt"},
    };
    for (const Case& c : cases) {
        const std::string shown = ShortenWideWords(c.word, 210, TenPerCharacter);
        EXPECT_EQ(shown, c.shown) << c.word;
    }
}

// A sign before a digit and an exponent after one belong to the number: a cut that would part
// them from it moves off the whole number, at either end of the kept text. An "e" or a dash
// that no digits hold is a letter like any other.
TEST(MessageText, ASignAndAnExponentStayWithTheirNumber) {
    struct Case { std::string word; int maxWidth; std::string shown; };
    const Case cases[] = {
        // The head would end in "2.5e" (read as 2.5) or "2.5E" before the exponent's digits.
        {"/data/run_2.5e-3_abcdefghijklmnopqrstuvwxyz.txt", 300, "/data/run_...rstuvwxyz.txt"},
        {"/data/run_2.5E3_abcdefghijklmnopqrstuvwxyz.txt", 300, "/data/run_...rstuvwxyz.txt"},
        // The tail would start at the digits of -1234.5 or of 2.5e-3's exponent.
        {"/data/abcdefghijklmnopqrstuvwxyz_loudspeaker_gain-1234.5dB", 200, "/data/abc...dB"},
        {"/data/abcdefghijklmnopqrstuvwxyz_run_2.5e-3_f.txt", 200, "/data/abc..._f.txt"},
        // A number at the start of the word: its sign alone is not left in front of the cut.
        {"-1234567890_abcdefghijklmnopqrstuvwxyz", 210, "...rstuvwxyz"},
        // A signed number wholly inside the kept head stays as it is.
        {"-25.5dB_abcdefghijklmnopqrstuvwxyz.txt", 210, "-25.5dB_a...vwxyz.txt"},
        // An "e" after a digit but before no digit is a letter: the cut may fall before it.
        {"/data/run_2.5e_xabcdefghijklmnopqrstuvwxyz.txt", 280, "/data/run_2.5...stuvwxyz.txt"},
        // A dash before no digit is no sign: the cut may fall after a digit before it.
        {"/data/run1-abcdefghijklmnopqrstuvwxyz.txt", 220, "/data/run1...vwxyz.txt"},
        // A number that starts with a bare point is one, its sign with it: the tail would start
        // at "125dB" (read as 125) or ".5dB" (which lost its sign).
        {"/data/abcdefghijklmnopqrstuvwxyz_.125dB", 130, "/data...dB"},
        {"/data/abcdefghijklmnopqrstuvwxyz_offset_-.5dB", 110, "/dat...dB"},
        // After a letter too: "file.125" cut to "...125" would read as 125.
        {"/data/abcdefghijklmnopqrstuvwxyz_file.125", 100, "/dat..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenWideWords(c.word, c.maxWidth, TenPerCharacter), c.shown) << c.word;
}
