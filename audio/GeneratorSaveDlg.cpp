// audio/GeneratorSaveDlg.cpp — dialog 250 (save generator signal).
#include "audio/GeneratorSaveDlg.h"

#include "audio/SetupDialogs.h"
#include "audio/SetupDlgControls.h"
#include "ui/SaveFileDialog.h"

#include <wx/busyinfo.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/utils.h>

#include <algorithm>

using namespace setupdlg;

namespace {
// Runs the dialog that writes a generator signal to a WAV file, working on its own copy of the
// generator settings. The constructor builds the controls, shows Choice in them and only then
// binds the handlers. Saving goes the other way: ReadControls brings the controls into Choice,
// PrepareGeneratorSignal checks it and builds the signal, then the path is asked for and
// WriteGeneratorSignal writes the file. The type list and the level arrows update Choice as they
// are used; the other controls reach it only at the save.
const char* const kBoxLabels[6] = {"FL", "FR", "C", "LF", "BL", "BR"};
}

// SineFrequency and Choice are initialised from Record, so Record must stay declared before them
// in the class.
CDlgGenSave::CDlgGenSave(wxWindow* parent)
    : wxDialog(parent, kDialogId, "Save generator signal"), Record(*GetGeneratorSettings()),
      SineFrequency(Record.SineFr), Choice(InitialGenSaveChoice(Record))
{
    auto* grid = Grid();
    type_ = MakeChoice(this, kGenSaveTypeCombo, GenSaveTypeItems());
    Row(this, grid, "Signal type", type_);
    channels_ = MakeChoice(this, kGenSaveChannelCombo, GenSaveChannelItems());
    Row(this, grid, "Channels", channels_);
    auto* boxRow = new wxBoxSizer(wxHORIZONTAL);
    for (int k = 0; k < 6; ++k) {
        boxes_[k] = new wxCheckBox(this, kGenSaveChannelBoxIds[k], kBoxLabels[k]);
        boxRow->Add(boxes_[k], 0, wxRIGHT, 6);
    }
    grid->Add(new wxStaticText(this, wxID_ANY, "Channels on"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    grid->Add(boxRow, 0, wxALL, 3);
    format_ = MakeChoice(this, kGenSaveFormatCombo, GenSaveFormatItems());
    Row(this, grid, "Format", format_);
    rate_ = MakeChoice(this, kGenSaveRateCombo, GenSaveRateItems());
    Row(this, grid, "Sampling rate (Hz)", rate_);
    auto* levelRow = new wxBoxSizer(wxHORIZONTAL);
    level_ = new wxTextCtrl(this, kGenSaveLevelEdit);
    auto* spin = new wxSpinButton(this, kGenSaveLevelSpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    spin->SetRange(-1000, 1000);
    levelRow->Add(level_, 1, wxEXPAND);
    levelRow->Add(spin, 0, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Level (dBFS)"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    grid->Add(levelRow, 0, wxEXPAND | wxALL, 3);
    minutes_ = new wxTextCtrl(this, kGenSaveMinutesEdit);
    Row(this, grid, "Duration (minutes)", minutes_);
    info_ = new wxStaticText(this, kGenSaveInfoText, "", wxDefaultPosition, wxSize(240, 40));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_TEMPORARY_SETUP, "Temporary generator setup"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, ID_SAVE_WAV, "Save in *.wav file"), 0, wxRIGHT, 8);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, "Close"));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(info_, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();

    AskFileName = [this]() -> std::string {
        return AskSaveFilePath(this, "Save generator signal", "sig.wav", "wav", ".wav Files (*.wav)|*.wav");
    };

    ShowMembers();
    UpdateInfoText();
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelectType(); }, kGenSaveTypeCombo);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelectChannels(); }, kGenSaveChannelCombo);
    // The arrows count as steps, not positions: the veto keeps the button's own value still, so it
    // never runs into the end of its range.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) { OnLevelSpin(-1); e.Veto(); }, kGenSaveLevelSpin);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) { OnLevelSpin(1); e.Veto(); }, kGenSaveLevelSpin);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnTemporarySetup(); }, ID_TEMPORARY_SETUP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveWav(); }, ID_SAVE_WAV);
}

