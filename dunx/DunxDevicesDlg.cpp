// dunx/DunxDevicesDlg.cpp — the device dialog's controls over the shared model.
#include "dunx/DunxDevicesDlg.h"

#include "audio/DeviceListControls.h"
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

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dunx {

namespace {

// Looks the program up in the directories of PATH. The extra test is needed because the path
// search is satisfied by a file that exists, even one that cannot be run.
bool InstalledOnPath(const std::string& program) {
    wxPathList path;
    path.AddEnvList("PATH");
    const wxString found = path.FindAbsoluteValidPath(wxString::FromUTF8(program));
    return !found.empty() && wxFileName::IsFileExecutable(found);
}

}  // namespace

// The model starts from the stored settings. Answers to device queries are posted with CallAfter,
// so they run later from the event loop, on the thread that owns the controls, and not in the
// middle of this constructor.
CDunxDevicesDlg::CDunxDevicesDlg(wxWindow* parent, AudioDeviceSource& source)
    : wxDialog(parent, IDD, "Audio Devices Setup"),
      model_(ToSharedDeviceSettings(*GetImpDeviceSettings())),
      fill_(source, [this](std::function<void()> answer) { CallAfter(std::move(answer)); }) {
    driver_ = new wxChoice(this, kDriver);
    input_ = new wxChoice(this, kInputDevice);
    output_ = new wxChoice(this, kOutputDevice);
    format_ = new wxChoice(this, kWaveFormat);
    for (const std::string& item : WaveFormatItems())
        format_->Append(item);
    // A wxChoice can select only an entry it already has, so the formats are appended first.
    format_->SetSelection(model_.WaveFormat());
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
    controlPanel_ = new wxButton(this, kControlPanel, "Control Panel");
    buttons->Add(controlPanel_, 0, wxALIGN_CENTER_VERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    // The query starts from the model as the settings filled it. ShowLooking changes the model
    // afterwards, and ShowLists then shows that state, so these three calls keep their order.
    fill_.StartInit(model_, [this](const AudioDevicesModel& answered) { TakeDeviceLists(answered); });
    model_.ShowLooking();
    ShowLists();
    SetSizerAndFit(top);
    // Only the width gets a lower bound; -1 leaves the height to the sizer. Fit runs again so that
    // the new minimum takes effect.
    SetMinSize(wxSize(420, -1));
    Fit();
    driver_->Bind(wxEVT_CHOICE, &CDunxDevicesDlg::OnDriver, this);
    Bind(wxEVT_BUTTON, &CDunxDevicesDlg::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDunxDevicesDlg::OnControlPanel, this, kControlPanel);
}

void CDunxDevicesDlg::ShowLists() { ShowDeviceLists(model_, {driver_, input_, output_, format_, controlPanel_}); }

// Each answer, to the first query or to a change of driver, comes through here: it goes into
// model_ first, and the controls are then redrawn from the model.
void CDunxDevicesDlg::TakeDeviceLists(const AudioDevicesModel& answered) {
    model_.TakeDeviceLists(answered);
    ShowLists();
}

void CDunxDevicesDlg::OnDriver(wxCommandEvent& event) {
    const int chosen = event.GetSelection();
    // As in the constructor, the query is started before the model is switched to its looking
    // state. The lists fill when TakeDeviceLists gets the answer.
    fill_.StartSelect(model_, chosen, [this](const AudioDevicesModel& answered) { TakeDeviceLists(answered); });
    model_.ShowLookingForDriver(chosen);
    ShowLists();
}

void CDunxDevicesDlg::TakeChoice() {
    // While the lists look, they hold no device to take: the model keeps the stored ones.
    model_.SetInput(input_->GetSelection() < 0 ? 0 : input_->GetSelection());
    // GetSelection gives -1 when nothing is selected, which is no valid index, so it becomes 0; a
    // selected third entry stays 2.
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
        // Driver 0 is the entry without a panel of its own, so server indexes are one lower:
        // driver 1 asks for panel 0. The callback captures nothing and so does not depend on the
        // dialog still being there.
        fill_.StartControlPanel(model_.Driver() - 1, [](bool shown, const std::string& error) {
            if (!shown)
                ShowMessage(error);
        });
        return;
    }
    // The predicate lets the command be chosen from programs that are present on PATH. An empty
    // command is caught before the start is tried, and a failed start gives the same message.
    const std::vector<std::string> command = SoundSettingsCommand(InstalledOnPath);
    if (command.empty() || !StartProgramDetached(command))
        ShowMessage(kNoSoundSettingsMessage, MessageKind::Information);
}

int ShowDunxDevicesDialog(wxWindow* parent) {
    CDunxDevicesDlg dialog(parent);
    return dialog.ShowModal();
}

}  // namespace dunx
