// spl/BandMeterDlg.cpp — the band meters' shared dialog layer.
#include "ui/DialogHelpers.h"
#include "spl/BandMeterDlg.h"

#include "audio/SoundEngine.h"
#include "core/SettingsRecords.h"
#include "platform/UserMessages.h"
#include "spl/ChannelLevels.h"
#include "spl/OverlaySet.h"
#include "ui/EditChecks.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

// Runs the part of a band meter that does not depend on its kind, leaving measurement, display and
// storage to virtual hooks. The four choices live in the derived meter's fields and are reached
// here through pointers, so those fields must outlive the dialog's use of them. Controls are read
// into the fields, the fields go to the settings, and a run starts from them; each block then
// passes through the record to the texts and graph. The rows and buttons must be created before
// choices are shown or read.
CBandMeterDlg::CBandMeterDlg(wxWindow* parent, wxWindowID id, const wxString& title, CLevelMeterEngine* engine,
                             const BandMeterChoices& choices, const BandMeterIds& ids, const BandMeterFile& file,
                             bool warnOnClose)
    : CMeterDlgBase(parent, id, title, engine), choices_(choices), ids_(ids), file_(file), warnOnClose_(warnOnClose) {}

// Out-of-range settings are brought to a usable value, not refused: weighting 'B' becomes 'Z' by
// way of index 2, time weighting 7 becomes 3, a user time of 0.2 becomes 1 and a rate of 96000
// becomes 48000. ShowChoices relies on this when it uses the time weighting as a list position.
void CBandMeterDlg::TakeChoices(int weighting, int timeWeighting, double userTime, int rate) {
    *choices_.weighting = WeightLetterOfIndex(WeightIndexOfLetter(weighting));
    *choices_.timeWeighting = std::clamp(timeWeighting, 0, 3);
    *choices_.userTime = std::clamp(userTime, 1.0, 10000.0);
    *choices_.rate = rate == 44100 ? 44100 : 48000;
}

void CBandMeterDlg::AddChoiceRows(wxSizer* column, bool userTimeFirst) {
    // The order of the entries in these lists is their meaning: ReadControls and ShowChoices
    // convert by position, so reordering one changes what is stored.
    weightingChoice_ = NewChoice(this, ids_.weighting, {"A", "C", "Z (Lin)"});
    AddSetupRow(column, this, "Freq. weighting", weightingChoice_);
    timeWeightingChoice_ = NewChoice(this, ids_.timeWeighting, {"Slow", "Fast", "Impulse", "User def"});
    AddSetupRow(column, this, "Time weighting", timeWeightingChoice_);
    rateChoice_ = NewChoice(this, ids_.rate, {"44100", "48000"});
    userTimeEdit_ = new wxTextCtrl(this, ids_.userTime, "", wxDefaultPosition, wxSize(70, -1));
    if (!userTimeFirst)
        AddSetupRow(column, this, "Sampling rate (Hz)", rateChoice_);
    AddSetupRow(column, this, "User defined integr. time (s)", userTimeEdit_);
    if (userTimeFirst)
        AddSetupRow(column, this, "Sampling rate (Hz)", rateChoice_);
}

wxBoxSizer* CBandMeterDlg::NewRunButtonRow(const char* pinkLabel, bool withClose) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ids_.record, "Record/Reset"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, ids_.stop, "Stop"), 0, wxRIGHT, 4);
    // Kept in a member because StartPinkNoise disables it and OnIdle enables it without a null
    // check; a meter therefore needs this row.
    pinkNoise_ = new wxButton(this, ids_.pinkNoise, pinkLabel);
    buttons->Add(pinkNoise_, 0, withClose ? wxRIGHT : 0, 4);
    if (withClose)
        buttons->Add(new wxButton(this, wxID_CANCEL, "Close"));
    return buttons;
}

void CBandMeterDlg::BindBandMeterCommands() {
    LockWhileRunning({ids_.weighting, ids_.rate, ids_.userTime, ids_.timeWeighting, ids_.calibrate, ids_.audioDevices});
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RecordReset(); }, ids_.record);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Stop(); }, ids_.stop);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartPinkNoise(); }, ids_.pinkNoise);
    // Enter does nothing; Escape, the close box and Close stop and close.
    Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_OK);
    // The Close button, when present, carries wxID_CANCEL, so it arrives here and the choices are
    // stored before the dialog ends.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseAndStore(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseAndStore(); });
    EscapeClosesDialog(this);  // also where the row has no Close button
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        ReadControls();
        StoreSettings(Kept::TimeWeighting);  // taken at the next Record/Reset
    }, ids_.timeWeighting);
    // Goes only as far as the meter's field; KeepChoices writes the weighting to a settings record
    // only with Kept::All, at the close.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ReadControls(); }, ids_.weighting);
    // For the extension "oc3" this is "*.oc3". The handlers capture it by value because they run
    // long after this function has returned.
    const std::string anyRecord = std::string("*.") + file_.extension;
    Bind(wxEVT_MENU, [this, anyRecord](wxCommandEvent&) {
        const std::string path = AskFile(false, anyRecord, file_.filter, file_.extension);
        if (!path.empty())
            OpenFile(path);
    }, ids_.open);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string path = AskFile(true, PathFileName(RecordPath()), file_.filter, file_.extension);
        if (!path.empty())
            SaveFile(path);
    }, ids_.save);
    Bind(wxEVT_MENU, [this, anyRecord](wxCommandEvent&) {
        const std::string path = AskFile(false, anyRecord, file_.filter, file_.extension);
        if (!path.empty())
            LoadOverlay(path);
    }, ids_.loadOverlay);
    BindDeviceCommands(ids_.audioDevices, ids_.calibrate);
}

