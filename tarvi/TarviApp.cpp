// tarvi/TarviApp.cpp — CTarviApp's start-up sequence, About and shutdown.
#include "tarvi/TarviApp.h"

#include "audio/SoundEngine.h"
#include "ir/ProgramStartup.h"
#include "platform/UserMessages.h"
#include "tarvi/TarviDoc.h"
#include "tarvi/TarviMainFrame.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/TarviSettingsPersistence.h"
#include "tarvi/TarviView.h"
#include "ui/AboutDlg.h"
#include "ui/FileDialogFit.h"
#include "ui/ToolkitLogRoute.h"
#include "ui/WxAssertFilter.h"

#include <wx/cmdline.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/settings.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Brings the program up, keeps its settings file and takes the program down again. InitInstance
// works in order of dependence: services and message routes, command line, buffers, default
// settings, stored settings, document manager, main frame. The flag settingsLoaded_ links start
// and exit: until the profile has been read into the records, nothing is collected or saved.
// ExitInstance saves first, then closes the streams, and only after that frees the buffers and the
// document manager.
constexpr int kAboutCommand = 57664;

ColorRef ToColorRef(const wxColour& c) { return Rgb(c.Red(), c.Green(), c.Blue()); }

}  // namespace

wxBEGIN_EVENT_TABLE(CTarviApp, CDocumentProgramApp)
    EVT_MENU(kAboutCommand, CTarviApp::OnAppAbout)
wxEND_EVENT_TABLE()

CTarviApp::CTarviApp() : CDocumentProgramApp("Tarvi") {}

bool CTarviApp::InitInstance() {
    StartProgramServices();
    // What the toolkit itself says (a document it cannot open) comes in the programs' own boxes.
    InstallToolkitLogRoute();
    InstallFileDialogFit();
    const wxRect screen = wxDisplay(0u).GetGeometry();
    ScreenWidth = screen.GetWidth();
    ScreenHeight = screen.GetHeight();
    // A lower resolution is raised to 96: 72 becomes 96, while 144 stays 144.
    ScreenDpi = std::max(96, wxGetDisplayPPI().x);
    if (!wxApp::OnInit())  // parses the command line
        return false;

    if (!tarvi::AllocGlobalBuffers()) {
        ShowMessage("Not enough memory to run program");
        return false;
    }
    // Has to come before LoadSettings, or these defaults would overwrite the loaded values.
    tarvi::InitAllTarviSettings(ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)),
                                ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));

    profile_.SetFile(SettingsStore::DefaultPath("KelvoSoftware", "Tarvi"));
    profile_.Load();  // a missing or damaged file leaves every value at its default
    LoadSettings();
    docManager_ = new CProgramDocManager;
    // With a limit of one, opening another document closes the present one.
    docManager_->SetMaxDocsOpen(1);
    LoadRecentFiles(profile_, docManager_->GetFileHistory());

    // The template registers itself with the document manager, which also deletes it, so this
    // pointer must not be deleted separately.
    DocTemplate = new wxDocTemplate(docManager_, "Tarvi Files (*.hsw)", "*.hsw", "", "hsw", "Tarvi.Document",
                                    "Tarvi.Document", CLASSINFO(CTarviDoc), CLASSINFO(CTarviView));

    mainFrame_ = new tarvi::CMainFrame(docManager_, &profile_);
    if (ShowWithFirstDocument(mainFrame_, docManager_))
        return true;
    mainFrame_ = nullptr;
    return false;
}

void CTarviApp::LoadSettings() {
    tarvi::LoadTarviSettings(profile_);
    settingsLoaded_ = true;
}

// Gathers the live records and the recent files into the profile without writing to disk.
// SaveSettings does the writing and takes null to mean that there is nothing to save.
SettingsStore* CTarviApp::CollectSettings() {
    // A start that ended before the settings were read must not overwrite them.
    if (!settingsLoaded_)
        return nullptr;
    tarvi::SaveTarviSettings(profile_);
    if (docManager_)
        SaveRecentFiles(profile_, docManager_->GetFileHistory());
    return &profile_;
}

void CTarviApp::SaveSettings() {
    if (CollectSettings())
        profile_.Save();
}

void CTarviApp::SaveMainWindowPlacement() {
    // The cast gives null for a missing top window or one of another class, and the call is then
    // left out.
    if (auto* frame = dynamic_cast<tarvi::CMainFrame*>(GetTopWindow()))
        frame->SavePlacement();
}

void CTarviApp::StopMainWindow() {
    if (auto* frame = dynamic_cast<tarvi::CMainFrame*>(GetTopWindow()))
        frame->StopForExit();
}

int CTarviApp::ExitInstance() {
    // Clearing the flag makes this the last save: a later CollectSettings returns null.
    if (settingsLoaded_) {
        SaveSettings();
        settingsLoaded_ = false;
    }
    if (SoundIsInputOpen())
        SoundCloseInput();
    if (SoundIsOutputOpen())
        SoundCloseOutput();
    // The streams' threads finish their last buffers before the buffers go.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tarvi::FreeGlobalBuffers();
    // The manager goes after the save above, because the recent files are read from its file
    // history.
    delete docManager_;
    docManager_ = nullptr;
    return wxApp::OnExit();
}

void CTarviApp::OnAppAbout(wxCommandEvent&) {
    CAboutDlg dialog(GetTopWindow(), "About Tarvi",
                     {"Tarvi version " KELVO_VERSION, "Stepped-sine frequency response and distortion",
                      "Sound server interface: JACK Audio Connection Kit"});
    dialog.ShowModal();
}
