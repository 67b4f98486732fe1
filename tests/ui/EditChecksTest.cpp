// Reading integers and numbers from edit texts, and the refusal texts.
#include "ui/EditChecks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

// Blanks and tabs around the number are skipped, but a leading newline is not. One sign and
// decimal digits may follow, and anything left over refuses the whole text.
TEST(EditChecks, IntegerTexts) {
    struct Case { const char* text; bool ok; long long value; };
    const Case cases[] = {
        {"42", true, 42},
        {"  42\t", true, 42},
        {"+7", true, 7},
        {"-7", true, -7},
        {"-0", true, 0},
        {"007", true, 7},
        {"9223372036854775807", true, LLONG_MAX},
        {"-9223372036854775808", true, LLONG_MIN},
        {"99999999999999999999", true, LLONG_MAX},   // clamped, not wrapped
        {"-99999999999999999999", true, LLONG_MIN},
        {"", false, 0},
        {"   ", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"12x", false, 0},
        {"1 2", false, 0},
        {"2.5", false, 0},
        {"1e3", false, 0},
        {"0x10", false, 0},
        {"+-3", false, 0},
        {"--3", false, 0},
        {"\n5", false, 0},
    };
    for (const Case& c : cases) {
        // A value no row expects, so a refused text that still wrote to the output would show up.
        long long value = -12345;
        EXPECT_EQ(ParseIntegerEdit(c.text, &value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : -12345) << '"' << c.text << '"';
    }
}

// Unlike integers, which are clamped, a number too large for its type is refused: 1e999 fails,
// although a typed inf is accepted as infinity.
TEST(EditChecks, NumberTexts) {
    struct Case { const char* text; bool ok; double value; };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"6.02", true, 6.02},
        {" \t-6.02  ", true, -6.02},
        {"+1e-7", true, 1e-7},
        {"2.5E3", true, 2500},
        {"-1e+2", true, -100},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"inf", true, inf},
        {"-inf", true, -inf},
        {"1e999", false, 0},     // too large for a double
        {"", false, 0},
        {"+", false, 0},
        {"abc", false, 0},
        {"20ms", false, 0},
        {"2,5", false, 0},
        {"1e", false, 0},
        {"0x1p3", false, 0},
        {"+-1", false, 0},
        {"1 000", false, 0},
    };
    for (const Case& c : cases) {
        double value = -12345;
        EXPECT_EQ(ParseNumberEdit(c.text, &value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : -12345) << '"' << c.text << '"';
    }
    double value = 0;
    // NaN is unequal even to itself, so it can't go through the EXPECT_EQ of the table and is
    // checked here with isnan.
    ASSERT_TRUE(ParseNumberEdit(" nan ", &value));
    EXPECT_TRUE(std::isnan(value));
}

// There are two refusals. Text that is no integer, or one beyond an int, gets the plain message;
// an int outside the limits gets the message naming them. So 1001 is told the range, while
// 2147483648 is not, though both are too large.
TEST(EditChecks, IntegerRangeIsInclusiveAndRefusalsSayWhy) {
    struct Case { const char* text; bool ok; int value; const char* message; };
    const Case cases[] = {
        {"1", true, 1, ""},
        {" 1000 ", true, 1000, ""},
        {"0", false, 0, "Please enter an integer between 1 and 1000."},
        {"1001", false, 0, "Please enter an integer between 1 and 1000."},
        {"-5", false, 0, "Please enter an integer between 1 and 1000."},
        {"2147483648", false, 0, "Please enter an integer."},   // does not fit an int
        {"-2147483649", false, 0, "Please enter an integer."},
        {"99999999999999999999", false, 0, "Please enter an integer."},
        {"12.5", false, 0, "Please enter an integer."},
        {"", false, 0, "Please enter an integer."},
    };
    for (const Case& c : cases) {
        // Both outputs start with marker values: success must leave the message alone, and refusal
        // must leave the value alone.
        int value = -1;
        std::string message = "untouched";
        EXPECT_EQ(ReadIntegerEdit(c.text, 1, 1000, &value, &message), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -1) << c.text;
        EXPECT_EQ(message, c.ok ? "untouched" : c.message) << c.text;
    }
    int value = 0;
    std::string message;
    // With the limits at the ends of int, both ends must still be accepted, so the range test may
    // not overflow or exclude them.
    EXPECT_TRUE(ReadIntegerEdit("2147483647", INT_MIN, INT_MAX, &value, &message));
    EXPECT_EQ(value, INT_MAX);
    EXPECT_TRUE(ReadIntegerEdit("-2147483648", INT_MIN, INT_MAX, &value, &message));
    EXPECT_EQ(value, INT_MIN);
    EXPECT_FALSE(ReadIntegerEdit("-1", 0, INT_MAX, &value, &message));
    EXPECT_EQ(message, "Please enter an integer between 0 and 2147483647.");
}

// What counts is whether the text parses. Both nan and inf do, so they are refused with the range
// message, whereas 1e999 fails to parse and gets the plain one. NaN needs care because it compares
// false with either limit, so a test for below low or above high would let it through. Limits
// appear in short form, 1e-7 as 1e-07.
TEST(EditChecks, NumberRangeIsInclusiveAndRefusesNotANumber) {
    struct Case { const char* text; double low, high; bool ok; double value; const char* message; };
    const Case cases[] = {
        {"-1", -1, 1, true, -1, ""},
        {"1", -1, 1, true, 1, ""},
        {"1.01", -1, 1, false, 0, "Please enter a number between -1 and 1."},
        {"-1.0001", -1, 1, false, 0, "Please enter a number between -1 and 1."},
        {"nan", -1, 1, false, 0, "Please enter a number between -1 and 1."},
        {"inf", 1e-7, 1e7, false, 0, "Please enter a number between 1e-07 and 1e+07."},
        {"0.00005", 0.0001, 10000, false, 0, "Please enter a number between 0.0001 and 10000."},
        {"x", 0, 10000, false, 0, "Please enter a number."},
        {"1e999", 0, 10000, false, 0, "Please enter a number."},
    };
    for (const Case& c : cases) {
        double value = -7;
        std::string message = "untouched";
        EXPECT_EQ(ReadNumberEdit(c.text, c.low, c.high, &value, &message), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -7) << c.text;
        EXPECT_EQ(message, c.ok ? "untouched" : c.message) << c.text;
    }
}

}  // namespace
