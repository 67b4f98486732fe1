// tarvi/TarviDoc.cpp — the document's life cycle on the framework and its commands.
#include "tarvi/TarviDoc.h"

#include "fr/AnalysisParamDialogs.h"
#include "fr/FrCompData.h"
#include "platform/AtomicFile.h"
#include "platform/UserMessages.h"
#include "ui/DocumentFiles.h"
#include "ui/SaveFileDialog.h"
#include "tarvi/ScaleMagnDlg.h"
#include "steppedsine/TarviFormat.h"
#include "steppedsine/TarviSettings.h"
#include "tarvi/TarviView.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/intl.h>

#include <filesystem>
#include <fstream>

using namespace tarvi;

// Connects the document to the framework: menu commands, their enabled states, and the opening and
// saving of files. A command that edits the record calls its worker first, and RecordChanged
// follows only on success. Overlay commands and Undo repaint the views without setting the
// modified flag. The update handlers all ask Idle, so the entries they cover are greyed while a
// measurement runs.
wxIMPLEMENT_DYNAMIC_CLASS(CTarviDoc, wxDocument);

// A command and its enabled state are separate entries, so a new command needs an update entry as
// well if it is to be greyed during a measurement or without data. The five exports share one
// handler, which tells them apart by id.
wxBEGIN_EVENT_TABLE(CTarviDoc, wxDocument)
    EVT_MENU_RANGE(ID_SMOOTH_1, ID_SMOOTH_3, CTarviDoc::OnSmooth)
    EVT_MENU(ID_CUT_BELOW_CURSOR, CTarviDoc::OnCutBelowCursor)
    EVT_MENU(ID_CUT_ABOVE_CURSOR, CTarviDoc::OnCutAboveCursor)
    EVT_MENU(ID_SCALE_LEVEL, CTarviDoc::OnScaleLevel)
    EVT_MENU(ID_BOX_DIFFRACTION, CTarviDoc::OnBoxDiffraction)
    EVT_MENU(ID_APPLY_FR_COMPENSATION, CTarviDoc::OnApplyFrCompensation)
    EVT_MENU(ID_UNDO, CTarviDoc::OnUndo)
    EVT_MENU(ID_SET_AS_OVERLAY, CTarviDoc::OnSetAsOverlay)
    EVT_MENU(ID_LOAD_OVERLAY, CTarviDoc::OnLoadOverlay)
    EVT_MENU(ID_DELETE_ALL_OVERLAYS, CTarviDoc::OnDeleteAllOverlays)
    EVT_MENU(ID_DELETE_LAST_OVERLAY, CTarviDoc::OnDeleteLastOverlay)
    EVT_MENU(ID_EXPORT_MAGN_PHASE_TXT, CTarviDoc::OnExport)
    EVT_MENU(ID_EXPORT_MAGN_PHASE_FRD, CTarviDoc::OnExport)
    EVT_MENU(ID_EXPORT_MAGN_DIST_TXT, CTarviDoc::OnExport)
    EVT_MENU(ID_EXPORT_MAGN_PHASE_CSV, CTarviDoc::OnExport)
    EVT_MENU(ID_EXPORT_MAGN_DIST_CSV, CTarviDoc::OnExport)
    EVT_MENU(ID_FILE_INFO, CTarviDoc::OnFileInfo)
    EVT_UPDATE_UI_RANGE(ID_SMOOTH_1, ID_SMOOTH_3, CTarviDoc::OnUpdateSmooth)
    EVT_UPDATE_UI(ID_CUT_BELOW_CURSOR, CTarviDoc::OnUpdateNeedsData)
    EVT_UPDATE_UI(ID_CUT_ABOVE_CURSOR, CTarviDoc::OnUpdateNeedsData)
    EVT_UPDATE_UI(ID_SCALE_LEVEL, CTarviDoc::OnUpdateNeedsData)
    EVT_UPDATE_UI(ID_BOX_DIFFRACTION, CTarviDoc::OnUpdateNeedsData)
    EVT_UPDATE_UI(ID_APPLY_FR_COMPENSATION, CTarviDoc::OnUpdateNeedsData)
    EVT_UPDATE_UI(ID_EXPORT_MAGN_PHASE_TXT, CTarviDoc::OnUpdateNeedsData)
    EVT_UPDATE_UI(ID_EXPORT_MAGN_PHASE_FRD, CTarviDoc::OnUpdateNeedsData)
    EVT_UPDATE_UI(ID_EXPORT_MAGN_DIST_TXT, CTarviDoc::OnUpdateNeedsData)
    EVT_UPDATE_UI(ID_EXPORT_MAGN_PHASE_CSV, CTarviDoc::OnUpdateNeedsData)
    EVT_UPDATE_UI(ID_EXPORT_MAGN_DIST_CSV, CTarviDoc::OnUpdateNeedsData)
    EVT_UPDATE_UI(ID_FILE_INFO, CTarviDoc::OnUpdateNeedsData)
    EVT_UPDATE_UI(ID_UNDO, CTarviDoc::OnUpdateUndo)
    EVT_UPDATE_UI(ID_DELETE_ALL_OVERLAYS, CTarviDoc::OnUpdateOverlayDelete)
    EVT_UPDATE_UI(ID_DELETE_LAST_OVERLAY, CTarviDoc::OnUpdateOverlayDelete)
    EVT_UPDATE_UI(ID_SET_AS_OVERLAY, CTarviDoc::OnUpdateIdle)
    EVT_UPDATE_UI(ID_LOAD_OVERLAY, CTarviDoc::OnUpdateIdle)
    EVT_UPDATE_UI(wxID_NEW, CTarviDoc::OnUpdateIdle)
    EVT_UPDATE_UI(wxID_OPEN, CTarviDoc::OnUpdateIdle)
    EVT_UPDATE_UI(wxID_SAVE, CTarviDoc::OnUpdateIdle)
    EVT_UPDATE_UI(wxID_SAVEAS, CTarviDoc::OnUpdateIdle)
