// room/StiFileDialogs.cpp — file dialogs and clipboard of the STI windows.
#include "room/StiFileDialogs.h"

#include "platform/UserMessages.h"
#include "room/SpeechLevelFiles.h"
#include "ui/SaveFileDialog.h"

#include <wx/clipbrd.h>
#include <wx/filedlg.h>

namespace {

// Puts a file dialog in front of each read or write of the STI windows, and copies report text to
// the clipboard. An empty path stands for a cancelled dialog, and the callers test it before they
// touch a file. Clipboard access goes through one replaceable pointer, so CopyReportText runs the
// same steps whichever implementation is installed.
std::string AskFile(wxWindow* parent, bool save, const char* name, const char* filter) {
    if (save)
        return AskSaveFilePath(parent, "Save As", name, "txt", filter);
    wxFileDialog dialog(parent, "Open", "", name, filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath().utf8_string() : std::string();
}

}  // namespace

bool ExportSpeechLevelsText(wxWindow* parent) {
    const std::string path = AskFile(parent, true, "oct-Ls-snr.txt", "Octave SPL-SNR data (*.txt)|*.txt");
    return !path.empty() && ExportSpeechLevelsTo(path);
}

bool ImportSpeechLevelsText(wxWindow* parent) {
    const std::string path = AskFile(parent, false, "*.txt", "Text files (*.txt)|*.txt");
    return !path.empty() && ImportSpeechLevelsFrom(path);
}

bool SaveReportText(wxWindow* parent, const std::string& text) {
    const std::string path = AskFile(parent, true, "report.txt", "Report data (*.txt)|*.txt");
    return !path.empty() && SaveReportTo(path, text);
}

namespace {

class ToolkitClipboard : public ReportClipboard {
public:
    bool Open() override { return wxTheClipboard->Open(); }
    bool SetText(const std::string& text) override {
        // The clipboard takes ownership of the new data object, so it is not deleted here.
        return wxTheClipboard->SetData(new wxTextDataObject(wxString::From8BitData(text.data(), text.size())));
    }
    void Close() override { wxTheClipboard->Close(); }
};

ToolkitClipboard toolkitClipboard;
ReportClipboard* reportClipboard = &toolkitClipboard;

}  // namespace

// The pointer is not owned: an installed object must outlive its use here. The toolkit's own
// clipboard is reported as nullptr, so the returned value can be passed straight back to restore
// the earlier state.
ReportClipboard* SetReportClipboard(ReportClipboard* clipboard) {
    ReportClipboard* before = reportClipboard;
    reportClipboard = clipboard ? clipboard : &toolkitClipboard;
    return before == &toolkitClipboard ? nullptr : before;
}

bool CopyReportText(const std::string& text) {
    if (!reportClipboard->Open()) {
        ShowMessage("Cannot open the Clipboard");
        return false;
    }
    const bool set = reportClipboard->SetText(text);
    // Closed after a failed SetText as well, and before the message, so the clipboard is not held
    // while the user reads it.
    reportClipboard->Close();
    if (!set)
        ShowMessage("Unable to set Clipboard data");
    return set;
}
