// ui/HelpBook.cpp — opening a program's help book.
#include "ui/HelpBook.h"

#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdlg.h>
#include <wx/html/helpfrm.h>
#include <wx/stdpaths.h>

CHelpBook::~CHelpBook() { delete help_; }

void CHelpBook::ShowContents() {
    if (!help_) {
        // The book is a zip archive: its pages are read through the archive handler.
        static const bool archivesReadable = [] {
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
            return true;
        }();
        (void)archivesReadable;
        help_ = new wxHtmlHelpController;
        if (!wxFileExists(path_) || !help_->AddBook(wxFileName(path_))) {
            ShowMessage(("Can't open the help file " + path_).utf8_string());
            delete help_;
            help_ = nullptr;
            return;
        }
    }
    help_->DisplayContents();
    // The viewer is made anew after each close, so each showing tells it that Esc closes
    // it (a second handler on a viewer still open is never reached: the first closes).
    wxTopLevelWindow* viewer = help_->GetFrame();
    if (!viewer)
        viewer = help_->GetDialog();
    if (viewer)
        EscapeClosesWindow(viewer);
}

wxString HelpBookBesideProgram(const wxString& fileName) {
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPathWithSep() + fileName;
}
