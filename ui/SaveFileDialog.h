// ui/SaveFileDialog.h — the save-file dialog every Save As and export asks through, and the
// documents' Save As on it: the name typed gets the dialog's extension only when it lacks one
// of the dialog's own (ui/SaveFileName.h).
#pragma once

#include <string>

#include <wx/string.h>

class wxDocument;
class wxWindow;

// Shows the save dialog (with the overwrite question) and returns the path to write (UTF-8),
// empty when cancelled. `extension` is the default one, without its dot; an empty `directory`
// leaves the folder to the toolkit. When the extension was added to the name typed and a file
// of that name exists, the overwrite question the dialog asked of the name typed is asked
// again of it.
std::string AskSaveFilePath(wxWindow* parent, const wxString& title, const wxString& name,
                            const std::string& extension, const wxString& filter,
                            const wxString& directory = wxString());

// The documents' Save As: asks with the document template's filter and default extension,
// saves, then names the document and its window after the file and lists it among the
// recent files. False when cancelled or not saved.
bool SaveDocumentUnderChosenName(wxDocument& document);
