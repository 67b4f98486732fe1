// dunx/DunxDevicesDlg.cpp — the device dialog's controls over the shared model.
#include "dunx/DunxDevicesDlg.h"

#include "impedance/DesktopSoundSettings.h"
#include "impedance/DunxDeviceChoice.h"
#include "impedance/DunxSettings.h"
#include "platform/ProgramStart.h"
#include "platform/UserMessages.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace dunx {

namespace {

void Refill(wxChoice* choice, const std::vector<std::string>& items, int selection) {
    choice->Clear();
    for (const std::string& item : items)
        choice->Append(wxString::FromUTF8(item));
    if (selection >= 0 && selection < int(items.size()))
        choice->SetSelection(selection);
}

bool InstalledOnPath(const std::string& program) {
    wxPathList path;
    path.AddEnvList("PATH");
    const wxString found = path.FindAbsoluteValidPath(wxString::FromUTF8(program));
    return !found.empty() && wxFileName::IsFileExecutable(found);
}

}  // namespace

CDunxDevicesDlg::CDunxDevicesDlg(wxWindow* parent, AudioDeviceSource& source)
    : wxDialog(parent, IDD, "Audio Devices Setup"), source_(source),
      model_(ToSharedDeviceSettings(*GetImpDeviceSettings())) {
    driver_ = new wxChoice(this, kDriver);
    input_ = new wxChoice(this, kInputDevice);
    output_ = new wxChoice(this, kOutputDevice);
    format_ = new wxChoice(this, kWaveFormat);
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    auto row = [&](const char* label, wxChoice* choice) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(choice, 1, wxEXPAND);
    };
    row("Driver", driver_);
    row("Input", input_);
    row("Output", output_);
    row("Format", format_);
    grid->AddGrowableCol(1);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kControlPanel, "Control Panel"), 0, wxALIGN_CENTER_VERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    model_.InitDialog(source_);
    ShowLists();
    SetSizerAndFit(top);
    SetMinSize(wxSize(420, -1));
    Fit();
    driver_->Bind(wxEVT_CHOICE, &CDunxDevicesDlg::OnDriver, this);
    Bind(wxEVT_BUTTON, &CDunxDevicesDlg::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDunxDevicesDlg::OnControlPanel, this, kControlPanel);
}

void CDunxDevicesDlg::ShowLists() {
    Refill(driver_, model_.Drivers(), model_.Driver());
    Refill(input_, model_.Inputs(), model_.Input());
    Refill(output_, model_.Outputs(), model_.Output());
    Refill(format_, WaveFormatItems(), model_.WaveFormat());
    format_->Enable(model_.WaveFormatEnabled());
}

void CDunxDevicesDlg::OnDriver(wxCommandEvent& event) {
    model_.SelectDriver(source_, event.GetSelection());
    ShowLists();
}

void CDunxDevicesDlg::TakeChoice() {
    model_.SetInput(input_->GetSelection() < 0 ? 0 : input_->GetSelection());
    model_.SetOutput(output_->GetSelection() < 0 ? 0 : output_->GetSelection());
    model_.SetWaveFormat(format_->GetSelection() < 0 ? 0 : format_->GetSelection());
    ApplyDeviceChoice(model_, *GetImpDeviceSettings());
}

void CDunxDevicesDlg::OnOk(wxCommandEvent&) {
    TakeChoice();
    EndModal(wxID_OK);
}

void CDunxDevicesDlg::OnControlPanel(wxCommandEvent&) {
    if (model_.Driver() > 0) {  // a sound server: its own panel
        std::string error;
        if (!source_.ShowDriverControlPanel(model_.Driver() - 1, error))
            ShowMessage(error);
        return;
    }
    const std::vector<std::string> command = SoundSettingsCommand(InstalledOnPath);
    if (command.empty() || !StartProgramDetached(command))
        ShowMessage(kNoSoundSettingsMessage, MessageKind::Information);
}

int ShowDunxDevicesDialog(wxWindow* parent) {
    CDunxDevicesDlg dialog(parent);
    return dialog.ShowModal();
}

}  // namespace dunx
