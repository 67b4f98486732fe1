// dunx/DunxDoc.h — Dunx's document on the framework: .zcv open and save, and the overlay
// and target commands of the Edit menu.
#pragma once

#include "impedance/DunxDocData.h"

#include <wx/docview.h>

class wxCommandEvent;
class wxUpdateUIEvent;

// Kelvo's document has overlay commands of the same names.
namespace dunx {
enum DunxDocCommand : int {
    ID_OVERLAY_SET = 148,
    ID_OVERLAY_DELETE = 149,
    ID_OVERLAY_LOAD = 150,
    ID_EDIT_SUBTRACT_OVERLAY = 40009,
    ID_EDIT_ADD_OVERLAY = 40011,
    ID_TARGETS_DELETE = 40006,
    ID_TARGET_LOAD = 40005,
    ID_TARGET_SET = 40008,
    ID_TARGET_FROM_TSP = 40026,
};
}  // namespace dunx

class CDunxDoc : public wxDocument, public DunxDocData {
public:
    CDunxDoc() = default;

    bool OnNewDocument() override;

    // The commands with the file already chosen; each updates the views.
    void LoadOverlay(const wxString& path);

    void OnOverlaySet(wxCommandEvent& event);
    void OnOverlayLoad(wxCommandEvent& event);
    void OnOverlayDelete(wxCommandEvent& event);
    void OnTargetsDelete(wxCommandEvent& event);
    // The target commands ask for an offset first; DunxDocTargets.cpp.
    void OnTargetSet(wxCommandEvent& event);
    void OnTargetLoad(wxCommandEvent& event);
    void LoadTarget(const wxString& path);
    void OnTargetFromTsp(wxCommandEvent& event);
    void OnEditAddOverlay(wxCommandEvent& event);
    void OnEditSubtractOverlay(wxCommandEvent& event);
    void OnUpdateOverlayOps(wxUpdateUIEvent& event);

    // The name typed gets the file type's extension only when it lacks it.
    bool SaveAs() override;
    // Messages that come while the question about unsaved changes is up wait for its answer.
    bool OnSaveModified() override;

protected:
    // A file that is refused halfway is not opened: the document keeps what it had.
    bool DoOpenDocument(const wxString& file) override;
    bool DoSaveDocument(const wxString& file) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CDunxDoc);
    wxDECLARE_NO_COPY_CLASS(CDunxDoc);
    wxDECLARE_EVENT_TABLE();
};
