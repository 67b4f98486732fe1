// tarvi/TarviDoc.h — Tarvi's document on the framework: .hsw open and save, and the
// edit, overlay and export commands of the current record.
#pragma once

#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviExports.h"

#include <wx/docview.h>

class wxCommandEvent;
class wxUpdateUIEvent;

namespace tarvi {
enum TarviDocCommand : int {
    ID_SET_AS_OVERLAY = 32771,
    ID_LOAD_OVERLAY = 32772,
    ID_DELETE_ALL_OVERLAYS = 32773,
    ID_FILE_INFO = 32801,
    ID_SMOOTH_1 = 32803,
    ID_SMOOTH_2 = 32804,
    ID_SMOOTH_3 = 32805,
    ID_CUT_BELOW_CURSOR = 32806,
    ID_CUT_ABOVE_CURSOR = 32807,
    ID_SCALE_LEVEL = 32808,
    ID_EXPORT_MAGN_DIST_TXT = 32833,
    ID_EXPORT_MAGN_PHASE_TXT = 32834,
    ID_EXPORT_MAGN_PHASE_FRD = 32836,
    ID_DELETE_LAST_OVERLAY = 32837,
    ID_BOX_DIFFRACTION = 32839,
    ID_EXPORT_MAGN_PHASE_CSV = 32866,
    ID_EXPORT_MAGN_DIST_CSV = 32867,
    ID_APPLY_FR_COMPENSATION = 32888,
    ID_UNDO = 57643,
};
}  // namespace tarvi

class CTarviDoc : public wxDocument, public TarviDocData {
public:
    CTarviDoc() = default;

    bool OnNewDocument() override;

    // The commands with their file already chosen; each updates the views.
    void LoadOverlayFile(const wxString& path);
    void Export(TarviExport kind, const wxString& path);

    void OnSmooth(wxCommandEvent& event);
    void OnCutBelowCursor(wxCommandEvent& event);
    void OnCutAboveCursor(wxCommandEvent& event);
    void OnScaleLevel(wxCommandEvent& event);
    void OnBoxDiffraction(wxCommandEvent& event);
    void OnApplyFrCompensation(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnSetAsOverlay(wxCommandEvent& event);
    void OnLoadOverlay(wxCommandEvent& event);
    void OnDeleteAllOverlays(wxCommandEvent& event);
    void OnDeleteLastOverlay(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnFileInfo(wxCommandEvent& event);  // in TarviFileInfoDlg.cpp

    void OnUpdateNeedsData(wxUpdateUIEvent& event);
    void OnUpdateUndo(wxUpdateUIEvent& event);
    void OnUpdateOverlayDelete(wxUpdateUIEvent& event);
    void OnUpdateSmooth(wxUpdateUIEvent& event);
    void OnUpdateIdle(wxUpdateUIEvent& event);

    // After an edit that changed the record: modified, and every view redrawn.
    void RecordChanged();

    // The name typed gets the file type's extension only when it lacks it.
    bool SaveAs() override;
    // Messages that come while the question about unsaved changes is up wait for its answer.
    bool OnSaveModified() override;

protected:
    // A refused file is not opened: the document keeps what it had.
    bool DoOpenDocument(const wxString& file) override;
    bool DoSaveDocument(const wxString& file) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CTarviDoc);
    wxDECLARE_NO_COPY_CLASS(CTarviDoc);
    wxDECLARE_EVENT_TABLE();
};
