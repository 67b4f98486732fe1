// core/RtaDoc.h — the measurement document: one impulse response or signal record with its overlay, run parameters and target curves.
#pragma once

#include "core/RtaDocData.h"

#include <wx/docview.h>

class wxCommandEvent;
class wxUpdateUIEvent;

// Menu commands the document handles when the active view does not.
enum RtaDocCommand : int {
    ID_FILE_LOADANDSUM = 188,
    ID_OVERLAY_SET = 37780,
    ID_OVERLAY_INFO = 37781,
    ID_OVERLAY_DELETE = 37782,
    ID_OVERLAY_LOAD = 37783,
};

class CRtaDoc : public wxDocument, public RtaDocData {
public:
    CRtaDoc();
    ~CRtaDoc() override;

    // Zeroes the record, empties the note and gives the header the new-document values
    // of the analyser's rate and the input device; overlay, parameters, channel
    // records and target curves stay.
    bool OnNewDocument() override;

    // The commands with the file already chosen; each updates the views.
    void LoadAndSum(const wxString& path);
    void SetAsOverlay();
    void DeleteOverlay();
    void LoadAsOverlay(const wxString& path);
    void OverlayInfo();

    // Menu handlers: the file dialogs, then the commands above.
    void OnLoadAndSum(wxCommandEvent& event);
    void OnSetAsOverlay(wxCommandEvent& event);
    void OnDeleteOverlay(wxCommandEvent& event);
    void OnUpdateDeleteOverlay(wxUpdateUIEvent& event);
    void OnLoadAsOverlay(wxCommandEvent& event);
    void OnOverlayInfo(wxCommandEvent& event);

protected:
    // A refused file shows its message and makes the open fail, so the document keeps
    // its name, its record and its modified flag.
    bool DoOpenDocument(const wxString& file) override;
    // Writes a temporary file beside the target and renames it over the old one.
    bool DoSaveDocument(const wxString& file) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CRtaDoc);
    wxDECLARE_NO_COPY_CLASS(CRtaDoc);
    wxDECLARE_EVENT_TABLE();
};

// Document manager of a single-document program: New and Open load into the one
// existing document instead of closing it and creating another, so its overlay, run
// parameters, channel records and target curves survive, and a refused file leaves it
// as it was (name, record and modified flag). The first document is created as usual.
class CSingleDocManager : public wxDocManager {
public:
    // A derived manager that creates its own file history passes false and calls
    // Initialize() from its own constructor.
    explicit CSingleDocManager(bool initialize = true) : wxDocManager(0, initialize) {}
    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;
};
