// platform/TextLines.h — the one line reader of every text file the programs read.
#pragma once

#include <istream>
#include <string>

// Splits a text stream into lines. A line ends at LF, at CR LF or at a lone CR, so files
// from every system read alike; the last line needs no end. A line is read whole however
// long it is: a reader cut into pieces would take the tail of a long comment for a line of
// data, and one that dropped the tail would hide it. Only the stream's size bounds a line.
// A UTF-8 byte-order mark at the start of the first line is not part of it.
class TextLineReader {
public:
    explicit TextLineReader(std::istream& in) : in_(in.rdbuf()) {}

    // The next line without its line end; false at the end of the stream (an empty
    // stream has no line, a stream ending in a line end has no empty last line).
    bool Next(std::string& line);
    // Lines read so far: the number of the line Next returned last, the first being 1.
    int LineNumber() const { return lineNumber_; }

private:
    std::streambuf* in_;
    int lineNumber_ = 0;
};
