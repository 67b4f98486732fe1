// ir/DocImportExportCommands.cpp — the document's import, export and CSV-options commands: file dialogs around the codecs.
#include "audio/WavFile.h"
#include "ui/DocumentFiles.h"
#include "ui/CsvFormatDlg.h"
#include "core/DocExport.h"
#include "core/DocImport.h"
#include "ir/DocImportWav.h"
#include "ir/ImportChannelDlg.h"
#include "ir/RtaDoc.h"
#include "platform/AtomicFile.h"
#include "platform/UserMessages.h"
#include "ui/TextHelpers.h"
#include "ui/SaveFileDialog.h"
#include "ui/SaveFileName.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/strconv.h>

#include <filesystem>
#include <fstream>

namespace {

// Notes hold 8-bit code-page bytes; a character the code page lacks becomes '?'.
std::string NoteBytes(const wxString& text) {
    const wxCSConv codePage(wxFONTENCODING_CP1252);
    // If one character does not fit, the conversion of the whole text gives an empty buffer. A
    // length above 0, or an empty text, therefore means the result is complete.
    const wxCharBuffer converted = text.mb_str(codePage);
    if (converted.length() > 0 || text.empty())
        return std::string(converted.data(), converted.length());
    // Converts character by character, so that the rest of a path stays readable when one letter
    // is lost.
    std::string bytes;
    for (wxUniChar c : text) {
        const wxString one(c);
        const wxCharBuffer single = one.mb_str(codePage);
        bytes += single.length() == 1 ? single.data()[0] : '?';
    }
    return bytes;
}

}  // namespace

// Resets the document before the record goes in and before it is named, so that nothing the reset
// sets outlasts the import's own record, title and path.
void CRtaDoc::AcceptImport(const PirFileContents& record, const wxString& documentPath, const wxString& title) {
    OnNewDocument();
    CommitImport(*this, record);
    // Named without entering the recent-file list, and never marked as saved, so that the
    // first Save asks where to write; the title first, so that the views show it when they
    // hear of the new name. Without a path of its own the document proposes no file.
    SetTitle(title.empty() ? wxString::FromUTF8(ImportedDocumentTitle(documentPath.utf8_string())) : title);
    SetFilename(documentPath, true);
}

// Opens the file, lets the reader fill a fresh record and hands that to AcceptImport only when the
// reader returns true, so a refused file does not replace the open document's record. An empty
// title derives the document's path from the source; a given title names the document and leaves
// the path empty.
void CRtaDoc::ImportFromFile(const wxString& path, const char* openFailure, const ImportReader& reader,
                             const wxString& title) {
    // Binary mode gives the readers the bytes as stored, including the line ends of text files.
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    if (!in) {
        ShowMessage(openFailure);
        return;
    }
    PirFileContents record;
    if (reader(in, NoteBytes(path), record)) {
        if (title.empty())
            AcceptImport(record, wxString::FromUTF8(ImportedDocumentPath(path.utf8_string())));
        else
            AcceptImport(record, wxString(), title);
    }
    UpdateAllViews();
}

void CRtaDoc::ImportTim(const wxString& path) {
    ImportFromFile(path, "Can't open the file", ImportTimFile);
}

void CRtaDoc::ImportMlssaText(const wxString& path) {
    // The leading :: is needed: without it the name would find this method instead of the free
    // reader.
    ImportFromFile(path, "Cant open file", ::ImportMlssaText);
}

// The lambda carries impulseResponse to the reader, because ImportReader has no parameter for it.
// The fixed title makes ImportFromFile leave the document without a path.
void CRtaDoc::ImportTimeAmplitudeText(const wxString& path, bool impulseResponse) {
    ImportFromFile(
        path, "Cant open file",
        [impulseResponse](std::istream& in, const std::string& notePath, PirFileContents& record) {
            return ::ImportTimeAmplitudeText(in, notePath, impulseResponse, record);
        },
        "Imported.pir");
}

void CRtaDoc::ImportWmb(const wxString& path) {
    ImportFromFile(path, "Can't open the file", ImportWmbFile);
}

// Does not go through ImportFromFile, because the channel and start frame are asked for between
// opening and reading. Failed returns at once, Refused skips the dialog but still updates the
// views, and both have shown their message in OpenWavImport by then.
void CRtaDoc::ImportWav(const wxString& path, bool impulseResponse) {
    CWavFile wav;
    const WavImportOpen opened = OpenWavImport(wav, FileSystemPath(path));
    if (opened == WavImportOpen::Failed)
        return;
    if (opened == WavImportOpen::Ready) {
        CImportChDlg dialog(wav.GetChannels(), GetDocumentWindow());
        PirFileContents record;
        // Cancel imports nothing.
        if (dialog.ShowModal() == wxID_OK &&
            ReadWavImport(wav, dialog.SelChannel, dialog.StartFrame, impulseResponse, NoteBytes(path), record))
            AcceptImport(record, wxString::FromUTF8(ImportedDocumentPath(path.utf8_string())));
        // Reached after an import, a cancel and a failed read alike; a refused file was already
        // closed by the check.
        wav.CloseFile();
    }
    UpdateAllViews();
}

// The same message stands for each failure that WriteFileAtomically reports, not just for a file
// that cannot be created.
void CRtaDoc::ExportToFile(const wxString& path, const char* createFailure,
                           const std::function<bool(std::ostream&)>& writer) {
    // A failed write leaves no half-written file behind.
    if (!WriteFileAtomically(std::filesystem::path(FileSystemPath(path)), writer))
        ShowMessage(createFailure);
}

