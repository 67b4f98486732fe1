// audio/SetupDialogs.cpp — dialogs 135 (spectrum analysis setup) and 142 (generator setup).
#include "audio/SetupDialogs.h"

#include "audio/MultitoneFilterDlg.h"
#include "audio/SetupDlgControls.h"
#include "ui/DialogHelpers.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>

using namespace setupdlg;

// ---------------------------------------------------------------- spectrum analysis setup

CAnalysisSetup::CAnalysisSetup(wxWindow* parent)
    : wxDialog(parent, kDialogId, "Spectrum Analysis Setup"), Values(LoadAnalysisSetup(*GetRtaSettings()))
{
    // Values was loaded in the initializer list, so the controls are built empty and filled
    // together by ShowValues at the end.
    auto* grid = Grid();
    input_ = MakeChoice(this, ID_INPUT_CHANNEL, AnalysisInputItems());
    Row(this, grid, "Input channel", input_);
    fft_ = MakeChoice(this, ID_FFT_SIZE, AnalysisFftItems());
    Row(this, grid, "FFT size", fft_);
    window_ = MakeChoice(this, ID_WINDOW, AnalysisWindowItems());
    Row(this, grid, "Window", window_);
    rate_ = MakeChoice(this, ID_SAMPLE_RATE, AnalysisRateItems());
    Row(this, grid, "Sampling rate (Hz)", rate_);
    averaging_ = MakeChoice(this, ID_AVERAGING, AnalysisAveragingItems());
    Row(this, grid, "Averaging", averaging_);
    maxAverages_ = new wxTextCtrl(this, ID_MAX_AVERAGES);
    Row(this, grid, "Max. number of averages", maxAverages_);

    LayOutAboveDefaultRow(this, grid, ID_DEFAULT, "&Default");

    // Comes after the last control is created, because ShowValues uses all six pointers.
    ShowValues();
    Bind(wxEVT_BUTTON, &CAnalysisSetup::OnDefault, this, ID_DEFAULT);
    Bind(wxEVT_BUTTON, &CAnalysisSetup::OnOK, this, wxID_OK);
}

// The choices are set by index, so the order of each item list is part of what the stored numbers
// mean: reordering a list would change the meaning of saved settings.
void CAnalysisSetup::ShowValues()
{
    SelectIndex(input_, Values.InputChannel);
    SelectIndex(fft_, Values.FftIndex);
    SelectIndex(window_, Values.Window);
    SelectIndex(rate_, Values.RateIndex);
    SelectIndex(averaging_, Values.Averaging);
    maxAverages_->ChangeValue(std::to_string(Values.NumAverages));
}

void CAnalysisSetup::OnDefault(wxCommandEvent&)
{
    // Only Values and the controls change here. The settings in use are written by OnOK, so
    // Default followed by Cancel stores nothing from this dialog.
    Values = LoadAnalysisSetup(*GetDefaultRtaSettings());
    ShowValues();
}

void CAnalysisSetup::OnOK(wxCommandEvent&)
{
    // Works on a copy, so a refused entry leaves Values as it was, and a field with no control
    // here keeps its loaded value.
    AnalysisSetupValues v = Values;
    v.InputChannel = input_->GetSelection();
    v.FftIndex = fft_->GetSelection();
    v.Window = window_->GetSelection();
    v.RateIndex = rate_->GetSelection();
    v.Averaging = averaging_->GetSelection();
    std::string message;
    // The number of averages goes along as raw text, not through v, so that StoreAnalysisSetup can
    // judge what was typed. On refusal the handler returns without EndDialog and the dialog stays
    // open.
    if (!StoreAnalysisSetup(v, Text(maxAverages_), GetRtaSettings(), &message)) {
        RefuseEdit(this, ID_MAX_AVERAGES, message);
        return;
    }
    // Read back from the settings, so Values holds what was stored rather than what was entered.
    Values = LoadAnalysisSetup(*GetRtaSettings());
    // The handler does not skip the event, so wxWidgets' own OK handling does not run and this
    // call is what closes the dialog.
    EndDialog(wxID_OK);
}

bool OpenAnalysisSetup(wxWindow* parent)
{
    // When this returns true, OnOK has already stored the settings; the caller has nothing to
    // copy.
    CAnalysisSetup dialog(parent);
    return dialog.ShowModal() == wxID_OK;
}

