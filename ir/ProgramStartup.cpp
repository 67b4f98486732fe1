// ir/ProgramStartup.cpp — the shared start-up pieces of the programs.
#include "ir/ProgramStartup.h"

#include "platform/SettingsStore.h"
#include "platform/TerminationSignal.h"
#include "platform/UserMessages.h"
#include "ui/WxUserMessages.h"

#include <wx/app.h>
#include <wx/filehistory.h>

#include <string>

namespace {

constexpr int kRecentFileCount = 4;
constexpr const char* kRecentFileSection = "Recent File List";

}  // namespace

wxFileHistory* CProgramDocManager::OnCreateFileHistory() { return new wxFileHistory(kRecentFileCount); }

void LoadRecentFiles(const SettingsStore& profile, wxFileHistory* history) {
    for (int i = kRecentFileCount; i >= 1; --i) {
        const std::string file = profile.GetProfileString(kRecentFileSection, "File" + std::to_string(i));
        if (!file.empty())
            history->AddFileToHistory(wxString::FromUTF8(file));
    }
}

void SaveRecentFiles(SettingsStore& profile, const wxFileHistory* history) {
    profile.RemoveSection(kRecentFileSection);
    for (size_t i = 0; i < history->GetCount(); ++i)
        profile.WriteProfileString(kRecentFileSection, "File" + std::to_string(i + 1),
                                   history->GetHistoryFile(i).utf8_string());
}

bool OpenFirstDocument(wxDocManager* manager, const wxString& commandLineFile) {
    if (!commandLineFile.empty())
        return manager->CreateDocument(commandLineFile, wxDOC_SILENT) != nullptr;
    return manager->CreateNewDocument() != nullptr;
}

void StartProgramServices() {
    if (!HasUserMessageSink())
        InstallWxUserMessageSink();
    StartTerminationWatcher([] {
        if (wxTheApp)
            wxTheApp->CallAfter([] {
                if (wxWindow* top = wxTheApp->GetTopWindow())
                    top->Close();
                else
                    wxTheApp->ExitMainLoop();
            });
    });
}
