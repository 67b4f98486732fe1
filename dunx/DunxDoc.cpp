// dunx/DunxDoc.cpp — the document's life cycle on the framework and its Edit commands.
#include "dunx/DunxDoc.h"

#include "platform/AtomicFile.h"
#include "platform/UserMessages.h"
#include "ui/DocumentFiles.h"
#include "ui/SaveFileDialog.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/intl.h>

#include <filesystem>
#include <fstream>

using namespace dunx;

// Gives the class the run-time information with which wxWidgets can create a document from its
// class; this needs the default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CDunxDoc, wxDocument);

// Commands that no handler here takes go on to wxDocument's table. Add and subtract share one
// update handler because both depend on the same condition.
wxBEGIN_EVENT_TABLE(CDunxDoc, wxDocument)
    EVT_MENU(ID_OVERLAY_SET, CDunxDoc::OnOverlaySet)
    EVT_MENU(ID_OVERLAY_LOAD, CDunxDoc::OnOverlayLoad)
    EVT_MENU(ID_OVERLAY_DELETE, CDunxDoc::OnOverlayDelete)
    EVT_MENU(ID_TARGETS_DELETE, CDunxDoc::OnTargetsDelete)
    EVT_MENU(ID_TARGET_SET, CDunxDoc::OnTargetSet)
    EVT_MENU(ID_TARGET_LOAD, CDunxDoc::OnTargetLoad)
    EVT_MENU(ID_TARGET_FROM_TSP, CDunxDoc::OnTargetFromTsp)
    EVT_MENU(ID_EDIT_ADD_OVERLAY, CDunxDoc::OnEditAddOverlay)
    EVT_MENU(ID_EDIT_SUBTRACT_OVERLAY, CDunxDoc::OnEditSubtractOverlay)
    EVT_UPDATE_UI(ID_EDIT_ADD_OVERLAY, CDunxDoc::OnUpdateOverlayOps)
    EVT_UPDATE_UI(ID_EDIT_SUBTRACT_OVERLAY, CDunxDoc::OnUpdateOverlayOps)
wxEND_EVENT_TABLE()

bool CDunxDoc::OnNewDocument() {
    // The base class asks about unsaved changes first. If the user cancels, it returns false and
    // the measured data has not yet been reset.
    if (!wxDocument::OnNewDocument())
        return false;
    ResetForNewDocument();
    Modify(false);
    UpdateAllViews();
    return true;
}

// A failed read returns before the title and the modified flag are changed, so both still describe
// the old contents.
bool CDunxDoc::DoOpenDocument(const wxString& file) {
    if (!ReadDocumentFile(file, [this](std::istream& in) { return ReadDocument(in); }))
        return false;
    // The framework names the document after the file once this returns.
    SetTitle(wxString());
    Modify(false);
    return true;
}

bool CDunxDoc::SaveAs() { return SaveDocumentUnderChosenName(*this); }

bool CDunxDoc::OnSaveModified() { return AskToSaveChanges(*this); }

bool CDunxDoc::DoSaveDocument(const wxString& file) {
    return WriteDocumentFile(file, [this](std::ostream& out) { return WriteDocument(out); });
}

void CDunxDoc::LoadOverlay(const wxString& path) {
    // Binary mode keeps the bytes as they are in the file, with no newline translation.
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    if (!in) {
        ShowMessage("Cant open file");
        return;
    }
    // The views are redrawn only when an overlay was really read.
    if (ReadOverlay(in))
        UpdateAllViews();
}

void CDunxDoc::OnOverlaySet(wxCommandEvent&) {
    SetOverlay();
    UpdateAllViews();
}

void CDunxDoc::OnOverlayLoad(wxCommandEvent&) {
    wxFileDialog dialog(wxTheApp->GetTopWindow(), wxFileSelectorPromptStr, wxEmptyString, "*.zcv",
                        "Impedance Files (*.zcv)|*.zcv", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cancel does nothing; the reading is left to LoadOverlay, which also works without a file
    // dialog.
    if (dialog.ShowModal() == wxID_OK)
        LoadOverlay(dialog.GetPath());
}

void CDunxDoc::OnOverlayDelete(wxCommandEvent&) {
    DeleteOverlay();
    UpdateAllViews();
}

void CDunxDoc::OnTargetsDelete(wxCommandEvent&) {
    DeleteTargets();
    UpdateAllViews();
}

void CDunxDoc::OnTargetFromTsp(wxCommandEvent&) {
    if (MakeTargetFromTsp())
        UpdateAllViews();
}

void CDunxDoc::OnEditAddOverlay(wxCommandEvent&) {
    // False adds the overlay and true, in the handler below, subtracts it. The document counts as
    // changed only if the combination was made, while the views are redrawn either way.
    if (CombineWithOverlay(false))
        Modify(true);
    UpdateAllViews();
}

void CDunxDoc::OnEditSubtractOverlay(wxCommandEvent&) {
    if (CombineWithOverlay(true))
        Modify(true);
    UpdateAllViews();
}

// Without an overlay there is nothing to combine, so both commands are greyed.
void CDunxDoc::OnUpdateOverlayOps(wxUpdateUIEvent& event) { event.Enable(HasOverlay()); }
