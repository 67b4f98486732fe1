// ir/RtaDoc.h — the measurement document: one impulse response or signal record with its overlay, run parameters and target curves.
#pragma once

#include "core/RtaDocData.h"

#include <wx/docview.h>

#include <functional>
#include <iosfwd>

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

// Imports, exports and the CSV options, handled by the document in the impulse-response mode.
enum RtaDocFileCommand : int {
    ID_FILE_EXPORT_TXT = 165,
    ID_FILE_EXPORT_CSV = 37764,
    ID_FILE_EXPORT_MLSSA = 37695,
    ID_FILE_EXPORT_WAV_PCM16 = 37932,
    ID_FILE_EXPORT_WAV_FLOAT = 37811,
    ID_FILE_IMPORT_WAV = 37687,
    ID_FILE_IMPORT_TXT = 37704,
    ID_FILE_IMPORT_WMB = 37862,
    ID_FILE_IMPORT_TIM = 37685,
    ID_FILE_IMPORT_MLSSA = 37702,
    ID_FILE_IMPORT_SIGNAL_WAV = 37930,
    ID_FILE_IMPORT_SIGNAL_TXT = 37928,
    ID_OPTIONS_CSV_FORMAT = 37844,
};

struct PirFileContents;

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

    // Imports with the file already chosen. A refused file shows its message and leaves
    // the document as it was; the views are updated whenever the file could be opened.
    void ImportTim(const wxString& path);
    void ImportMlssaText(const wxString& path);
    void ImportTimeAmplitudeText(const wxString& path, bool impulseResponse);
    void ImportWmb(const wxString& path);
    // Asks for the channel and the first frame with CImportChDlg, then reads.
    void ImportWav(const wxString& path, bool impulseResponse);
    // Exports to a chosen file; the document never changes.
    void ExportText(const wxString& path);
    void ExportCsv(const wxString& path);
    void ExportMlssaText(const wxString& path);
    void ExportWavPcm16(const wxString& path);
    void ExportWavFloat(const wxString& path);

    void OnImportTim(wxCommandEvent& event);
    void OnImportMlssaText(wxCommandEvent& event);
    void OnImportTimeAmplitudeText(wxCommandEvent& event);
    void OnImportWmb(wxCommandEvent& event);
    void OnImportWav(wxCommandEvent& event);
    void OnExportText(wxCommandEvent& event);
    void OnExportCsv(wxCommandEvent& event);
    void OnExportMlssaText(wxCommandEvent& event);
    void OnExportWav(wxCommandEvent& event);
    void OnCsvFormat(wxCommandEvent& event);

    // The name typed gets the file type's extension only when it lacks it.
    bool SaveAs() override;
    // Messages that come while the question about unsaved changes is up wait for its answer.
    bool OnSaveModified() override;

protected:
    // A refused file shows its message and makes the open fail, so the document keeps
    // its name, its record and its modified flag.
    bool DoOpenDocument(const wxString& file) override;
    // Writes a temporary file beside the target and renames it over the old one.
    bool DoSaveDocument(const wxString& file) override;

private:
    using ImportReader = std::function<bool(std::istream&, const std::string&, PirFileContents&)>;
    // Opens `path`, runs `reader` and takes its record; with `title` empty the document is
    // named after the file, otherwise it gets only that title and no path.
    void ImportFromFile(const wxString& path, const char* openFailure, const ImportReader& reader,
                        const wxString& title = wxString());
    // Replaces the document's record by an accepted import and names it: `documentPath`
    // (may be empty) and `title`, or the path's file name when `title` is empty.
    void AcceptImport(const PirFileContents& record, const wxString& documentPath,
                      const wxString& title = wxString());
    void ExportToFile(const wxString& path, const char* createFailure,
                      const std::function<bool(std::ostream&)>& writer);
    // The save-file dialog of an export, starting at the document's name with `replacement`.
    bool AskExportPath(const char* replacement, const char* extension, const char* filter, wxString& path);
    bool AskImportPath(const char* filter, bool mustExist, wxString& path);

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
    // Open's file dialog, and the template whose pattern the name chosen matches; a file that
    // is gone or of no template's format is refused through the program's message path (the
    // toolkit showed those in boxes of its own).
    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int count, wxString& path, long flags,
                                      bool save = false) override;
};
