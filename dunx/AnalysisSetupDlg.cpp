// dunx/AnalysisSetupDlg.cpp — the Measurement Setup controls over MeasurementSetup.
#include "dunx/AnalysisSetupDlg.h"

#include "impedance/DunxSettings.h"
#include "ui/DialogHelpers.h"
#include "ui/EditRefusal.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace dunx {

namespace {

// Builds the measurement setup dialog and moves values between its controls and a
// MeasurementSetup. The constructor takes a copy of the live settings into setup_, creates the
// controls and fills them through ShowSetup. OnDefault and OnOK both start from a copy of setup_
// and overlay the combos and check boxes with TakeChoices; OnOK also has the edit texts checked.
// setup_ is replaced only once that check has passed, so the caller can rely on it after OK.
// Nothing here writes to the live settings.
wxChoice* MakeChoice(wxWindow* parent, int id, const wxArrayString& items) {
    return new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, items);
}

wxArrayString Items(std::initializer_list<const char*> texts) {
    wxArrayString items;
    for (const char* text : texts)
        items.Add(text);
    return items;
}

// The table a combo's index points into, as its items.
wxArrayString TableItems(int (*valueAt)(int), int count) {
    wxArrayString items;
    for (int i = 0; i < count; ++i)
        items.Add(wxString::Format("%d", valueAt(i)));
    return items;
}

// An index outside the items clears the selection instead of reaching SetSelection. TakeChoices
// then reads such a combo back as wxNOT_FOUND, which is -1.
void Select(wxChoice* choice, int index) {
    choice->SetSelection(index >= 0 && index < int(choice->GetCount()) ? index : wxNOT_FOUND);
}

}  // namespace

CAnalysisSetup::CAnalysisSetup(wxWindow* parent)
    : wxDialog(parent, IDD, "Measurement Setup"),
      setup_(MeasurementSetupOf(*GetImpMeasurementSettings(), GetMuteGenSwitchOff() != 0)) {
    // Two columns, label and control; only the control column takes up extra width.
    auto grid = [] {
        auto* g = new wxFlexGridSizer(2, 4, 8);
        g->AddGrowableCol(1);
        return g;
    };
    auto row = [this](wxFlexGridSizer* to, const char* label, wxWindow* control) {
        to->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        to->Add(control, 1, wxEXPAND);
    };
    // Files each edit under its SetupEdit value. ShowSetup and OnOK walk the whole array without a
    // null check, so a new SetupEdit value needs its control created here too.
    auto edit = [this](SetupEdit which, int id) {
        auto* control = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
        edits_[std::size_t(which)] = control;
        return control;
    };

    auto* general = grid();
    // The position in the list is the stored value: 0 is Left and 1 is Right. Reordering the items
    // would change what existing settings mean.
    refChannel_ = MakeChoice(this, IDC_REF_CHANNEL, Items({"Left", "Right"}));
    row(general, "Reference channel", refChannel_);
    row(general, "Reference Resistor", edit(SetupEdit::ReferenceResistor, IDC_REFERENCE_RESISTOR));
    // Positions 0 to 8 are passed to IndexToSampleRate for the labels, and the chosen position
    // goes back as sampleRateIndex. The count must therefore stay within the range that function
    // accepts.
    sampleRate_ = MakeChoice(this, IDC_SAMPLE_RATE, TableItems(IndexToSampleRate, 9));
    row(general, "Sampling rate (Hz)", sampleRate_);

    auto* range = new wxStaticBoxSizer(wxVERTICAL, this, "Frequency range (Hz)");
    auto* rangeGrid = grid();
    row(rangeGrid, "High cut-off", edit(SetupEdit::HighCutOff, IDC_HIGH_CUTOFF));
    row(rangeGrid, "Low cut-off", edit(SetupEdit::LowCutOff, IDC_LOW_CUTOFF));
    range->Add(rangeGrid, 0, wxEXPAND | wxALL, 4);

    auto* stepped = new wxStaticBoxSizer(wxVERTICAL, this, "Stepped sine mode");
    auto* steppedGrid = grid();
    // Stored by position as resolutionIndex: 0 for 1/24 octave, 1 for 1/48.
    increment_ = MakeChoice(this, IDC_FREQUENCY_INCREMENT, Items({"1/24 octave", "1/48 octave"}));
    row(steppedGrid, "Frequency increment", increment_);
    row(steppedGrid, "Min. integration time (ms)", edit(SetupEdit::IntgTime, IDC_INTEGRATION_TIME));
    row(steppedGrid, "Transient time (ms)", edit(SetupEdit::TransitTime, IDC_TRANSIENT_TIME));
    row(steppedGrid, "Intra burst pause (ms)", edit(SetupEdit::IntraDelay, IDC_INTRA_BURST_PAUSE));
    stepped->Add(steppedGrid, 0, wxEXPAND | wxALL, 4);
    mute_ = new wxCheckBox(this, IDC_MUTE_SWITCH_OFF, "Mute switch-off transients");
    stepped->Add(mute_, 0, wxALL, 4);

    auto* fft = new wxStaticBoxSizer(wxVERTICAL, this, "FFT mode (PN pink or multitone)");
    auto* fftGrid = grid();
    // As with the sampling rate, the position, here 0 to 2, is what the setup keeps, not the size
    // itself.
    fftSize_ = MakeChoice(this, IDC_FFT_SIZE, TableItems(IndexToFftSize, 3));
    row(fftGrid, "FFT size", fftSize_);
    // avgType is the position in this list: 0 None, 1 Linear, 2 Exp.
    averaging_ = MakeChoice(this, IDC_AVERAGING, Items({"None", "Linear", "Exp"}));
    row(fftGrid, "Averaging", averaging_);
    row(fftGrid, "Max averages ", edit(SetupEdit::NumAverages, IDC_MAX_AVERAGES));
    fft->Add(fftGrid, 0, wxEXPAND | wxALL, 4);
    asynchronous_ = new wxCheckBox(this, IDC_ASYNCHRONOUS_AVERAGING, "Asynchronous averaging");
    fft->Add(asynchronous_, 0, wxALL, 4);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(general, 0, wxEXPAND | wxBOTTOM, 8);
    left->Add(range, 0, wxEXPAND | wxBOTTOM, 8);
    left->Add(fft, 0, wxEXPAND);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(left, 1, wxEXPAND | wxRIGHT, 8);
    body->Add(stepped, 1, wxALIGN_TOP);
    LayOutAboveDefaultRow(this, body, IDC_DEFAULT, "Default");

    // Has to follow the creation of every control, since ShowSetup uses all of them.
    ShowSetup(setup_);
    Bind(wxEVT_BUTTON, &CAnalysisSetup::OnDefault, this, IDC_DEFAULT);
    // OnOK does not skip the event, so the standard OK handling of wxDialog does not close the
    // window behind a refused edit.
    Bind(wxEVT_BUTTON, &CAnalysisSetup::OnOK, this, wxID_OK);
}

