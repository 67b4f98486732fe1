// core/FrTextReader.h — the line grammar of frequency-response text files (.mic, FRD and
// two-column .txt): a frequency in Hz and a magnitude in dB a line, read by every reader of
// such files, which adds only its own point count, limits and messages.
#pragma once

#include "platform/TextLines.h"

#include <fstream>
#include <memory>
#include <string>

enum class FrTextLine {
    Data,         // a frequency and a magnitude
    Ignored,      // header, comment, empty line, or a line that starts with a sign
    LexicalError, // starts like a number, but the pair does not convert
};

// What one line (without its line end) holds, by the column grammar of ReadLineNumbers
// (platform/TextNumbers.h): a line that starts with neither a digit nor "." is ignored; a
// unit glued to the frequency ("100Hz") or a semicolon between the numbers is a lexical
// error. Whatever follows the second number (the phase column of an FRD file) is not read,
// unless the caller asks for a third column (0 when absent or unreadable, never an error).
// A number that does not fit a 32-bit float (1e999, or "inf" and "nan" as the magnitude)
// is a lexical error too: every reader keeps its points as floats, and no curve can be
// drawn or interpolated through it.
FrTextLine ParseFrTextLine(const std::string& line, double* frequency, double* magnitude,
                           double* third = nullptr);

// Reads a file by the grammar, a line at a time through the one line reader: a line ends
// at LF, CR LF or a lone CR and is read whole however long it is. Every line read counts
// in LineNumber, ignored ones too (the first line is 1), so that messages name the line an
// editor shows.
class FrTextReader {
public:
    // False when the file cannot be opened for reading.
    bool Open(const std::string& path);
    // Reads from a stream the caller keeps open while reading.
    void Open(std::istream& in);
    // The next line that is not ignored, with its pair for Data; false at the end of the file.
    bool Next(FrTextLine* kind, double* frequency, double* magnitude, double* third = nullptr);
    // The number of the line Next returned last.
    int LineNumber() const { return lines_ ? lines_->LineNumber() : 0; }

private:
    std::unique_ptr<std::ifstream> file_;
    std::unique_ptr<TextLineReader> lines_;
};
