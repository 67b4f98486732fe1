// ui/DocumentFiles.cpp — reading and writing the documents' files.
#include "ui/DocumentFiles.h"

#include "platform/AtomicFile.h"
#include "platform/UserMessages.h"
#include "ui/WxUserMessages.h"

#include <wx/docview.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <fstream>

// Moves a document between its file and the read or write function the caller supplies, shows a
// message when opening or saving fails, and settles unsaved changes with the user.
std::string FileSystemPath(const wxString& path) { return std::string(path.fn_str()); }

bool ReadDocumentFile(const wxString& file, const std::function<bool(std::istream&)>& read) {
    std::ifstream in(FileSystemPath(file), std::ios::binary);
    if (!in) {
        ShowMessage(wxString::Format(_("File \"%s\" could not be opened for reading."), file).utf8_string());
        return false;
    }
    // A false from `read` is passed on without a message from here.
    return read(in);
}

bool WriteDocumentFile(const wxString& file, const std::function<bool(std::ostream&)>& write) {
    const bool saved = WriteFileAtomically(std::filesystem::path(FileSystemPath(file)), write);
    if (!saved)
        ShowMessage(wxString::Format(_("Failed to save document to the file \"%s\"."), file).utf8_string());
    return saved;
}

bool AskToSaveChanges(wxDocument& doc) {
    if (!doc.IsModified()) return true;
    // Lives until the function returns, so it also covers the save that Yes starts.
    const OpenBoxScope question;
    // The framework's own question, in a box of the programs' own: a long document name is
    // shortened as in every other box.
    const wxString text = wxString::Format(_("Do you want to save changes to %s?"), doc.GetUserReadableName());
    switch (wxMessageBox(MessageBoxText(text.utf8_string()), MessageBoxTitle(), wxYES_NO | wxCANCEL | wxICON_QUESTION | wxCENTRE,
                         doc.GetDocumentWindow())) {
    case wxNO:
        // The changes are given up, so the mark is cleared and the document no longer counts as
        // modified.
        doc.Modify(false);
        return true;
    case wxYES:
        return doc.Save();
    // Cancel, or closing the box, gives false and leaves the document modified.
    default:
        return false;
    }
}
