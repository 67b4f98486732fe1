// The line reader of every text format: where lines end, how long a line may be, and the
// byte-order mark some editors put before the first line.
#include "platform/TextLines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Drains a reader over `text` until Next returns false, collecting the lines in order;
// `lastNumber`, when given, receives the reader's line count at that point.
std::vector<std::string> LinesOf(const std::string& text, int* lastNumber = nullptr) {
    std::istringstream in(text);
    TextLineReader reader(in);
    std::vector<std::string> lines;
    for (std::string line; reader.Next(line);)
        lines.push_back(line);
    // Read after the call that found no more lines, so a failed Next that still counted would show
    // up here as one too many.
    if (lastNumber)
        *lastNumber = reader.LineNumber();
    return lines;
}

}  // namespace

TEST(TextLineReader, LineEndsAndLongLines) {
    const std::string longComment = "#" + std::string(299, 'x');
    // One '#' and 254 more make exactly 255 characters, so text appended to it starts at character
    // 256; longComment is 300 long in the same way.
    const std::string piece255 = "#" + std::string(254, 'y');
    const std::string huge(100000, '7');
    const struct {
        const char* name;
        // A std::string, not a C string, so that the NUL case keeps all five of its bytes.
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty stream", "", {}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"no end after the last line", "a\nb", {"a", "b"}},
        {"CR, LF and CR LF mixed; LF CR is two ends", "a\rb\nc\r\nd\n\re\r", {"a", "b", "c", "d", "", "e"}},
        {"CR CR LF: an empty line between", "a\r\r\nb", {"a", "", "b"}},
        {"only line ends", "\n\r\n\r", {"", "", ""}},
        {"a CR at the very end", "a\r", {"a"}},
        {"a 300-character line is one line", longComment + "\n50 1\n", {longComment, "50 1"}},
        {"data after 255 characters stays on its line", piece255 + "440 -1.5\n60 1",
         {piece255 + "440 -1.5", "60 1"}},
        {"a line of exactly 255 characters and a lone CR", piece255 + "\r70 1\r", {piece255, "70 1"}},
        {"a line far beyond any buffer", huge + "\r\n1", {huge, "1"}},
        {"a NUL byte stays inside its line", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
        {"a byte-order mark before the first line is no part of it", "\xEF\xBB\xBF" "10 6.5\n20 7", {"10 6.5", "20 7"}},
        {"a byte-order mark alone is an empty first line", "\xEF\xBB\xBF\r\n1", {"", "1"}},
        {"only the file's first mark goes", "\xEF\xBB\xBF\xEF\xBB\xBF" "1\n\xEF\xBB\xBF" "2",
         {"\xEF\xBB\xBF" "1", "\xEF\xBB\xBF" "2"}},
        {"the mark's first two bytes alone stay", "\xEF\xBB" "1", {"\xEF\xBB" "1"}},
    };
    for (const auto& c : cases) {
        // No line count can be -1, so the empty stream's expected 0 has to come from the reader.
        int last = -1;
        const std::vector<std::string> lines = LinesOf(c.text, &last);
        EXPECT_EQ(lines, c.lines) << c.name;
        // "a\r\r\nb" must give 3: the empty line counts, and its CR LF counts as one end.
        EXPECT_EQ(last, static_cast<int>(c.lines.size())) << c.name << ": every line counts once";
    }
}

TEST(TextLineReader, StopsAtTheEndAndStaysThere) {
    // The "2" has no line end, yet the second Next must still deliver it.
    std::istringstream in("1\n2");
    TextLineReader reader(in);
    std::string line;
    ASSERT_TRUE(reader.Next(line));
    ASSERT_TRUE(reader.Next(line));
    EXPECT_FALSE(reader.Next(line));
    // `line` held "2" before the failed call, so that call must have cleared it.
    EXPECT_TRUE(line.empty());
    EXPECT_FALSE(reader.Next(line));
    // Two failed calls have passed by now, and neither may raise the count.
    EXPECT_EQ(reader.LineNumber(), 2);
}
