// The numbers of a data line in the column text files: which lines hold data, where each
// number starts and where reading stops.
#include "platform/TextNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(ReadLineNumbers, DataLinesAndWhereReadingStops) {
    const double inf = INFINITY;
    const struct {
        const char* line;
        int wanted;
        bool data;
        std::vector<double> numbers;
    } cases[] = {
        {"", 2, false, {}},
        {"Frequency(Hz) Magnitude(dB)", 2, false, {}},
        {"* comment 100 2", 2, false, {}},
        {"-5 3", 2, false, {}},  // a leading sign marks no data line
        {"+5 3", 2, false, {}},
        {" ,\t\r100 2.5", 2, true, {100, 2.5}},
        {".5e3, -1.5E-2\t7", 3, true, {500, -0.015, 7}},
        {"100 3 45", 2, true, {100, 3}},  // what follows the last number wanted is not read
        {"100 3", 1, true, {100}},
        {"100 3", 3, true, {100, 3}},  // a missing column stops reading, it is no error here
        {"1,5 2", 2, true, {1, 5}},  // a comma separates, it is no decimal point
        {"100Hz 3", 2, true, {100}},  // a glued unit ends reading
        {"100;3", 2, true, {100}},
        {"100 x 3", 2, true, {100}},
        {"100 +3", 2, true, {100, 3}},
        {"100 inf", 2, true, {100, inf}},  // converted as they are: each reader judges them
        {"1e999 -1e999", 2, true, {inf, -inf}},
    };
    for (const auto& c : cases) {
        const LineNumbers read = ReadLineNumbers(c.line, c.wanted);
        EXPECT_EQ(read.data, c.data) << '"' << c.line << '"';
        ASSERT_EQ(read.count, static_cast<int>(c.numbers.size())) << '"' << c.line << '"';
        for (int i = 0; i < read.count; ++i)
            EXPECT_DOUBLE_EQ(read.value[i], c.numbers[i]) << '"' << c.line << "\" number " << i;
    }
}

TEST(ReadLineNumbers, NanIsConvertedAndAtMostThreeNumbersAreRead) {
    const LineNumbers nan = ReadLineNumbers("100 nan", 2);
    ASSERT_EQ(nan.count, 2);
    EXPECT_TRUE(std::isnan(nan.value[1]));
    EXPECT_EQ(ReadLineNumbers("1 2 3 4 5", 9).count, 3);
    EXPECT_EQ(ReadLineNumbers("1 2", -1).count, 0);
}

}  // namespace
