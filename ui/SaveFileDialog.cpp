// ui/SaveFileDialog.cpp — the save-file dialog and the documents' Save As on it.
#include "ui/SaveFileDialog.h"

#include "ui/SaveFileName.h"
#include "ui/TextHelpers.h"

#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

// Gets a path to write from the user and saves a document there. AskSaveFilePath shows the dialog
// and lets SavedFileName settle the extension; SaveDocumentUnderChosenName feeds it from the
// document's template and then saves. An empty path means cancelled and stops the save before
// anything is written.
std::string AskSaveFilePath(wxWindow* parent, const wxString& title, const wxString& name,
                            const std::string& extension, const wxString& filter, const wxString& directory) {
    wxFileDialog dialog(parent, title, directory, name, filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    const std::string typed = dialog.GetPath().utf8_string();
    const std::string path = SavedFileName(typed, extension, filter.utf8_string());
    // The dialog asked only about the typed name; "run" turned into "run.txt" is another file, and
    // a no here counts as cancelling.
    if (path != typed && !ConfirmOverwrite(path))
        return {};
    return path;
}

bool SaveDocumentUnderChosenName(wxDocument& document) {
    wxDocTemplate* docTemplate = document.GetDocumentTemplate();
    if (!docTemplate)
        return false;
    // The first folder that is not empty wins: the template's, the document's own, then the last
    // one used.
    wxString directory = docTemplate->GetDirectory();
    if (directory.empty())
        directory = wxPathOnly(document.GetFilename());
    if (directory.empty() && document.GetDocumentManager())
        directory = document.GetDocumentManager()->GetLastDirectory();
    const std::string path = AskSaveFilePath(
        document.GetDocumentWindow(), "Save As", wxFileNameFromPath(document.GetFilename()),
        docTemplate->GetDefaultExtension().utf8_string(),
        docTemplate->GetDescription() + "|" + docTemplate->GetFileFilter(), directory);
    if (path.empty())
        return false;
    const wxString fileName = wxString::FromUTF8(path);
    if (!document.OnSaveDocument(fileName))
        return false;
    // Reached only after a successful save, so a cancelled dialog does not rename the document.
    document.SetTitle(wxFileNameFromPath(fileName));
    document.SetFilename(fileName, true);
    // Only a file the template matches can be opened again from the recent-file list.
    if (docTemplate->FileMatchesTemplate(fileName) && document.GetDocumentManager())
        document.GetDocumentManager()->AddFileToHistory(fileName);
    return true;
}
