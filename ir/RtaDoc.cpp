// ir/RtaDoc.cpp — the document's life cycle on the framework, its file commands and the single-document manager.
#include "ir/RtaDoc.h"

#include "core/SettingsRecords.h"
#include "platform/AtomicFile.h"
#include "platform/UserMessages.h"
#include "ui/DocumentFiles.h"
#include "ui/SaveFileDialog.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <filesystem>
#include <fstream>
#include <vector>

// Registers the class with the wx run-time type system, through which a document template can
// create it by its default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CRtaDoc, wxDocument);

// The two time-amplitude imports, the two WAV imports and the two WAV exports each share one
// handler, so there only the event's id tells which command was chosen.
wxBEGIN_EVENT_TABLE(CRtaDoc, wxDocument)
    EVT_MENU(ID_FILE_LOADANDSUM, CRtaDoc::OnLoadAndSum)
    EVT_MENU(ID_OVERLAY_SET, CRtaDoc::OnSetAsOverlay)
    EVT_MENU(ID_OVERLAY_DELETE, CRtaDoc::OnDeleteOverlay)
    EVT_UPDATE_UI(ID_OVERLAY_DELETE, CRtaDoc::OnUpdateDeleteOverlay)
    EVT_MENU(ID_OVERLAY_LOAD, CRtaDoc::OnLoadAsOverlay)
    EVT_MENU(ID_OVERLAY_INFO, CRtaDoc::OnOverlayInfo)
    EVT_MENU(ID_FILE_IMPORT_TIM, CRtaDoc::OnImportTim)
    EVT_MENU(ID_FILE_IMPORT_MLSSA, CRtaDoc::OnImportMlssaText)
    EVT_MENU(ID_FILE_IMPORT_TXT, CRtaDoc::OnImportTimeAmplitudeText)
    EVT_MENU(ID_FILE_IMPORT_SIGNAL_TXT, CRtaDoc::OnImportTimeAmplitudeText)
    EVT_MENU(ID_FILE_IMPORT_WMB, CRtaDoc::OnImportWmb)
    EVT_MENU(ID_FILE_IMPORT_WAV, CRtaDoc::OnImportWav)
    EVT_MENU(ID_FILE_IMPORT_SIGNAL_WAV, CRtaDoc::OnImportWav)
    EVT_MENU(ID_FILE_EXPORT_TXT, CRtaDoc::OnExportText)
    EVT_MENU(ID_FILE_EXPORT_CSV, CRtaDoc::OnExportCsv)
    EVT_MENU(ID_FILE_EXPORT_MLSSA, CRtaDoc::OnExportMlssaText)
    EVT_MENU(ID_FILE_EXPORT_WAV_PCM16, CRtaDoc::OnExportWav)
    EVT_MENU(ID_FILE_EXPORT_WAV_FLOAT, CRtaDoc::OnExportWav)
    EVT_MENU(ID_OPTIONS_CSV_FORMAT, CRtaDoc::OnCsvFormat)
wxEND_EVENT_TABLE()

CRtaDoc::CRtaDoc() = default;

CRtaDoc::~CRtaDoc() = default;

// The framework's part runs first and gives the document its new name; if it refuses, the record
// is still untouched. The modified flag is cleared only after the reset, so a new document does
// not ask to be saved.
bool CRtaDoc::OnNewDocument() {
    if (!wxDocument::OnNewDocument())
        return false;
    const DeviceSettings* device = GetDeviceSettings();
    ResetRecord(NewDocumentHeader(GetRtaSettings()->SampleRate, device->UseMic != 0, device->MicSens));
    Modify(false);
    UpdateAllViews();
    return true;
}

// The framework calls this from OnOpenDocument and sets the file name only on true. Returning
// early on failure therefore keeps the old name, and the title and modified flag below are left
// alone too.
bool CRtaDoc::DoOpenDocument(const wxString& file) {
    if (!ReadDocumentFile(file, [this](std::istream& in) { return ReadRecord(in); }))
        return false;
    // The framework names the document after the file once this returns; a title left
    // from "New" or an edit would hide that name.
    SetTitle(wxString());
    Modify(false);
    return true;
}

