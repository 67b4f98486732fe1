// platform/TextLines.cpp — lines of text files.
#include "platform/TextLines.h"

bool TextLineReader::Next(std::string& line) {
    using Traits = std::char_traits<char>;
    line.clear();
    if (!in_)
        return false;
    int c = in_->sbumpc();
    if (c == Traits::eof())
        return false;
    while (c != Traits::eof() && c != '\n' && c != '\r') {
        line.push_back(static_cast<char>(c));
        c = in_->sbumpc();
    }
    if (c == '\r' && in_->sgetc() == '\n')
        in_->sbumpc();
    // Some editors begin a UTF-8 file with a byte-order mark; left in place it would make
    // the first line start with neither a digit nor a letter, and hide it.
    if (lineNumber_ == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
    ++lineNumber_;
    return true;
}