// ---------------------------------------------------------------- generator setup

CGenSetup::CGenSetup(const GeneratorSettings& source, wxWindow* parent)
    : wxDialog(parent, kDialogId, "Generator Setup for Continuous Signals"), Record(source)
{
    // Record is a copy of the source, and the dialog edits only that copy. Controls of a group are
    // children of its static box; their command and spin events still travel up to the dialog,
    // where they are bound by id.
    auto* sine = new wxStaticBoxSizer(wxVERTICAL, this, "Sine / Square");
    wxWindow* sb = sine->GetStaticBox();
    auto* sineGrid = Grid();
    sineFr_ = new wxTextCtrl(sb, kGenSineFrEdit);
    Row(sb, sineGrid, "Frequency (Hz)", sineFr_);
    auto* levelRow = new wxBoxSizer(wxHORIZONTAL);
    sineLevel_ = new wxTextCtrl(sb, kGenSineLevelEdit);
    auto* sineSpin = new wxSpinButton(sb, kGenSineLevelSpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The range reaches to both sides of 0, where the position stays because every click is vetoed
    // below. With 0 at one end of the range, one of the arrows would have no room to move.
    sineSpin->SetRange(-1000, 1000);
    levelRow->Add(sineLevel_, 1, wxEXPAND);
    levelRow->Add(sineSpin, 0, wxEXPAND);
    sineGrid->Add(new wxStaticText(sb, wxID_ANY, "Level (dBFS)"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    sineGrid->Add(levelRow, 0, wxEXPAND | wxALL, 3);
    dither_ = MakeChoice(sb, kGenDitherCombo, GenDitherItems());
    Row(sb, sineGrid, "Dither", dither_);
    sine->Add(sineGrid, 0, wxEXPAND);
    voltage_ = new wxStaticText(sb, kGenRmsVoltageText, "", wxDefaultPosition, wxSize(220, -1));
    sine->Add(voltage_, 0, wxALL, 4);

    auto* two = new wxStaticBoxSizer(wxVERTICAL, this, "Two sine");
    wxWindow* tb = two->GetStaticBox();
    // wxRB_GROUP opens the group and the next two buttons join it. Their place in the array is the
    // TwoSineType value: 0 for Def1, 1 for Def2, 2 for User.
    twoSine_[0] = new wxRadioButton(tb, kGenTwoSineDef1, "Def1 (13 kHz + 14 kHz, 1 : 1)", wxDefaultPosition,
                                    wxDefaultSize, wxRB_GROUP);
    twoSine_[1] = new wxRadioButton(tb, kGenTwoSineDef2, "Def2 (250 Hz + 8 kHz, 4 : 1)");
    twoSine_[2] = new wxRadioButton(tb, kGenTwoSineUser, "User");
    for (wxRadioButton* r : twoSine_) two->Add(r, 0, wxALL, 2);
    auto* twoGrid = Grid();
    userF1_ = new wxTextCtrl(tb, kGenUserF1Edit);
    Row(tb, twoGrid, "F1 (Hz)", userF1_);
    userF2_ = new wxTextCtrl(tb, kGenUserF2Edit);
    Row(tb, twoGrid, "F2 (Hz)", userF2_);
    userRatio_ = new wxTextCtrl(tb, kGenUserRatioEdit);
    Row(tb, twoGrid, ": 1", userRatio_);
    two->Add(twoGrid, 0, wxEXPAND);

    auto* noise = new wxStaticBoxSizer(wxVERTICAL, this, "Noise and multitone");
    wxWindow* nb = noise->GetStaticBox();
    auto* noiseGrid = Grid();
    pinkCutOff_ = new wxTextCtrl(nb, kGenPinkCutOffEdit);
    Row(nb, noiseGrid, "Periodic pink noise low cut-off (Hz)", pinkCutOff_);
    auto* noiseRow = new wxBoxSizer(wxHORIZONTAL);
    noiseLevel_ = new wxTextCtrl(nb, kGenNoiseLevelEdit);
    auto* noiseSpin = new wxSpinButton(nb, kGenNoiseLevelSpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    noiseSpin->SetRange(-1000, 1000);
    noiseRow->Add(noiseLevel_, 1, wxEXPAND);
    noiseRow->Add(noiseSpin, 0, wxEXPAND);
    noiseGrid->Add(new wxStaticText(nb, wxID_ANY, "Level (dBFS)"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    noiseGrid->Add(noiseRow, 0, wxEXPAND | wxALL, 3);
    speech_ = MakeChoice(nb, kGenSpeechCombo, GenSpeechItems());
    Row(nb, noiseGrid, "Speech noise spectrum", speech_);
    multitoneType_ = MakeChoice(nb, kGenMultitoneTypeCombo, GenMultitoneTypeItems());
    Row(nb, noiseGrid, "Multitone", multitoneType_);
    multitoneRes_ = MakeChoice(nb, kGenMultitoneResCombo, GenMultitoneResItems());
    Row(nb, noiseGrid, "Resolution", multitoneRes_);
    multitoneLow_ = new wxTextCtrl(nb, kGenMultitoneLowEdit);
    Row(nb, noiseGrid, "Low frequency (Hz)", multitoneLow_);
    multitoneHigh_ = new wxTextCtrl(nb, kGenMultitoneHighEdit);
    Row(nb, noiseGrid, "High frequency (Hz)", multitoneHigh_);
    noise->Add(noiseGrid, 0, wxEXPAND);
    auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
    useFilter_ = new wxCheckBox(nb, kGenUseFilterCheck, "Use output filter");
    filterRow->Add(useFilter_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    filterRow->Add(new wxButton(nb, kGenSetFilterButton, "Set Filter"));
    noise->Add(filterRow, 0, wxALL, 4);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(sine, 0, wxEXPAND | wxBOTTOM, 8);
    left->Add(two, 0, wxEXPAND);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(left, 1, wxEXPAND | wxRIGHT, 8);
    columns->Add(noise, 1, wxEXPAND);
    LayOutAboveDefaultRow(this, columns, kGenDefaultButton, "&Default");

    // Opening: the voltage in its opening form, then the members.
    voltage_->SetLabel(GenRmsVoltageText(GetDeviceSettings()->LineOutFSmV, Record.SineLevelFS));
    // Needs every control above to exist. It fills the edits with ChangeValue, which sends no text
    // event.
    ShowFields(LoadGenSetupFields(Record));

    Bind(wxEVT_BUTTON, &CGenSetup::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDefault(); }, kGenDefaultButton);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetFilter(); }, kGenSetFilterButton);
    // The spin's own position is not used: each click steps the edit's level.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) { OnSineLevelSpin(-1); e.Veto(); }, kGenSineLevelSpin);
    // Both spins pass -1 for up and 1 for down, the sign SpinLevel is given; a change of sign has
    // to be made in all four bindings.
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) { OnSineLevelSpin(1); e.Veto(); }, kGenSineLevelSpin);
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) { OnNoiseLevelSpin(-1); e.Veto(); }, kGenNoiseLevelSpin);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) { OnNoiseLevelSpin(1); e.Veto(); }, kGenNoiseLevelSpin);
    // Focus events do not travel up to the parent as command events do, so this one is bound on
    // the edit itself. Skip lets the control do its own focus handling as well.
    sineLevel_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        OnSineLevelKillFocus();
        e.Skip();
    });
}

