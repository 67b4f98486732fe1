// dunx/ImpedanceDialogs.cpp — RLC and File Info dialogs, text export and import.
#include "dunx/ImpedanceDialogs.h"

#include "dunx/DunxDoc.h"
#include "impedance/DunxSettings.h"
#include "impedance/ImpedanceText.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/SaveFileDialog.h"
#include "ui/OkButton.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/strconv.h>
#include <wx/textctrl.h>

using namespace dunx;

namespace {

// Binds menu commands on the frame to actions on the document that is current when the command is
// chosen; without such a document they do nothing. Export writes the measured curve through a save
// dialog, and import reads a file completely before it replaces that curve. The report dialog
// formats its lines once in its constructor, so that what it shows and what it copies agree. The
// info dialog keeps a pointer to the document and writes the notes back on OK, so it has to close
// before the document goes.
CDunxDoc* CurrentDocument(wxDocManager* manager) { return dynamic_cast<CDunxDoc*>(manager->GetCurrentDocument()); }

// The table is indexed by the enum's value, so its rows have to stand in the order of
// ImpedanceTextKind: a row out of place would pair a format with another's extension and filter.
// An empty path ends the command without a message.
void ExportCurve(wxFrame* frame, CDunxDoc* document, ImpedanceTextKind kind) {
    static const struct {
        const char* extension;
        const char* defaultExtension;
        const char* filter;
    } kinds[] = {{".txt", "txt", "Txt Files (*.txt)|*.txt"},
                 {".ZMA", "ZMA", "ZMA files (*.ZMA)|*.ZMA"},
                 {".csv", "csv", "CSV Files (*.csv)|*.csv"}};
    const auto& k = kinds[int(kind)];
    const std::string proposed = ExportFileName(document->GetUserReadableName().utf8_string(), k.extension);
    const std::string path = AskSaveFilePath(frame, "Save As", wxString::FromUTF8(proposed), k.defaultExtension, k.filter);
    if (path.empty()) return;
    if (!WriteImpedanceText(path, document->m_measured, kind, char(GetDecimalSeparatorChar())))
        ShowMessage("Cant create file");
}

void ImportCurve(wxFrame* frame, CDunxDoc* document) {
    wxFileDialog dialog(frame, "Open", "", "", "Impedance .ZMA files (*.txt; *.zma) | *.txt;*.zma;*.TXT;*.ZMA",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return;
    ImportImpedanceFile(document, dialog.GetPath().utf8_string());
}

}  // namespace

// The path's type and then the contents are checked first, with the points going into local
// vectors, so a refusal returns before the document is touched.
bool dunx::ImportImpedanceFile(CDunxDoc* document, const std::string& path) {
    if (!IsImpedanceTextPath(path)) {
        ShowMessage("Wrong impedance file type!");
        return false;
    }
    std::vector<float> f, m, p;
    if (!ReadImpedanceText(path, f, m, p)) return false;
    document->ResetForNewDocument();
    ImportImpedancePoints(f, m, p, document->m_measured);
    document->m_newSpectra = 0;
    document->m_notes = "Imported from: " + path;
    // Only the title names the import: the document has no file yet, so the first Save
    // asks where to write instead of replacing a .zcv of that name beside the source.
    document->SetFilename("", false);
    // wxDocument counts a document as already saved when it is unmodified and marked as saved.
    // Clearing the mark keeps Save working although Modify(false) below reports no changes.
    document->SetDocumentSaved(false);
    document->SetTitle(wxString::FromUTF8(ImportedTitle(path)));
    document->Modify(false);
    document->UpdateAllViews();
    return true;
}

// The handlers keep the frame and manager pointers, so the manager has to live as long as the
// frame can send menu events. The File menu takes ownership of the export submenu.
void dunx::AppendImpedanceFileCommands(wxFrame* frame, wxDocManager* manager, wxMenu* file) {
    auto* exports = new wxMenu;
    exports->Append(ID_EXPORT_TXT, "Commented .&TXT file");
    exports->Append(ID_EXPORT_ZMA, "Plain .&ZMA file");
    exports->Append(ID_EXPORT_CSV, "&CSV (Excel) file");
    file->AppendSubMenu(exports, "&Export as ...");
    file->Append(ID_IMPORT_TEXT, "I&mport from .txt or .zma file");
    file->Append(ID_FILE_INFO, "&Info");
    struct Export { int id; ImpedanceTextKind kind; };
    for (Export e : {Export{ID_EXPORT_TXT, ImpedanceTextKind::CommentedTxt}, Export{ID_EXPORT_ZMA, ImpedanceTextKind::PlainZma},
                     Export{ID_EXPORT_CSV, ImpedanceTextKind::Csv}}) {
        // The entry is captured by value because the loop variable is gone when the handler runs.
        frame->Bind(wxEVT_MENU, [frame, manager, e](wxCommandEvent&) {
            if (CDunxDoc* document = CurrentDocument(manager)) ExportCurve(frame, document, e.kind);
        }, e.id);
    }
    frame->Bind(wxEVT_MENU, [frame, manager](wxCommandEvent&) {
        if (CDunxDoc* document = CurrentDocument(manager)) ImportCurve(frame, document);
    }, ID_IMPORT_TEXT);
    frame->Bind(wxEVT_MENU, [frame, manager](wxCommandEvent&) {
        if (CDunxDoc* document = CurrentDocument(manager)) {
            CZcvInfo dialog(frame, document);
            dialog.ShowModal();
        }
    }, ID_FILE_INFO);
}

void dunx::AppendRlcCommand(wxFrame* frame, wxDocManager* manager, wxMenu* analyze) {
    analyze->Append(ID_ANALYZE_RLC, "&RLC impedance values at cursor position");
    frame->Bind(wxEVT_MENU, [frame, manager](wxCommandEvent&) {
        CDunxDoc* document = CurrentDocument(manager);
        if (!document || document->m_measured.count <= 0) return;
        CDlgImpReport dialog(frame, document->m_measured);
        dialog.ShowModal();
    }, ID_ANALYZE_RLC);
}

CDlgImpReport::CDlgImpReport(wxWindow* parent, const CImpCurve& curve)
    : wxDialog(parent, 171, "Impedance at cursor") {
    // A cursor outside the curve is pulled to its nearest end: with 200 points, 250 becomes 199
    // and -1 becomes 0. The inner max keeps the upper bound from falling to -1 for an empty curve,
    // since std::clamp needs its bounds in order.
    const int i = std::clamp(curve.cursor, 0, std::max(0, curve.count - 1));
    lines_ = MakeImpReport(curve.magnitude[i], curve.phase[i], curve.frequency[i]);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The rows point into lines_, which therefore has to be filled before the loop makes the
    // labels.
    const struct {
        int id;
        const std::string* text;
        bool bold;
    } rows[] = {{1129, &lines_.title, false}, {1133, &lines_.frequency, true}, {1130, &lines_.resistance, true},
                {1131, &lines_.reactive, true}, {1132, &lines_.factor, true}};
    for (const auto& row : rows) {
        auto* label = new CStaticFontColor(this, row.id, wxString::FromUTF8(*row.text), wxDefaultPosition,
                                           wxSize(420, row.bold ? 34 : 26));
        label->SetFont(wxFont(row.bold ? 18 : 14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                              row.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, false, "Arial"),
                       CStaticFontColor::kLeft | CStaticFontColor::kVCentre | CStaticFontColor::kSingleLine);
        column->Add(label, 0, wxALL | wxEXPAND, 4);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewOkButton(this), 0, wxALL, 4);
    buttons->Add(new wxButton(this, 1096, "Copy"), 0, wxALL, 4);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizerAndFit(column);
    Bind(wxEVT_BUTTON, &CDlgImpReport::OnCopy, this, 1096);
    CentreOnParent();
}

// Copies the text of the same lines the labels show. Close has to follow a successful Open even
// when SetData fails, or the clipboard would stay held; after a failed Open there is nothing to
// close.
void CDlgImpReport::OnCopy(wxCommandEvent&) {
    if (!wxTheClipboard->Open()) {
        ShowMessage("Cannot open the Clipboard");
        return;
    }
    if (!wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(ImpReportText(lines_)))))
        ShowMessage("Unable to set Clipboard data");
    wxTheClipboard->Close();
}

