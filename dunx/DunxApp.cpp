// dunx/DunxApp.cpp — CDunxApp's start-up sequence, About and shutdown.
#include "dunx/DunxApp.h"

#include "audio/SoundMessagesWx.h"
#include "impedance/DunxEngine.h"

#include "impedance/DunxBuffers.h"
#include "dunx/DunxDoc.h"
#include "dunx/DunxMainFrame.h"
#include "impedance/DunxSettings.h"
#include "impedance/DunxSettingsPersistence.h"
#include "dunx/DunxView.h"
#include "ir/ProgramStartup.h"
#include "ui/AboutDlg.h"
#include "ui/FileDialogFit.h"
#include "ui/ToolkitLogRoute.h"
#include "ui/WxAssertFilter.h"

#include <wx/cmdline.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/settings.h>

namespace {

constexpr int kAboutCommand = 57664;

ColorRef ToColorRef(const wxColour& c) { return Rgb(c.Red(), c.Green(), c.Blue()); }

}  // namespace

wxBEGIN_EVENT_TABLE(CDunxApp, CDocumentProgramApp)
    EVT_MENU(kAboutCommand, CDunxApp::OnAppAbout)
wxEND_EVENT_TABLE()

CDunxApp::CDunxApp() : CDocumentProgramApp("Dunx") {}

bool CDunxApp::InitInstance() {
    StartProgramServices();
    // What the toolkit itself says (a document it cannot open) comes in the programs' own boxes.
    InstallToolkitLogRoute();
    InstallFileDialogFit();
    InstallWxSoundMessageForwarder();
    ScreenWidth = wxDisplay(0u).GetGeometry().GetWidth();
    if (!wxApp::OnInit())  // parses the command line
        return false;

    profile_.SetFile(SettingsStore::DefaultPath("KelvoSoftware", "Dunx"));
    profile_.Load();  // a missing or damaged file leaves every value at its default
    docManager_ = new CProgramDocManager;
    docManager_->SetMaxDocsOpen(1);
    LoadRecentFiles(profile_, docManager_->GetFileHistory());

    // Without its buffers the program cannot measure; it ends without a word.
    if (!dunx::AllocGlobalBuffers()) {
        ExitInstance();
        return false;
    }
    dunx::InitDunxSettings(ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)),
                           ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
    LoadSettings();

    DocTemplate = new wxDocTemplate(docManager_, "Impedance Files (*.zcv)", "*.zcv", "", "zcv", "Dunx.Document",
                                    "Dunx.View", CLASSINFO(CDunxDoc), CLASSINFO(CDunxView));

    mainFrame_ = new dunx::CMainFrame(docManager_, &profile_);
    if (ShowWithFirstDocument(mainFrame_, docManager_))
        return true;
    mainFrame_ = nullptr;
    return false;
}

void CDunxApp::LoadSettings() {
    dunx::LoadDunxSettings(profile_);
    dunx::SetBufferSizeForRate(dunx::GetImpMeasurementSettings()->SampleRate);
    // The multitone limits start from the measurement's.
    dunx::GetImpGeneratorSettings()->lowFrequency = dunx::GetImpMeasurementSettings()->LowCutOffHz;
    dunx::GetImpGeneratorSettings()->highFrequency = dunx::GetImpMeasurementSettings()->HighCutOffHz;
    settingsLoaded_ = true;
}

SettingsStore* CDunxApp::CollectSettings() {
    // A start that ended before the settings were read must not overwrite them.
    if (!settingsLoaded_)
        return nullptr;
    dunx::SaveDunxSettings(profile_);
    if (docManager_)
        SaveRecentFiles(profile_, docManager_->GetFileHistory());
    return &profile_;
}

void CDunxApp::SaveMainWindowPlacement() {
    if (auto* frame = dynamic_cast<dunx::CMainFrame*>(GetTopWindow()))
        frame->SavePlacement();
}

void CDunxApp::StopMainWindow() {
    if (auto* frame = dynamic_cast<dunx::CMainFrame*>(GetTopWindow()))
        frame->StopForExit();
}

int CDunxApp::ExitInstance() {
    if (CollectSettings()) {
        profile_.Save();
        settingsLoaded_ = false;
    }
    delete docManager_;
    docManager_ = nullptr;
    InstallWxSoundMessageForwarder(false);
    return wxApp::OnExit();
}

void CDunxApp::OnAppAbout(wxCommandEvent&) {
    CAboutDlg dialog(GetTopWindow(), "About Dunx",
                     {"Dunx version " KELVO_VERSION, "Loudspeaker impedance measurements"});
    dialog.ShowModal();
}