wxEND_EVENT_TABLE()

namespace {

// The text export of magnitude and phase is the default case, so an export id added to the table
// but not here would produce that format.
TarviExport ExportOf(int id) {
    switch (id) {
    case ID_EXPORT_MAGN_PHASE_FRD: return TarviExport::MagnPhaseFrd;
    case ID_EXPORT_MAGN_DIST_TXT: return TarviExport::MagnDistTxt;
    case ID_EXPORT_MAGN_PHASE_CSV: return TarviExport::MagnPhaseCsv;
    case ID_EXPORT_MAGN_DIST_CSV: return TarviExport::MagnDistCsv;
    default: return TarviExport::MagnPhaseTxt;
    }
}

bool Idle() { return MeasurementRunning == 0; }

}  // namespace

bool CTarviDoc::OnNewDocument() {
    if (!wxDocument::OnNewDocument())
        return false;
    // Runs only after the base class has agreed. The modified flag is cleared after the reset, so
    // that an empty document does not count as unsaved work.
    NewDocument();
    SetTitle("Untitled");
    Modify(false);
    UpdateAllViews();
    return true;
}

bool CTarviDoc::DoOpenDocument(const wxString& file) {
    // A failed read returns here, before the name, title, modified flag and views are touched.
    if (!ReadDocumentFile(file, [this](std::istream& in) { return ReadDocument(in); }))
        return false;
    m_current.name = FileNameFromPath(FileSystemPath(file));
    // The framework names the document after the file once this returns.
    SetTitle(wxString());
    Modify(false);
    UpdateAllViews(nullptr, FileLoadedHint());
    return true;
}

bool CTarviDoc::SaveAs() { return SaveDocumentUnderChosenName(*this); }

bool CTarviDoc::OnSaveModified() { return AskToSaveChanges(*this); }

bool CTarviDoc::DoSaveDocument(const wxString& file) {
    // The record's name follows the chosen file, so after Save As it carries the new name.
    m_current.name = FileNameFromPath(FileSystemPath(file));
    return WriteDocumentFile(file, [this](std::ostream& out) { return WriteDocument(out); });
}

// The common end of a successful edit. The level-scaling dialog calls it too, from outside the
// menu handlers.
void CTarviDoc::RecordChanged() {
    Modify(true);
    UpdateAllViews();
}

void CTarviDoc::OnSmooth(wxCommandEvent& event) {
    // The distance from the first id, plus 1, is the argument: ID_SMOOTH_1 gives 1 and, with
    // consecutive ids, ID_SMOOTH_3 gives 3.
    if (Smooth(event.GetId() - ID_SMOOTH_1 + 1))
        RecordChanged();
}

void CTarviDoc::OnCutBelowCursor(wxCommandEvent&) {
    if (CutBelowCursor())
        RecordChanged();
}

void CTarviDoc::OnCutAboveCursor(wxCommandEvent&) {
    if (CutAboveCursor())
        RecordChanged();
}

void CTarviDoc::OnScaleLevel(wxCommandEvent&) {
    // No RecordChanged follows here, because the dialog reports each successful shift to this
    // document itself while it is still open.
    ScaleMagnDlg dialog(wxTheApp->GetTopWindow(), this);
    dialog.ShowModal();
}

