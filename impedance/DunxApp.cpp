// impedance/DunxApp.cpp — CDunxApp's start-up sequence, About and shutdown.
#include "impedance/DunxApp.h"

#include "audio/SoundMessagesWx.h"
#include "impedance/DunxEngine.h"

#include "impedance/DunxBuffers.h"
#include "impedance/DunxDoc.h"
#include "impedance/DunxMainFrame.h"
#include "impedance/DunxSettings.h"
#include "impedance/DunxSettingsPersistence.h"
#include "impedance/DunxView.h"
#include "ir/ProgramStartup.h"
#include "ui/WxAssertFilter.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/cmdline.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

// Brings the impedance program up and down around a profile file that holds its settings and
// recent files. Start-up goes in a fixed order: services, command line, profile, document manager,
// buffers, settings, then the document template and the main frame. A false return at any stage
// ends the start. Shutdown writes the settings back only if they had been loaded, which
// settingsLoaded_ records.
constexpr int kAboutCommand = 57664;
constexpr int kAboutDialogId = 100;

ColorRef ToColorRef(const wxColour& c) { return Rgb(c.Red(), c.Green(), c.Blue()); }

}  // namespace

wxBEGIN_EVENT_TABLE(CDunxApp, CDocumentProgramApp)
    EVT_MENU(kAboutCommand, CDunxApp::OnAppAbout)
wxEND_EVENT_TABLE()

CDunxApp::CDunxApp() : CDocumentProgramApp("Dunx") {}

bool CDunxApp::InitInstance() {
    StartProgramServices();
    InstallWxSoundMessageForwarder();
    ScreenWidth = wxDisplay(0u).GetGeometry().GetWidth();
    // Returns false when the command line is bad or only asked for help; nothing has been
    // allocated for documents by then.
    if (!wxApp::OnInit())  // parses the command line
        return false;

    profile_.SetFile(SettingsStore::DefaultPath("KelvoSoftware", "Dunx"));
    profile_.Load();  // a missing or damaged file leaves every value at its default
    // Has to exist before LoadRecentFiles, which fills the file history that the manager owns.
    docManager_ = new CProgramDocManager;
    docManager_->SetMaxDocsOpen(1);
    LoadRecentFiles(profile_, docManager_->GetFileHistory());

    // Without its buffers the program cannot measure; it ends without a word.
    if (!dunx::AllocGlobalBuffers()) {
        // Called by hand to delete the document manager and remove the message forwarder.
        // settingsLoaded_ is still false here, so the profile file is not touched.
        ExitInstance();
        return false;
    }
    // Comes before LoadSettings, so that values from the profile are read over these starting
    // values and not replaced by them.
    dunx::InitDunxSettings(ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)),
                           ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
    LoadSettings();

    // The template registers itself with the document manager, which deletes it; DocTemplate is
    // only a pointer to it and must not be deleted.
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
    // The buffer size follows from the sample rate, so the settings must have been read before
    // this call.
    dunx::SetBufferSizeForRate(dunx::GetImpMeasurementSettings()->SampleRate);
    // The multitone limits start from the measurement's.
    dunx::GetImpGeneratorSettings()->lowFrequency = dunx::GetImpMeasurementSettings()->LowCutOffHz;
    dunx::GetImpGeneratorSettings()->highFrequency = dunx::GetImpMeasurementSettings()->HighCutOffHz;
    // Set last, as it is what allows ExitInstance to write the settings back.
    settingsLoaded_ = true;
}

// Collects the settings and the recent files in the profile before Save, and deletes the document
// manager only afterwards, because the file history belongs to it. Both the flag and the pointer
// are reset, so a second call neither saves nor deletes again.
int CDunxApp::ExitInstance() {
    // A start that ended before the settings were read must not overwrite them.
    if (settingsLoaded_) {
        dunx::SaveDunxSettings(profile_);
        if (docManager_)
            SaveRecentFiles(profile_, docManager_->GetFileHistory());
        profile_.Save();
        settingsLoaded_ = false;
    }
    delete docManager_;
    docManager_ = nullptr;
    InstallWxSoundMessageForwarder(false);
    return wxApp::OnExit();
}

// The dialog is on the stack and its controls are its children, so they are destroyed with it when
// the function returns.
void CDunxApp::OnAppAbout(wxCommandEvent&) {
    wxDialog dialog(GetTopWindow(), kAboutDialogId, "About Dunx");
    auto* text = new wxBoxSizer(wxVERTICAL);
    text->Add(new wxStaticText(&dialog, wxID_ANY, "Dunx version " KELVO_VERSION), 0, wxBOTTOM, 6);
    text->Add(new wxStaticText(&dialog, wxID_ANY, "Loudspeaker impedance measurements"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(&dialog, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)), 0,
             wxALL, 10);
    row->Add(text, 1, wxALL, 10);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxEXPAND);
    top->Add(new wxButton(&dialog, wxID_OK, "OK"), 0, wxALIGN_RIGHT | wxALL, 10);
    dialog.SetSizerAndFit(top);
    dialog.CentreOnParent();
    dialog.ShowModal();
}
