// audio/AudioDevicesDlg.cpp — the audio devices dialog's controls and commands.
#include "audio/AudioDevicesDlg.h"

#include "audio/DeviceListControls.h"

#include "core/SettingsRecords.h"
#include "platform/ProgramStart.h"
#include "platform/UserMessages.h"
#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"
#include "ui/OkButton.h"
#include "ui/SaveFileDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <unistd.h>

#include <cstdlib>

namespace {

// Builds the dialog's controls and carries values between them and the model: ShowModel and
// ShowDeviceLists write the controls, ReadControls reads them back. Opening the dialog and
// choosing a driver both hand the search for devices to fill_, show the looking entries and
// return; the answer arrives later through TakeDeviceLists. OK and saving a setup read strictly
// and check ranges before anything is written, while the other commands that read the controls let
// an unreadable text pass. The settings records change only when OK succeeds.
constexpr const char* kCalFilter = "Calibration Files (*.cal)|*.cal";
constexpr const char* kSoundPanel = "pavucontrol";

struct FieldLabel {
    int id;
    const char* label;
};
// Each id here must also be in AudioDevicesFields(), and the reverse: the constructor makes the
// text controls from this table, while ShowModel and ReadControls look them up from that one and
// use the result without a null test.
const FieldLabel kFieldLabels[] = {
    {mmdevice::kLineInFS, "Line-in sensitivity, mV peak at full scale (left)"},
    {mmdevice::kLrDiff, "L/R channel difference, dB"},
    {mmdevice::kLeftGain, "Left preamplifier gain"},
    {mmdevice::kRightGain, "Right preamplifier gain"},
    {mmdevice::kMicSens, "Microphone sensitivity, mV/Pa"},
    {mmdevice::kLineOutFS, "Line-out sensitivity, mV peak at full scale (left)"},
    {mmdevice::kPowerAmpGain, "Power amplifier gain"},
};

bool ProgramOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // With "/usr/bin:/bin" the first pass takes characters 0 to 7 and moves start to 9; the second
    // finds no colon, so end is the length, 13, and start becomes 14, which ends the loop.
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        // An empty entry, as a doubled colon gives, is skipped rather than taken as the current
        // directory.
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Starts the desktop's sound control panel and leaves it running; its exit is collected
// by a thread of its own so that no finished process lingers.
bool StartSoundPanel() {
    if (!ProgramOnPath(kSoundPanel))
        return false;
    return StartProgramDetached({kSoundPanel});
}

}  // namespace

// The model starts from the records' device settings. fill_ gets a way to post its answers:
// CallAfter queues them for the dialog's own event loop, so a worker's answer touches the controls
// on the GUI thread.
mmdevice::mmdevice(wxWindow* parent, AudioDeviceSource& source, AudioDeviceRecords& records)
    : wxDialog(parent, records.DialogId(), "Audio Devices Setup"),
      records_(records),
      model_(records.Devices()),
      fill_(source, [this](std::function<void()> answer) { CallAfter(std::move(answer)); }) {
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* devices = new wxFlexGridSizer(2, 6, 8);
    devices->AddGrowableCol(1);
    auto addRow = [&](const char* label, wxWindow* control) {
        devices->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        devices->Add(control, 1, wxEXPAND);
    };
    driver_ = new wxChoice(this, kDriver);
    input_ = new wxChoice(this, kInputDevice);
    output_ = new wxChoice(this, kOutputDevice);
    waveFormat_ = new wxChoice(this, kWaveFormat);
    for (const std::string& item : WaveFormatItems())
        waveFormat_->Append(item);
    addRow("Driver", driver_);
    addRow("Input", input_);
    addRow("Output", output_);
    addRow("Wave format", waveFormat_);
    // Without this choice transientTime_ stays null, so every later use tests it first.
    if (records.HasTransientTime()) {
        transientTime_ = new wxChoice(this, kTransientTime);
        for (const std::string& item : TransientTimeItems())
            transientTime_->Append(item);
        addRow("AD/DA transient time", transientTime_);
    }
    top->Add(devices, 0, wxEXPAND | wxALL, 10);

    auto* values = new wxFlexGridSizer(2, 6, 8);
    // The text controls are not kept in members; Field finds them again by these ids.
    for (const FieldLabel& f : kFieldLabels) {
        values->Add(new wxStaticText(this, wxID_ANY, f.label), 0, wxALIGN_CENTER_VERTICAL);
        values->Add(new wxTextCtrl(this, f.id, wxEmptyString, wxDefaultPosition, wxSize(110, -1)), 0);
    }
    useMic_ = new wxCheckBox(this, kUseMic, " Microphone\n used on");
    micChannel_ = new wxChoice(this, kMicChannel);
    micChannel_->Append("Left Ch");
    micChannel_->Append("Right Ch");
    values->Add(useMic_, 0, wxALIGN_CENTER_VERTICAL);
    values->Add(micChannel_, 0);
    top->Add(values, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kLoadSetup, "Load setup"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kSaveSetup, "Save setup"), 0, wxRIGHT, 6);
    controlPanel_ = new wxButton(this, kControlPanel, "Control Panel");
    buttons->Add(controlPanel_, 0, wxRIGHT, 6);
    buttons->AddStretchSpacer();
    buttons->Add(NewOkButton(this), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);

    Bind(wxEVT_INIT_DIALOG, &mmdevice::OnInitDialog, this);
    Bind(wxEVT_BUTTON, &mmdevice::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &mmdevice::OnSaveSetup, this, kSaveSetup);
    Bind(wxEVT_BUTTON, &mmdevice::OnLoadSetup, this, kLoadSetup);
    Bind(wxEVT_BUTTON, &mmdevice::OnControlPanel, this, kControlPanel);
    Bind(wxEVT_CHECKBOX, &mmdevice::OnUseMicrophone, this, kUseMic);
    Bind(wxEVT_CHOICE, &mmdevice::OnSelectDriver, this, kDriver);
}