void CRtaDoc::ExportText(const wxString& path) {
    ExportToFile(path, "Can't create the file!",
                 [this](std::ostream& out) { return WriteTextExport(out, Header, Samples); });
}

void CRtaDoc::ExportCsv(const wxString& path) {
    ExportToFile(path, "Can't create the file!",
                 [this](std::ostream& out) { return WriteCsvExport(out, Header, Samples, LocalizeCsvLine); });
}

void CRtaDoc::ExportMlssaText(const wxString& path) {
    ExportToFile(path, "Can't create the file",
                 [this](std::ostream& out) { return WriteMlssaTextExport(out, Header, Samples); });
}

// WriteWavExport creates the file and, when writing fails, removes it itself, so the WAV exports
// bypass ExportToFile and only turn the result into a message.
void CRtaDoc::ExportWavPcm16(const wxString& path) {
    switch (WriteWavExport(FileSystemPath(path), Header, Samples, false)) {
    case WavExportResult::Written: break;
    case WavExportResult::Empty: ShowMessage("PIR content empty!"); break;
    case WavExportResult::CreateFailed: ShowMessage("Can't create the file"); break;
    }
}

void CRtaDoc::ExportWavFloat(const wxString& path) {
    switch (WriteWavExport(FileSystemPath(path), Header, Samples, true)) {
    case WavExportResult::Written: break;
    case WavExportResult::Empty: ShowMessage("PIR empty"); break;
    case WavExportResult::CreateFailed: ShowMessage("Can't create the file"); break;
    }
}

// Changes path only on OK. With mustExist false a typed name may not exist; the import then
// reports it when the open fails.
bool CRtaDoc::AskImportPath(const char* filter, bool mustExist, wxString& path) {
    wxFileDialog dialog(GetDocumentWindow(), wxFileSelectorPromptStr, wxEmptyString, wxEmptyString, filter,
                        wxFD_OPEN | (mustExist ? wxFD_FILE_MUST_EXIST : 0));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

// Proposes name and folder from the document's own path. On cancel the chosen name is empty, so
// path is emptied too, unlike in AskImportPath, and callers go by the returned flag.
bool CRtaDoc::AskExportPath(const char* replacement, const char* extension, const char* filter, wxString& path) {
    // A new document has no path of its own: only the extension is proposed.
    const wxString current = GetFilename();
    // A name with .pir anywhere in it counts as a path even if the document was never saved.
    const bool hasPath = current.Contains(".pir") || GetDocumentSaved();
    const wxFileName proposed(wxString::FromUTF8(
        ProposeExportName(hasPath ? current.utf8_string() : std::string(), replacement, extension)));
    const std::string chosen = AskSaveFilePath(
        GetDocumentWindow(), wxFileSelectorPromptStr, proposed.GetFullName(), FirstFilterExtension(filter), filter,
                              proposed.GetPath());
    path = wxString::FromUTF8(chosen);
    return !chosen.empty();
}

void CRtaDoc::OnImportTim(wxCommandEvent&) {
    wxString path;
    if (AskImportPath("MLSSA .tim Files (*.tim)|*.tim", false, path))
        ImportTim(path);
}

void CRtaDoc::OnImportMlssaText(wxCommandEvent&) {
    wxString path;
    if (AskImportPath("MLSSA .txt Files (*.txt)|*.txt", false, path))
        ImportMlssaText(path);
}

void CRtaDoc::OnImportTimeAmplitudeText(wxCommandEvent& event) {
    wxString path;
    // The command id carries the choice: ID_FILE_IMPORT_TXT asks for an impulse response, another
    // id passes false.
    if (AskImportPath("Time-amplitude .txt Files (*.txt)|*.txt", false, path))
        ImportTimeAmplitudeText(path, event.GetId() == ID_FILE_IMPORT_TXT);
}

void CRtaDoc::OnImportWmb(wxCommandEvent&) {
    wxString path;
    if (AskImportPath("WinMLS .wmb Files (*.wmb)|*.wmb", false, path))
        ImportWmb(path);
}

void CRtaDoc::OnImportWav(wxCommandEvent& event) {
    wxString path;
    if (AskImportPath("Microsoft .wav Files (*.wav)|*.wav", true, path))
        ImportWav(path, event.GetId() == ID_FILE_IMPORT_WAV);
}

void CRtaDoc::OnExportText(wxCommandEvent&) {
    wxString path;
    if (AskExportPath(".txt", ".txt", "Txt Files (*.txt)|*.txt", path))
        ExportText(path);
}

void CRtaDoc::OnExportCsv(wxCommandEvent&) {
    wxString path;
    if (AskExportPath(".csv", ".csv", "CSV Excel Files (*.csv)|*.csv", path))
        ExportCsv(path);
}

void CRtaDoc::OnExportMlssaText(wxCommandEvent&) {
    wxString path;
    // The replacement text and the extension differ here; the other three export commands pass the
    // same text for both.
    if (AskExportPath("-mlssa.txt", ".txt", "MLSSA ASCII Files (*.txt)|*.txt", path))
        ExportMlssaText(path);
}

void CRtaDoc::OnExportWav(wxCommandEvent& event) {
    wxString path;
    if (!AskExportPath(".wav", ".wav", ".wav Files (*.wav)|*.wav", path))
        return;
    // An id other than ID_FILE_EXPORT_WAV_FLOAT gives 16-bit PCM.
    if (event.GetId() == ID_FILE_EXPORT_WAV_FLOAT)
        ExportWavFloat(path);
    else
        ExportWavPcm16(path);
}

void CRtaDoc::OnCsvFormat(wxCommandEvent&) {
    CCSVformat dialog(GetDocumentWindow());
    dialog.ShowModal();
}