bool CRtaDoc::SaveAs() { return SaveDocumentUnderChosenName(*this); }

bool CRtaDoc::OnSaveModified() { return AskToSaveChanges(*this); }

bool CRtaDoc::DoSaveDocument(const wxString& file) {
    return WriteDocumentFile(file, [this](std::ostream& out) { return WriteRecord(out); });
}

// The views are updated even when the sum is refused, but only a successful sum marks the document
// modified. The stream is binary so that no line-end translation alters the bytes.
void CRtaDoc::LoadAndSum(const wxString& path) {
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    if (!in) {
        ShowMessage("Can't open the file");
        return;
    }
    // The summed record differs from the saved one.
    if (SumRecord(in))
        Modify(true);
    UpdateAllViews();
}

void CRtaDoc::SetAsOverlay() {
    CopyRecordToOverlay();
    UpdateAllViews();
}

void CRtaDoc::DeleteOverlay() {
    DropOverlay();
    UpdateAllViews();
}

void CRtaDoc::LoadAsOverlay(const wxString& path) {
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    if (!in) {
        ShowMessage("Cant open file");
        return;
    }
    // Kept to tell, after a failed read, whether the overlay was replaced or dropped. A failure
    // that leaves the pointer as it was needs no redraw.
    const float* previous = OverlaySamples;
    // A failure after the header drops the old overlay, and the views must show that too.
    if (ReadOverlay(in) || OverlaySamples != previous)
        UpdateAllViews();
}

void CRtaDoc::OverlayInfo() {
    ShowOverlayInfo();
}