void CDlgGenSave::ShowMembers()
{
    SelectIndex(type_, Choice.Type);
    SelectIndex(channels_, Choice.ChannelMode);
    for (int k = 0; k < 6; ++k) boxes_[k]->SetValue(Choice.Enabled[k]);
    SelectIndex(format_, Choice.FormatIndex);
    SelectIndex(rate_, Choice.RateIndex);
    level_->ChangeValue(FormatEditValue(Choice.LevelDb));
    minutes_->ChangeValue(FormatEditValue(Choice.Minutes));
    // Setting a selection from code sends no choice event, so the boxes are enabled or greyed
    // here.
    OnSelectChannels();
}

bool CDlgGenSave::ReadControls()
{
    std::string message;
    // The edits come first: when one is refused, Choice keeps its former level and minutes and the
    // other controls are left unread.
    const int bad = ReadGenSaveEdits(Text(level_), Text(minutes_), &Choice, &message);
    if (bad != 0) {
        RefuseEdit(this, bad, message);
        return false;
    }
    Choice.Type = type_->GetSelection();
    Choice.ChannelMode = std::max(0, channels_->GetSelection());
    for (int k = 0; k < 6; ++k) Choice.Enabled[k] = boxes_[k]->GetValue();
    // May be -1 for no selection, which PrepareGeneratorSignal takes as 16 bit PCM.
    Choice.FormatIndex = format_->GetSelection();
    // With no rate selected the earlier index stays. That keeps 192000 Hz, index 9, which the list
    // does not offer.
    if (rate_->GetSelection() >= 0) Choice.RateIndex = rate_->GetSelection();
    return true;
}

void CDlgGenSave::UpdateInfoText() { info_->SetLabel(wxString::FromUTF8(GenSaveInfoText(Choice.Type, Record))); }

void CDlgGenSave::OnSelectType()
{
    Choice.Type = type_->GetSelection();
    UpdateInfoText();
}

void CDlgGenSave::OnSelectChannels()
{
    bool enabled[6];
    GenSaveChannelBoxes(std::max(0, channels_->GetSelection()), enabled);
    // Only the enabling changes; the ticks stay, and PrepareGeneratorSignal ignores those beyond
    // the channel count.
    for (int k = 0; k < 6; ++k) boxes_[k]->Enable(enabled[k]);
}

void CDlgGenSave::OnLevelSpin(int delta)
{
    double level = Choice.LevelDb;
    std::string ignored;
    ReadNumberEdit(Text(level_), -1e9, 1e9, &level, &ignored);
    // The cast drops the fraction toward zero before the step, so the up arrow takes -3.7 to -3
    // and then to -2.
    level = SpinLevel(static_cast<double>(static_cast<long long>(level)), delta, -100, 0);
    Choice.LevelDb = level;
    level_->ChangeValue(FormatEditValue(level));
}

void CDlgGenSave::OnTemporarySetup()
{
    // Edited in a local copy, so that a cancelled setup leaves Record as it was.
    GeneratorSettings edited = *GetGeneratorSettings();
    if (!OpenGeneratorSetup(this, &edited)) return;
    Record = edited;
    UpdateInfoText();
}

bool CDlgGenSave::OnSaveWav()
{
    if (!ReadControls()) return false;
    PreparedGenSignal signal;
    // Checked and built before the name is asked for, so a refused choice never gets as far as the
    // file dialog. Record is passed for writing, as frequencies adjusted by the builders are
    // stored back in it.
    if (!PrepareGeneratorSignal(Choice, SineFrequency, &Record, &signal)) return false;
    const std::string path = AskFileName ? AskFileName() : std::string();
    if (path.empty()) return false;
    wxBusyCursor busy;
    return WriteGeneratorSignal(signal, path);
}

void OpenGenSaveDlg(wxWindow* parent)
{
    CDlgGenSave dialog(parent);
    dialog.ShowModal();
}
