// dunx/DunxApp.h — Dunx's application object: start-up in a fixed order, settings at exit.
#pragma once

#include "platform/SettingsStore.h"

#include "ir/ProgramStartup.h"

#include <wx/app.h>

// Declares the application object that owns the settings profile and the document manager, with
// OnInit handing the whole start-up to InitInstance.
class wxDocManager;
class wxDocTemplate;

namespace dunx {
class CMainFrame;
}

class CDunxApp : public CDocumentProgramApp {
public:
    CDunxApp();

    bool OnInit() override { return InitInstance(); }

    bool InitInstance();
    int ExitInstance() override;
    void LoadSettings();
    void OnAppAbout(wxCommandEvent& event);

    SettingsStore& Profile() { return profile_; }
    wxDocManager* DocManager() const { return docManager_; }
    dunx::CMainFrame* MainFrame() const { return mainFrame_; }

    int MeasurementRunning = 0;
    int ScreenWidth = 0;
    wxDocTemplate* DocTemplate = nullptr;

protected:
    SettingsStore* CollectSettings() override;
    void StopMainWindow() override;
    void SaveMainWindowPlacement() override;

private:
    SettingsStore profile_;
    // Set by LoadSettings and cleared once ExitInstance has saved; while it is false
    // CollectSettings returns null and nothing is written.
    bool settingsLoaded_ = false;
    wxDocManager* docManager_ = nullptr;
    // Null until InitInstance creates the frame, and again if showing it fails.
    dunx::CMainFrame* mainFrame_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CDunxApp);
