// ui/HelpBook.h — a program's user manual: the help book beside the program, opened on its
// contents page in the toolkit's help viewer.
#pragma once

#include <wx/string.h>

class wxHtmlHelpController;

class CHelpBook {
public:
    // `path` is the zipped book.
    explicit CHelpBook(const wxString& path) : path_(path) {}
    ~CHelpBook();
    CHelpBook(const CHelpBook&) = delete;
    CHelpBook& operator=(const CHelpBook&) = delete;

    // Shows the contents in the viewer, which Esc closes as its close box does; a book that
    // is missing or unreadable is said so, and tried again the next time.
    void ShowContents();
    const wxString& Path() const { return path_; }
    wxHtmlHelpController* Controller() const { return help_; }

private:
    wxString path_;
    wxHtmlHelpController* help_ = nullptr;
};

// The book named `fileName` in the folder of the running program.
wxString HelpBookBesideProgram(const wxString& fileName);