// The counterpart of ReadFields: the two cover the same fields, and a new control has to be added
// to both, or its value is either not shown or not taken on OK.
void CGenSetup::ShowFields(const GenSetupFields& f)
{
    sineFr_->ChangeValue(f.SineFr);
    sineLevel_->ChangeValue(f.SineLevel);
    SelectIndex(dither_, f.Dither);
    for (int i = 0; i < 3; ++i) twoSine_[i]->SetValue(f.TwoSineType == i);
    userF1_->ChangeValue(f.UserF1);
    userF2_->ChangeValue(f.UserF2);
    userRatio_->ChangeValue(f.UserRatio);
    pinkCutOff_->ChangeValue(f.PinkCutOff);
    noiseLevel_->ChangeValue(f.NoiseLevel);
    SelectIndex(speech_, f.SpeechType);
    SelectIndex(multitoneType_, f.MultitoneType);
    SelectIndex(multitoneRes_, f.MultitoneResIndex);
    multitoneLow_->ChangeValue(f.MultitoneLow);
    multitoneHigh_->ChangeValue(f.MultitoneHigh);
    useFilter_->SetValue(f.UseFilter);
}

// Edits are taken as raw text and nothing is checked here; StoreGenSetupFields judges the text
// when OnOK passes it on.
GenSetupFields CGenSetup::ReadFields() const
{
    GenSetupFields f;
    f.SineFr = Text(sineFr_);
    f.SineLevel = Text(sineLevel_);
    f.UserF1 = Text(userF1_);
    f.UserF2 = Text(userF2_);
    f.UserRatio = Text(userRatio_);
    f.PinkCutOff = Text(pinkCutOff_);
    f.NoiseLevel = Text(noiseLevel_);
    f.MultitoneLow = Text(multitoneLow_);
    f.MultitoneHigh = Text(multitoneHigh_);
    f.Dither = dither_->GetSelection();
    // Def1 is what remains when neither of the other two is set, so the result is always 0, 1 or
    // 2.
    f.TwoSineType = twoSine_[1]->GetValue() ? 1 : twoSine_[2]->GetValue() ? 2 : 0;
    f.SpeechType = speech_->GetSelection();
    f.MultitoneType = multitoneType_->GetSelection();
    f.MultitoneResIndex = multitoneRes_->GetSelection();
    f.UseFilter = useFilter_->GetValue();
    return f;
}

