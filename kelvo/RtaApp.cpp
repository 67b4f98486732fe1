// kelvo/RtaApp.cpp — CRtaApp's start-up sequence, help, About and shutdown.
#include "kelvo/RtaApp.h"

#include "audio/GeneratorPlayback.h"
#include "audio/SoundMessagesWx.h"
#include "audio/StoredDeviceChoice.h"
#include "audio/WaveLayer.h"
#include "core/CoreSettingsPersistence.h"
#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "fr/FrCompHooks.h"
#include "kelvo/MainFrame.h"
#include "ir/RtaDoc.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "ui/FileDialogFit.h"
#include "ui/ToolkitLogRoute.h"
#include "ui/WxAssertFilter.h"
#include "ui/WxUserMessages.h"
#include "ir/LastMeasurementPage.h"
#include "ir/PirView.h"
#include "ir/ProgramStartup.h"
#include "ui/AboutDlg.h"
#include "ui/DialogLayout.h"
#include "ui/GraphDrawing.h"
#include "ui/HelpBook.h"
#include "platform/TerminationSignal.h"
#include "platform/UserMessages.h"

#include <wx/cmdline.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

wxBEGIN_EVENT_TABLE(CRtaApp, CDocumentProgramApp)
    EVT_MENU(wxID_ABOUT, CRtaApp::OnAppAbout)
    EVT_MENU(wxID_HELP, CRtaApp::OnHelp)
wxEND_EVENT_TABLE()

CRtaApp::CRtaApp() : CDocumentProgramApp("Kelvo") {
    LastMeasurementPage = 0;
    SetLastMeasurementPageStore(&LastMeasurementPage);
}

CRtaApp::~CRtaApp() { SetLastMeasurementPageStore(nullptr); }

void CRtaApp::UpdateScreenSize() {
    const wxRect screen = wxDisplay(0u).GetGeometry();
    ScreenWidth = screen.GetWidth();
    ScreenHeight = screen.GetHeight();
}

wxString CRtaApp::SetHelpFilePath() {
    wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    ProgramFolder = program.GetPathWithSep();
    HelpFilePath = ProgramFolder + "kelvo.htb";
    return HelpFilePath;
}

bool CRtaApp::InitInstance() {
    // A test may have installed a message sink of its own before starting the application.
    StartProgramServices();
    // What the toolkit itself says (a document it cannot open) comes in the programs' own boxes.
    InstallToolkitLogRoute();
    InstallFileDialogFit();
    UpdateScreenSize();

    if (!wxApp::OnInit()) // parses the command line
        return false;

    profile_.SetFile(SettingsStore::DefaultPath("KelvoSoftware", "Kelvo"));
    profile_.Load(); // a missing or damaged file leaves every value at its default
    SetProfileStore(&profile_);

    docManager_ = new CProgramDocManager;
    docManager_->SetMaxDocsOpen(1);
    LoadRecentFiles();

    if (!AllocGlobalBuffers()) {
        ShowMessage("Not enough memory to run the program");
        ExitInstance();
        return false;
    }

    SetHelpFilePath();

    SetGeneratorOutputBuffers();
    InitGraphColorsFromSystem();
    InitRtaSettings();
    InitTfSettings();
    InitFrViewSettings();
    InitFour2ViewSettings();
    InitFour1ViewSettings();
    InstallGeneratorPlayback();
    // The compensation curves are restored and saved with the settings, and the speech
    // noise takes the artificial-mouth curve off its bands.
    InstallFrCompHooks();
    // The engine's messages reach the window that started a stream as wx events.
    InstallWxSoundMessageForwarder();

    WdmSetExtensibleFormat(1);
    LoadSettings();
    WdmSetCallbackMode(4);

    DocTemplate = new wxDocTemplate(docManager_, "Kelvo Files (*.pir)", "*.pir", "", "pir", "Kelvo.Document",
                                    "Kelvo.View", CLASSINFO(CRtaDoc), CLASSINFO(CPirView));

    mainFrame_ = new CMainFrame(docManager_);
    if (ShowWithFirstDocument(mainFrame_, docManager_))
        return true;
    mainFrame_ = nullptr;
    return false;
}

int CRtaApp::ExitInstance() {
    // A start that ended before the settings were read must not overwrite them.
    if (settingsLoaded_) {
        SaveSettings();
        settingsLoaded_ = false;
    }
    InstallWxSoundMessageForwarder(false);
    help_.reset();
    delete docManager_;
    docManager_ = nullptr;
    return wxApp::OnExit();
}

void CRtaApp::LoadSettings() {
    LoadGraphSettings(profile_);
    LoadCoreSettings(profile_, &LastMeasurementPage);
    ApplyStoredDeviceChoiceWhenNeeded(GetDeviceSettings());
    LoadViewSettings(profile_);
    LoadMeterSettings(profile_);
    settingsLoaded_ = true;
}

SettingsStore* CRtaApp::CollectSettings() {
    if (!settingsLoaded_)
        return nullptr;
    SaveGraphSettings(profile_);
    SaveCoreSettings(profile_, &LastMeasurementPage);
    SaveViewSettings(profile_);
    SaveMeterSettings(profile_);
    SaveRecentFiles();
    return &profile_;
}

void CRtaApp::SaveSettings() {
    if (CollectSettings())
        profile_.Save();
}

void CRtaApp::SaveMainWindowPlacement() {
    if (CMainFrame* frame = CMainFrame::Get())
        frame->SavePlacement();
}

void CRtaApp::StopMainWindow() {
    if (CMainFrame* frame = CMainFrame::Get())
        frame->StopForExit();
    else
        CMainFrame::CloseStreams();
}

void CRtaApp::LoadRecentFiles() { ::LoadRecentFiles(profile_, docManager_->GetFileHistory()); }

void CRtaApp::SaveRecentFiles() {
    if (docManager_)
        ::SaveRecentFiles(profile_, docManager_->GetFileHistory());
}

void CRtaApp::OnAppAbout(wxCommandEvent&) {
    CAboutDlg dialog(GetTopWindow(), "About KELVO",
                     {"Kelvo version " KELVO_VERSION, "Impulse response, spectrum and transfer-function measurements",
                      "Audio through ALSA and the JACK Audio Connection Kit"});
    dialog.ShowModal();
}

void CRtaApp::OnHelp(wxCommandEvent&) {
    if (!help_)
        help_ = std::make_unique<CHelpBook>(HelpFilePath);
    help_->ShowContents();
}
