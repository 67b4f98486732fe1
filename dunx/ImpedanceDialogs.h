// dunx/ImpedanceDialogs.h — the RLC-at-cursor and File Info dialogs, and the frame
// commands that export and import impedance text files and open these dialogs.
#pragma once

#include "impedance/ImpedanceReport.h"

#include <wx/dialog.h>

#include <string>

class CDunxDoc;
class wxDocManager;
class wxFrame;
class wxMenu;
class wxTextCtrl;

namespace dunx {
enum ImpedanceFileCommand : int {
    ID_EXPORT_CSV = 40003,
    ID_EXPORT_TXT = 32827,
    ID_EXPORT_ZMA = 32828,
    ID_IMPORT_TEXT = 40025,
    ID_ANALYZE_RLC = 32812,
    ID_FILE_INFO = 32819,
};
// Reads a .zma or .txt file into the document's measured curve; false (document unchanged)
// after the message of a refused file.
bool ImportImpedanceFile(CDunxDoc* document, const std::string& path);
// Export, import and Info into the File menu, bound on `frame`.
void AppendImpedanceFileCommands(wxFrame* frame, wxDocManager* manager, wxMenu* file);
// "&RLC impedance values at cursor position" into the Analyze menu, bound on `frame`.
void AppendRlcCommand(wxFrame* frame, wxDocManager* manager, wxMenu* analyze);
}  // namespace dunx

// "Impedance at cursor" (dialog 171).
class CDlgImpReport : public wxDialog {
public:
    CDlgImpReport(wxWindow* parent, const CImpCurve& curve);
    const ImpReportLines& Lines() const { return lines_; }
    void OnCopy(wxCommandEvent& event);

private:
    ImpReportLines lines_;
};

// "File Info" (dialog 158): the curve's summary and the document's notes.
class CZcvInfo : public wxDialog {
public:
    CZcvInfo(wxWindow* parent, CDunxDoc* document);
    wxTextCtrl* NotesEdit() const { return notes_; }
    void OnOK(wxCommandEvent& event);

private:
    CDunxDoc* document_;
    wxTextCtrl* notes_ = nullptr;
};