// The cast is unchecked, so the id must be that of a text control made in the constructor.
wxTextCtrl* mmdevice::Field(int controlId) const { return static_cast<wxTextCtrl*>(FindWindow(controlId)); }

void mmdevice::OnInitDialog(wxInitDialogEvent&) {
    // The request starts before ShowLooking changes the model. An answer posted by CallAfter
    // cannot run until this handler has returned, so it replaces the looking entries and is not
    // overwritten by them.
    fill_.StartInit(model_, [this](const AudioDevicesModel& answered) { TakeDeviceLists(answered); });
    model_.ShowLooking();
    ShowDeviceLists();
    ShowModel();
}

// Only the lists and their selections are taken over. ShowModel is not called, so numbers typed
// during the wait stay in their fields.
void mmdevice::TakeDeviceLists(const AudioDevicesModel& answered) {
    model_.TakeDeviceLists(answered);
    ShowDeviceLists();
}

void mmdevice::ShowDeviceLists() {
    ::ShowDeviceLists(model_, {driver_, input_, output_, waveFormat_, controlPanel_});
}

void mmdevice::ShowModel() {
    // ChangeValue sends no text event, unlike SetValue. Six significant digits are shown, so
    // 123.45678 appears as 123.457, and that is what a later read puts into the model.
    for (const AudioDevicesField& f : AudioDevicesFields())
        Field(f.controlId)->ChangeValue(FormatFieldValue(model_.Calibration().*f.value));
    useMic_->SetValue(model_.UseMic());
    micChannel_->SetSelection(model_.MicChannel());
    micChannel_->Enable(model_.MicChannelEnabled());
    waveFormat_->SetSelection(model_.WaveFormat());
    if (transientTime_)
        transientTime_->SetSelection(model_.TransientIndex());
}

bool mmdevice::ReadControls(bool strict) {
    for (const AudioDevicesField& f : AudioDevicesFields()) {
        wxTextCtrl* text = Field(f.controlId);
        float value = 0;
        // A number too large for a float counts as unreadable too. Fields read before a strict
        // refusal have already reached the model, but not the records.
        if (ParseFieldValue(text->GetValue().utf8_string(), &value)) {
            model_.Value(f.value) = value;
        } else if (strict) {
            RefuseEdit(text, kNotANumberMessage);
            return false;
        }
    }
    model_.SetUseMic(useMic_->GetValue());
    if (micChannel_->GetSelection() != wxNOT_FOUND)
        model_.SetMicChannel(micChannel_->GetSelection());
    // Skipping wxNOT_FOUND keeps -1 out of the model; Apply adds 2 to this index to get the stored
    // format, so "16-bit" at index 0 is stored as 2.
    if (waveFormat_->GetSelection() != wxNOT_FOUND)
        model_.SetWaveFormat(waveFormat_->GetSelection());
    if (transientTime_ && transientTime_->GetSelection() != wxNOT_FOUND)
        model_.SetTransientIndex(transientTime_->GetSelection());
    // A list that selects nothing keeps the model's choice (a stale number stays as stored).
    if (input_->GetSelection() != wxNOT_FOUND)
        model_.SetInput(input_->GetSelection());
    if (output_->GetSelection() != wxNOT_FOUND)
        model_.SetOutput(output_->GetSelection());
    return true;
}

