// tarvi/TarviApp.h — Tarvi's application object: start-up in a fixed order, settings
// and buffers at exit.
#pragma once

#include "platform/SettingsStore.h"

#include "ir/ProgramStartup.h"

#include <wx/app.h>

class wxDocManager;
class wxDocTemplate;

namespace tarvi {
class CMainFrame;
}

class CTarviApp : public CDocumentProgramApp {
public:
    CTarviApp();

    bool OnInit() override { return InitInstance(); }

    bool InitInstance();
    int ExitInstance() override;
    void LoadSettings();
    // Writes the settings file from the records.
    void SaveSettings();
    void OnAppAbout(wxCommandEvent& event);

    SettingsStore& Profile() { return profile_; }
    wxDocManager* DocManager() const { return docManager_; }
    tarvi::CMainFrame* MainFrame() const { return mainFrame_; }

    // Display facts the frame and the device dialog read.
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    int ScreenDpi = 96;
    wxDocTemplate* DocTemplate = nullptr;

protected:
    SettingsStore* CollectSettings() override;
    void StopMainWindow() override;
    void SaveMainWindowPlacement() override;

private:
    SettingsStore profile_;
    bool settingsLoaded_ = false;
    wxDocManager* docManager_ = nullptr;
    tarvi::CMainFrame* mainFrame_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CTarviApp);