void CBandMeterDlg::BindExport(int menuId, const char* name, const char* filter, const char* extension,
                               std::function<void(const std::string&)> write) {
    // The three texts are captured as bare pointers, so they must stay valid as long as the
    // binding, as string literals do. The writer is copied.
    Bind(wxEVT_MENU, [this, name, filter, extension, write](wxCommandEvent&) {
        const std::string path = AskFile(true, name, filter, extension);
        if (!path.empty())
            write(path);
    }, menuId);
}

void CBandMeterDlg::ShowChoices() {
    weightingChoice_->SetSelection(WeightIndexOfLetter(*choices_.weighting));
    timeWeightingChoice_->SetSelection(*choices_.timeWeighting);
    rateChoice_->SetSelection(*choices_.rate == 44100 ? 0 : 1);
    // ChangeValue, unlike SetValue, sends no text event, so filling the edit does not look like
    // typing.
    userTimeEdit_->ChangeValue(wxString::Format("%g", *choices_.userTime));
}

// An empty selection is -1, which max turns into entry 0: 'A' and Slow. The rate test sends it to
// 48000 instead. The user time is left out because reading it can fail.
void CBandMeterDlg::ReadControls() {
    *choices_.weighting = WeightLetterOfIndex(std::max(weightingChoice_->GetSelection(), 0));
    *choices_.timeWeighting = std::max(timeWeightingChoice_->GetSelection(), 0);
    *choices_.rate = rateChoice_->GetSelection() == 0 ? 44100 : 48000;
    ReadOwnControls();
}

// Uses the same limits as TakeChoices but refuses where that one clamps: 0.5 typed here leaves the
// earlier time standing.
bool CBandMeterDlg::ReadUserTime(bool warn) {
    double seconds = 0;
    std::string message;
    if (!ReadNumberEdit(userTimeEdit_->GetValue().utf8_string(), 1, 10000, &seconds, &message)) {
        if (warn) {
            ShowMessage(message, MessageKind::Warning);
            userTimeEdit_->SetFocus();
        }
        return false;
    }
    *choices_.userTime = seconds;
    return true;
}

double CBandMeterDlg::MicSplOffset() const {
    // Channel 0 stays 0 and every other setting counts as channel 1.
    const int channel = Device().MicChannel == 0 ? 0 : 1;
    return MeterCalibrationOffset(Device(), channel, MeterLevelUnit::Spl);
}

// The user time is checked before anything is stored or started, though the other choices are
// already in the meter's fields by then. The block count restarts only after a successful start.
bool CBandMeterDlg::RecordReset() {
    ReadControls();
    if (!ReadUserTime(true))
        return false;
    StoreSettings(Kept::ForRun);
    if (!StartRun())
        return false;  // the engine has said why
    blockCount_ = 0;
    return true;
}

void CBandMeterDlg::OnMeterBlock(bool shortRead) {
    if (shortRead)
        ShowMessage("Bad samples have beed readed!");
    // The record must take the block first, since the texts and graph are drawn from it. A short
    // read is reported but does not skip the block.
    TakeBlock();
    ShowTexts();
    ++blockCount_;
    // The count has just been raised, so blocks 1, 3 and 5 redraw and a new run shows its first
    // block at once.
    if (blockCount_ % 2 == 1)
        RedrawGraph();  // five times a second
}

void CBandMeterDlg::OnIdle() {
    pinkNoise_->Enable(true);
    // Brings the graph up to the last block: a run of four blocks would otherwise end on the
    // drawing made at the third.
    RedrawGraph();
}

void CBandMeterDlg::Stop() { StopMeter(); }

void CBandMeterDlg::CloseAndStore() {
    // The controls are read and stored before EndMeterDialog, while the dialog is still in use.
    StopMeter();
    ReadControls();
    ReadUserTime(warnOnClose_);  // a time out of range leaves the one the meter had
    StoreSettings(Kept::All);
    EndMeterDialog();
}

void CBandMeterDlg::StartPinkNoise() {
    ReadControls();
    // The button is disabled only if playback started, so a failed attempt can be repeated.
    if (PlayPinkNoise(*choices_.rate))
        pinkNoise_->Enable(false);  // until Stop
}

bool CBandMeterDlg::OpenFile(const std::string& path) {
    if (!LoadRecord(path))
        return false;
    UpdateTitle();
    ShowTexts();
    // The name comes from the record, not from the argument, and is set before the redraw so that
    // the graph is drawn with it.
    SetGraphFileName(PathFileName(RecordPath()));
    RedrawGraph();
    return true;
}

bool CBandMeterDlg::SaveFile(const std::string& path) {
    if (!SaveRecord(path))
        return false;
    // Saving can change the record's name but not its levels, so the texts are left as they are.
    UpdateTitle();
    SetGraphFileName(PathFileName(RecordPath()));
    return true;
}

void CBandMeterDlg::UpdateTitle() {
    SetTitle(wxString::FromUTF8(std::string(file_.title) + " (" + PathFileName(RecordPath()) + ")"));
}