void mmdevice::OnOK(wxCommandEvent&) {
    if (!ReadControls(true))
        return;
    std::string message;
    // CheckRanges gives the id of the control to correct, or 0 when all values hold.
    if (const int failed = model_.CheckRanges(&message)) {
        RefuseEdit(Field(failed), message);
        return;
    }
    records_.Store(model_);
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}

void mmdevice::OnSelectDriver(wxCommandEvent&) {
    // Lenient, so that a half-typed number does not block the change of driver; it runs before the
    // old lists are replaced.
    ReadControls(false);
    // ReadControls leaves the driver out, so its selection is fetched here.
    const int chosen = driver_->GetSelection();
    fill_.StartSelect(model_, chosen, [this](const AudioDevicesModel& answered) { TakeDeviceLists(answered); });
    model_.ShowLookingForDriver(chosen);
    ShowDeviceLists();
}

void mmdevice::OnUseMicrophone(wxCommandEvent&) {
    // The model decides whether the channel can be chosen, so it must have the new tick before it
    // is asked.
    model_.SetUseMic(useMic_->GetValue());
    micChannel_->Enable(model_.MicChannelEnabled());
}

bool mmdevice::SaveSetupTo(const std::string& path) {
    // A setup file holds only what OK would take: the reader refuses anything else, so a
    // value out of range is refused here as OK refuses it, before the file is touched.
    if (!ReadControls(true))
        return false;
    std::string message;
    if (const int failed = model_.CheckRanges(&message)) {
        RefuseEdit(Field(failed), message);
        return false;
    }
    // Only the calibration is written; driver, devices and wave format are not part of a setup
    // file.
    const CalibrationFileResult result = WriteCalibrationFile(path, model_.Calibration());
    if (result != CalibrationFileResult::Ok) {
        ShowMessage(CalibrationFileMessage(result));
        return false;
    }
    return true;
}

bool mmdevice::LoadSetupFrom(const std::string& path) {
    // Reading into a local record leaves the model and controls untouched when the file is
    // refused.
    CalibrationRecord record;
    const CalibrationFileResult result = ReadCalibrationFile(path, &record);
    if (result != CalibrationFileResult::Ok) {
        ShowMessage(CalibrationFileMessage(result));
        return false;
    }
    // The values typed so far that the file does not hold (devices, format) stay.
    ReadControls(false);
    // This must follow ReadControls, which would otherwise put the old texts back over the loaded
    // values. The flags are normalised on the way in: a MicChannel of 2 becomes 0.
    model_.SetCalibration(record);
    ShowModel();
    return true;
}

void mmdevice::OnSaveSetup(wxCommandEvent&) {
    const std::string path = AskSaveFilePath(this, "Save setup", "untitled.cal", "cal", kCalFilter);
    // The result can be ignored, as SaveSetupTo shows its own refusals.
    if (!path.empty())
        SaveSetupTo(path);
}

void mmdevice::OnLoadSetup(wxCommandEvent&) {
    wxFileDialog dialog(this, "Load setup", wxEmptyString, "*.cal", kCalFilter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    LoadSetupFrom(dialog.GetPath().utf8_string());
}

void mmdevice::OnControlPanel(wxCommandEvent&) {
    ReadControls(false);
    // Entry 0 is the sound card, which has no server panel, so the desktop's program is started
    // instead.
    if (model_.Driver() == 0) {
        if (!StartSoundPanel())
            ShowMessage("The sound control panel (pavucontrol) is not installed.", MessageKind::Information);
        return;
    }
    // Servers follow the sound card in the list, so entry 2 is the source's driver 1. The callback
    // captures nothing and so does not depend on the dialog.
    fill_.StartControlPanel(model_.Driver() - 1, [](bool shown, const std::string& error) {
        if (!shown)
            ShowMessage(error);
    });
}

int ShowAudioDevicesDialog(wxWindow* parent) {
    // The default arguments give it the machine's devices and the core settings records.
    mmdevice dialog(parent);
    return dialog.ShowModal();
}