void CTarviDoc::OnBoxDiffraction(wxCommandEvent&) {
    int form = 0;
    float width = 0;
    // The order of the two calls matters: a dismissed dialog ends the test, so the zero width and
    // form above are never applied.
    if (RunBoxDiffractionDialog(wxTheApp->GetTopWindow(), &form, &width, TarviDiffrEqConfig()) &&
        ApplyBoxDiffraction(width, form))
        RecordChanged();
}

void CTarviDoc::OnApplyFrCompensation(wxCommandEvent&) {
    // The menu entry is already greyed during a measurement; this test also stops a command that
    // arrives by another way.
    if (!Idle())
        return;
    CFrCompData& mic = GetMicFrComp();
    // The microphone's own setting for responses is passed along as a flag, and the record counts
    // as changed only if the call reports success.
    if (ApplyFrCompensation(mic, mic.UseForResponses != 0))
        RecordChanged();
}

void CTarviDoc::OnUndo(wxCommandEvent&) {
    // The modified flag stays as it is: Undo is a change too.
    if (Undo())
        UpdateAllViews();
}

void CTarviDoc::OnSetAsOverlay(wxCommandEvent&) {
    if (AddCurrentAsOverlay())
        UpdateAllViews();
}

void CTarviDoc::LoadOverlayFile(const wxString& path) {
    // Binary mode keeps the platform from translating line ends inside the data. Being apart from
    // the menu handler, this method can load a known path without the file dialog.
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    if (!in) {
        ShowMessage("Cant open file");
        return;
    }
    if (LoadOverlay(in, FileNameFromPath(FileSystemPath(path))))
        UpdateAllViews();
}

void CTarviDoc::OnLoadOverlay(wxCommandEvent&) {
    wxFileDialog dialog(wxTheApp->GetTopWindow(), wxFileSelectorPromptStr, wxEmptyString, "*.hsw",
                        "Tarvi Files (*.hsw)|*.hsw", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        LoadOverlayFile(dialog.GetPath());
}

void CTarviDoc::OnDeleteAllOverlays(wxCommandEvent&) {
    // With no overlays there is nothing to delete, and the views are spared a repaint.
    if (m_overlays.empty())
        return;
    DeleteAllOverlays();
    UpdateAllViews();
}

void CTarviDoc::OnDeleteLastOverlay(wxCommandEvent&) {
    if (m_overlays.empty())
        return;
    DeleteLastOverlay();
    UpdateAllViews();
}

void CTarviDoc::Export(TarviExport kind, const wxString& path) {
    // Only the current record is exported, not the overlays. The level units and the decimal
    // separator are read at this moment, so a change to either counts from the next export.
    WriteTarviExport(FileSystemPath(path), TarviExportText(kind, m_current, GetTarviGraphSettings()->plotSPLunits,
                                                           GetDecimalSeparatorChar()));
}

void CTarviDoc::OnExport(wxCommandEvent& event) {
    const TarviExport kind = ExportOf(event.GetId());
    const TarviExportFormat& format = GetTarviExportFormat(kind);
    const std::string path = AskSaveFilePath(
        wxTheApp->GetTopWindow(), wxFileSelectorPromptStr, format.defaultName, format.extension, format.filter);
    // An empty path means that no file was chosen. The path is UTF-8 and is converted as such,
    // since a conversion through the locale could damage names with other than ASCII letters.
    if (!path.empty())
        Export(kind, wxString::FromUTF8(path));
}

// Shared by the commands that work on points of the record, so an empty record greys them as a
// running measurement does.
void CTarviDoc::OnUpdateNeedsData(wxUpdateUIEvent& event) { event.Enable(Idle() && m_current.count > 0); }
void CTarviDoc::OnUpdateUndo(wxUpdateUIEvent& event) { event.Enable(Idle() && !m_undo.empty()); }
void CTarviDoc::OnUpdateOverlayDelete(wxUpdateUIEvent& event) { event.Enable(Idle() && !m_overlays.empty()); }
void CTarviDoc::OnUpdateSmooth(wxUpdateUIEvent& event) {
    // Smoothing is offered only while the record is unsmoothed, so it cannot be stacked from the
    // menu: with smoothing at 2, all the smoothing entries are greyed.
    event.Enable(Idle() && m_current.smoothing == 0);
}
// For commands that stay available with an empty record, such as New, Open and loading an overlay;
// only a running measurement blocks them.
void CTarviDoc::OnUpdateIdle(wxUpdateUIEvent& event) { event.Enable(Idle()); }
