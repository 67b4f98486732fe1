// room/StiFileDialogs.cpp — file dialogs and clipboard of the STI windows.
#include "room/StiFileDialogs.h"

#include "platform/UserMessages.h"
#include "room/SpeechLevelFiles.h"

#include <wx/clipbrd.h>
#include <wx/filedlg.h>

namespace {

std::string AskFile(wxWindow* parent, bool save, const char* name, const char* filter) {
    wxFileDialog dialog(parent, save ? "Save As" : "Open", "", name, filter,
                        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    std::string path = dialog.GetPath().utf8_string();
    // The default extension, as the file dialog of the program always added it.
    if (save && path.find('.', path.find_last_of('/') + 1) == std::string::npos)
        path += ".txt";
    return path;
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
        return wxTheClipboard->SetData(new wxTextDataObject(wxString::From8BitData(text.data(), text.size())));
    }
    void Close() override { wxTheClipboard->Close(); }
};

ToolkitClipboard toolkitClipboard;
ReportClipboard* reportClipboard = &toolkitClipboard;

}  // namespace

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
    reportClipboard->Close();
    if (!set)
        ShowMessage("Unable to set Clipboard data");
    return set;
}
