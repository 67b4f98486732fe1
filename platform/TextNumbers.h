// platform/TextNumbers.h — the numbers of a data line in the programs' column text files:
// frequency responses, impedance, target and multitone curves, time and amplitude.
#pragma once

#include <string>

// What one line (without its line end) holds, up to three numbers.
struct LineNumbers {
    bool data = false;      // false: a header, a comment, an empty line or one that starts with a sign
    int count = 0;          // the numbers converted, from the first on
    double value[3] = {0, 0, 0};
};

// Leading blanks, tabs, CRs and commas are skipped; a line that then starts with neither a
// digit nor "." is no data line. Otherwise up to `wanted` numbers (at most 3) are converted
// one after the other, each as "%lg" converts it in the "C" locale (CParseNumber). After
// each, every following digit, ".", "+", "-", "E" and "e" is passed over and the blanks,
// tabs, CRs and commas after those skipped, and the next number is converted there.
// Reading stops at the first number that does not convert, so a unit glued to a number
// ("100Hz") or a semicolon between two numbers ends it. What follows the last number
// wanted is not read. The numbers are as converted, infinities and NaN included: each
// reader decides which of them it can use.
LineNumbers ReadLineNumbers(const std::string& line, int wanted);