CZcvInfo::CZcvInfo(wxWindow* parent, CDunxDoc* document)
    : wxDialog(parent, 158, "File Info", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      document_(document) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    const std::string summary = ZcvInfoText(document->GetUserReadableName().utf8_string(), document->m_measured);
    column->Add(new wxStaticText(this, 1107, wxString::FromUTF8(summary)), 0, wxALL, 6);
    column->Add(new wxStaticText(this, wxID_ANY, "User supplied additional informations:"), 0, wxLEFT | wxRIGHT, 6);
    // The notes are Windows-1252 bytes in the file.
    notes_ = new wxTextCtrl(this, 1108, wxString(document->m_notes.c_str(), wxCSConv(wxFONTENCODING_CP1252)),
                            wxDefaultPosition, wxSize(380, 160), wxTE_MULTILINE);
    column->Add(notes_, 1, wxALL | wxEXPAND, 6);
    column->Add(CreateOkCancelRow(this), 0, wxALL | wxALIGN_RIGHT, 6);
    SetSizerAndFit(column);
    Bind(wxEVT_BUTTON, &CZcvInfo::OnOK, this, wxID_OK);
    CentreOnParent();
}

void CZcvInfo::OnOK(wxCommandEvent& event) {
    // IsModified reports edits by the user, not the text set in the constructor, so OK without an
    // edit neither rewrites the notes nor marks the document as changed.
    if (notes_->IsModified()) {
        const wxCharBuffer bytes = notes_->GetValue().mb_str(wxCSConv(wxFONTENCODING_CP1252));
        document_->m_notes = bytes.data() ? std::string(bytes.data()) : std::string();
        document_->Modify(true);
    }
    // Skip passes the event on to wxDialog, which closes the dialog; without it OK would leave it
    // open.
    event.Skip();
}
