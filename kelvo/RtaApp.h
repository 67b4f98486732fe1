// kelvo/RtaApp.h — Kelvo's application object: start-up in a fixed order, settings at exit.
#pragma once

#include "platform/SettingsStore.h"

#include "ir/ProgramStartup.h"

#include <wx/app.h>
#include <wx/string.h>

#include <memory>

// Runs the program from start-up to exit around one settings store. InitInstance loads that store
// before it builds the document manager and the main frame. On the way out, CollectSettings copies
// the live records back into it and SaveSettings writes the file.
class wxDocManager;
class wxDocTemplate;
class CHelpBook;
class CMainFrame;

class CRtaApp : public CDocumentProgramApp {
public:
    CRtaApp();
    ~CRtaApp() override;

    bool OnInit() override { return InitInstance(); }

    bool InitInstance();
    int ExitInstance() override;
    void LoadSettings();
    // Writes the settings file from the records.
    void SaveSettings();
    wxString SetHelpFilePath();
    void UpdateScreenSize();
    void OnAppAbout(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    SettingsStore& Profile() { return profile_; }
    wxDocManager* DocManager() const { return docManager_; }
    CMainFrame* MainFrame() const { return mainFrame_; }
    bool SettingsLoaded() const { return settingsLoaded_; }

    // The constructor lends this field's address to the page store, and the destructor withdraws
    // it.
    int LastMeasurementPage = 0;
    wxString ProgramFolder;
    wxString HelpFilePath;
    wxDocTemplate* DocTemplate = nullptr;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    int ScreenDpi = 96;

protected:
    SettingsStore* CollectSettings() override;
    void StopMainWindow() override;
    void SaveMainWindowPlacement() override;

private:
    void LoadRecentFiles();
    void SaveRecentFiles();

    SettingsStore profile_;
    // Set at the end of LoadSettings; until then CollectSettings returns null, so a start that
    // fails early writes nothing.
    bool settingsLoaded_ = false;
    // Deleted and nulled in ExitInstance, after the recent files are saved from it.
    wxDocManager* docManager_ = nullptr;
    CMainFrame* mainFrame_ = nullptr;
    std::unique_ptr<CHelpBook> help_;

    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CRtaApp);
