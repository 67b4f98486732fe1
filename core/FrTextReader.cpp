// core/FrTextReader.cpp — lines and numbers of frequency-response text files.
#include "core/FrTextReader.h"

#include "platform/TextNumbers.h"

#include <cfloat>
#include <cmath>

namespace {

// Every reader keeps its points as floats: a number beyond their range is no number here.
bool FitsFloat(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX; }

}  // namespace

FrTextLine ParseFrTextLine(const std::string& line, double* frequency, double* magnitude, double* third) {
    const LineNumbers numbers = ReadLineNumbers(line, third ? 3 : 2);
    if (!numbers.data)
        return FrTextLine::Ignored;
    // Returning here leaves the outputs untouched, so after a LexicalError the caller's pair may
    // still hold the numbers of an earlier line. A line with only one number (count 1) is refused
    // here too.
    if (numbers.count < 2 || !FitsFloat(numbers.value[0]) || !FitsFloat(numbers.value[1]))
        return FrTextLine::LexicalError;
    *frequency = numbers.value[0];
    *magnitude = numbers.value[1];
    // The count is tested first, so value[2] counts only when a third number was read; "100 80"
    // gives 0.0.
    if (third)
        *third = numbers.count == 3 && FitsFloat(numbers.value[2]) ? numbers.value[2] : 0.0;
    return FrTextLine::Data;
}

bool FrTextReader::Open(const std::string& path) {
    // The line reader goes before the stream it reads from. After a failed open both are empty, so
    // Next returns false and LineNumber gives 0.
    lines_.reset();
    file_.reset();
    if (path.empty())
        return false;
    // Binary mode passes CR bytes through untranslated, so the line reader sees the same line ends
    // on every platform.
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*file)
        return false;
    file_ = std::move(file);
    lines_ = std::make_unique<TextLineReader>(*file_);
    return true;
}

void FrTextReader::Open(std::istream& in) {
    file_.reset();
    lines_ = std::make_unique<TextLineReader>(in);
}

bool FrTextReader::Next(FrTextLine* kind, double* frequency, double* magnitude, double* third) {
    if (!lines_)
        return false;
    std::string line;
    while (lines_->Next(line)) {
        const FrTextLine k = ParseFrTextLine(line, frequency, magnitude, third);
        // `*kind` is written only when there is a line to report; at the end of the file it keeps
        // its last value.
        if (k != FrTextLine::Ignored) {
            *kind = k;
            return true;
        }
    }
    return false;
}