// Shows the voltage for the level now in the edit, which need not be in Record yet. The level
// starts from Record so that it holds a number before the text is read, and the message is dropped
// because this only updates a label: an unfinished entry should not raise a complaint before OK.
void CGenSetup::RefreshVoltage()
{
    double level = Record.SineLevelFS;
    std::string ignored;
    ReadNumberEdit(Text(sineLevel_), -200, 0, &level, &ignored);
    voltage_->SetLabel(GenRmsVoltageRefreshText(GetDeviceSettings()->LineOutFSmV, level));
}

void CGenSetup::OnSineLevelSpin(int delta)
{
    double level = Record.SineLevelFS;
    std::string ignored;
    // The limits are far wider than the -100 to 0 handed to SpinLevel, so a typed level outside
    // that range, such as 20, is still read and stepped from.
    ReadNumberEdit(Text(sineLevel_), -1e9, 1e9, &level, &ignored);
    level = SpinLevel(level, delta, -100, 0);
    sineLevel_->ChangeValue(FormatEditValue(level));
    // ChangeValue sends no event and a click need not move the focus out of the edit, so the
    // voltage has to be refreshed here.
    RefreshVoltage();
}

// Works as OnSineLevelSpin does, but with -50 as the lower limit and without a voltage refresh,
// since the voltage text follows the sine level alone.
void CGenSetup::OnNoiseLevelSpin(int delta)
{
    double level = Record.Level;
    std::string ignored;
    ReadNumberEdit(Text(noiseLevel_), -1e9, 1e9, &level, &ignored);
    noiseLevel_->ChangeValue(FormatEditValue(SpinLevel(level, delta, -50, 0)));
}

// The voltage does not follow each key; it catches up with typed text when the edit loses the
// focus.
void CGenSetup::OnSineLevelKillFocus() { RefreshVoltage(); }

void CGenSetup::OnDefault()
{
    // Record is replaced first, since both calls below draw on it, and RefreshVoltage comes last
    // because it reads the edit ShowFields has just filled. The whole record is replaced,
    // including fields that have no control here. The caller's record is not touched.
    Record = *GetDefaultGeneratorSettings();
    ShowFields(LoadGenSetupFields(Record));
    RefreshVoltage();
}

void CGenSetup::OnSetFilter() { OpenMultitoneFilterDlg(this); }

void CGenSetup::OnOK(wxCommandEvent&)
{
    std::string message;
    // 0 means the fields were accepted. Any other value is the id of the control to point at,
    // which RefuseEdit takes, and the dialog stays open for another try.
    const int bad = StoreGenSetupFields(ReadFields(), &Record, &message);
    if (bad != 0) {
        RefuseEdit(this, bad, message);
        return;
    }
    EndDialog(wxID_OK);
}

bool OpenGeneratorSetup(wxWindow* parent, GeneratorSettings* record)
{
    // The record must not be null: it is read here for the dialog's copy and written again only
    // after OK. After Cancel it keeps its old contents, even if Default was pressed.
    CGenSetup dialog(*record, parent);
    if (dialog.ShowModal() != wxID_OK) return false;
    *record = dialog.Record;
    return true;
}
