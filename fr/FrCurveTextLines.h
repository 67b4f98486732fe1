// fr/FrCurveTextLines.h — the line grammar of frequency-response text files (.mic, FRD,
// .txt, .zma): how lines are cut and which of them carry numbers (no wx).
#pragma once

#include <istream>
#include <string>

// Cuts a stream into lines as the readers count them: a line ends at LF (a CR before it
// stays in the line), and at most 255 characters make one line; the rest of a longer
// line is read as the next. Every line read counts, from 1.
class FrTextLineReader {
public:
    explicit FrTextLineReader(std::istream& in) : in_(in) {}
    bool Next(std::string* line);
    int LineNumber() const { return lineNumber_; }

private:
    std::istream& in_;
    int lineNumber_ = 0;
};

// A line after its leading blanks, tabs, CRs and commas: one not starting with a digit or
// "." is ignored (headers, comments, empty lines, a leading sign). Otherwise up to
// `maxFields` numbers are converted ("%lg", C locale): behind each number the reader passes
// over digits, ".", "+", "-", "E" and "e", then blanks, tabs, CRs and commas. A number
// that is not finite counts as not converted. Returns -1 for an ignored line, else the
// count of numbers converted before the first that failed.
int ParseFrTextFields(const std::string& line, double* values, int maxFields);