void CAnalysisSetup::ShowSetup(const MeasurementSetup& setup) {
    const SetupEditTexts texts = SetupEditTextsOf(setup);
    // Relies on the texts having the same SetupEdit order as edits_. ChangeValue sets a text
    // without sending a text event.
    for (std::size_t i = 0; i < texts.size(); ++i)
        edits_[i]->ChangeValue(wxString::FromUTF8(texts[i]));
    Select(refChannel_, setup.refChannel);
    Select(sampleRate_, setup.sampleRateIndex);
    Select(increment_, setup.resolutionIndex);
    Select(fftSize_, setup.fftSizeIndex);
    Select(averaging_, setup.avgType);
    mute_->SetValue(setup.muteSwitchOff);
    asynchronous_->SetValue(setup.asynchronousAveraging);
}

// Leaves the fields behind the edits as they are in the given setup; callers pass a copy of
// setup_, so those fields hold the last accepted values.
void CAnalysisSetup::TakeChoices(MeasurementSetup& setup) const {
    setup.refChannel = refChannel_->GetSelection();
    setup.sampleRateIndex = sampleRate_->GetSelection();
    setup.resolutionIndex = increment_->GetSelection();
    setup.fftSizeIndex = fftSize_->GetSelection();
    setup.avgType = averaging_->GetSelection();
    setup.muteSwitchOff = mute_->GetValue();
    setup.asynchronousAveraging = asynchronous_->GetValue();
}

// Changes only what is shown. setup_ stays as it was, so Cancel after Default discards the
// defaults. The current combo and box choices are handed to MeasurementSetupDefaults, but text
// typed into the edits is not.
void CAnalysisSetup::OnDefault(wxCommandEvent&) {
    MeasurementSetup shown = setup_;
    TakeChoices(shown);
    ShowSetup(MeasurementSetupDefaults(shown, *GetImpMeasurementDefaults()));
}

void CAnalysisSetup::OnOK(wxCommandEvent&) {
    MeasurementSetup read = setup_;
    TakeChoices(read);
    SetupEditTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = edits_[i]->GetValue().utf8_string();
    // ReadSetupEdits reports through this which edit it refused; the starting value only makes
    // sure that it names a real control.
    SetupEdit failed = SetupEdit::ReferenceResistor;
    std::string message;
    // On a refusal the partly filled copy is dropped, the message goes to the edit concerned and
    // the dialog stays open with everything the user typed.
    if (!ReadSetupEdits(texts, &read, &failed, &message)) {
        RefuseEdit(Edit(failed), message);
        return;
    }
    setup_ = read;
    EndModal(wxID_OK);
}

}  // namespace dunx