void CRtaDoc::OnLoadAndSum(wxCommandEvent&) {
    wxFileDialog dialog(GetDocumentWindow(), wxFileSelectorPromptStr, wxEmptyString, wxEmptyString,
                        "Pir Files (*.pir)|*.pir", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        LoadAndSum(dialog.GetPath());
}

void CRtaDoc::OnSetAsOverlay(wxCommandEvent&) {
    SetAsOverlay();
}

void CRtaDoc::OnDeleteOverlay(wxCommandEvent&) {
    DeleteOverlay();
}

void CRtaDoc::OnUpdateDeleteOverlay(wxUpdateUIEvent& event) {
    // Greys the delete command out while there is no overlay; the framework asks again whenever it
    // refreshes its menus.
    event.Enable(OverlaySamples != nullptr);
}

void CRtaDoc::OnLoadAsOverlay(wxCommandEvent&) {
    // Unlike the dialog of load and sum, this one does not insist on an existing file, so a
    // mistyped name is reported by LoadAsOverlay.
    wxFileDialog dialog(GetDocumentWindow(), wxFileSelectorPromptStr, wxEmptyString, wxEmptyString,
                        "Impulse response .pir files (*.pir)|*.pir", wxFD_OPEN);
    if (dialog.ShowModal() == wxID_OK)
        LoadAsOverlay(dialog.GetPath());
}

void CRtaDoc::OnOverlayInfo(wxCommandEvent&) {
    OverlayInfo();
}

// Returns null when the dialog is cancelled, the file is gone or no template matches. Only in the
// last case is path filled in, so callers must test the returned template and not the path alone.
wxDocTemplate* CSingleDocManager::SelectDocumentPath(wxDocTemplate** templates, int count, wxString& path, long,
                                                     bool) {
    wxString filters;
    for (int i = 0; i < count; ++i) {
        if (!templates[i]->IsVisible())
            continue;
        // The dialog expects description and pattern in turn, parted by bars, so a bar goes before
        // each entry but the first.
        if (!filters.empty())
            filters << '|';
        // The programs' descriptions name their pattern already ("Impedance Files (*.zcv)"):
        // it is added only to one that does not, so that the list shows it once.
        const wxString pattern = templates[i]->GetFileFilter();
        wxString description = templates[i]->GetDescription();
        // A description "Impedance Files" with the pattern *.zcv becomes "Impedance Files
        // (*.zcv)", while one that already ends so is left as it is.
        if (!description.Contains("(" + pattern + ")"))
            description << " (" << pattern << ")";
        filters << description << '|' << pattern;
    }
    wxFileDialog dialog(nullptr, "Open File", GetLastDirectory(), wxEmptyString, filters,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cleared before the dialog opens, so that a cancelled choice cannot leave the caller's old
    // path behind.
    path.clear();
    if (dialog.ShowModal() != wxID_OK)
        return nullptr;
    const wxString chosen = dialog.GetPath();
    if (!wxFileExists(chosen)) {
        ShowMessage("Sorry, could not open this file.", MessageKind::Warning);
        return nullptr;
    }
    // Remembered before the format is checked, so the next dialog starts in this folder even if
    // the file is then refused.
    SetLastDirectory(wxPathOnly(chosen));
    path = chosen;
    // The name's own extension tells the format, whatever filter the list showed: each program
    // has one document template.
    wxDocTemplate* const chosenTemplate = FindTemplateForPath(chosen);
    if (!chosenTemplate)
        ShowMessage("Sorry, the format for this file is unknown.", MessageKind::Warning);
    return chosenTemplate;
}

// Reuses the one open document for both New and Open: find it, settle the path, ask about unsaved
// changes, then load into it. A null return means that nothing was loaded; the document itself is
// never deleted here, unlike a newly created one that fails in the framework's version.
wxDocument* CSingleDocManager::CreateDocument(const wxString& requestedPath, long flags) {
    wxDocument* doc = GetCurrentDocument();
    // There may be no current document while no view is active, although one is open; the first in
    // the list is then taken.
    if (!doc && !GetDocuments().IsEmpty())
        doc = static_cast<wxDocument*>(GetDocuments().GetFirst()->GetData());
    if (!doc)
        return wxDocManager::CreateDocument(requestedPath, flags);

    const bool isNew = (flags & wxDOC_NEW) != 0;
    wxString path = requestedPath;
    // The dialog is needed only when no path came with the call, as it does for a file picked from
    // the history.
    if (!isNew && path.empty()) {
        std::vector<wxDocTemplate*> templates;
        for (wxList::compatibility_iterator node = GetTemplates().GetFirst(); node; node = node->GetNext()) {
            auto* docTemplate = static_cast<wxDocTemplate*>(node->GetData());
            // Hidden templates are left out, so the list can end up empty, and the check below
            // then gives up without a dialog.
            if (docTemplate->IsVisible())
                templates.push_back(docTemplate);
        }
        if (templates.empty() ||
            !SelectDocumentPath(templates.data(), static_cast<int>(templates.size()), path, flags) ||
            path.empty())
            return nullptr;
    }
    // Opening the file that is already open only brings it forward.
    if (!isNew && doc->GetDocumentSaved() && wxFileName(path).SameAs(wxFileName(doc->GetFilename()))) {
        // Nothing is read again here, so unsaved changes to the open document survive.
        doc->Activate();
        return doc;
    }
    // The question has to come before either loader runs, because both replace the record.
    // Cancelling it leaves the document untouched.
    if (!doc->OnSaveModified())
        return nullptr;
    // OnOpenDocument leads to DoOpenDocument above, and OnNewDocument resets the record in place,
    // so the overlay and the parameters outlive both.
    if (!(isNew ? doc->OnNewDocument() : doc->OnOpenDocument(path)))
        return nullptr;
    // Only a file that was read successfully and fits the document's own template enters the
    // history.
    if (!isNew && doc->GetDocumentTemplate() && doc->GetDocumentTemplate()->FileMatchesTemplate(path))
        AddFileToHistory(path);
    doc->Activate();
    return doc;
}
