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
    ++lineNumber_;
    return true;
}
