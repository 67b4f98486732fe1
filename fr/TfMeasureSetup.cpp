// fr/TfMeasureSetup.cpp — the transfer-function measurement setup dialog.
#include "ui/DialogHelpers.h"
#include "fr/TfMeasureSetup.h"

#include "audio/SetupDlgControls.h"

#include <wx/checkbox.h>
#include <wx/statbox.h>

using namespace setupdlg;

namespace {

// Lets the user edit the transfer-function settings through a working copy, Values. The
// constructor loads the copy, builds the controls and shows it; Default and OK first read the
// controls back into it. The two number edits are the exception, since their texts go unparsed to
// StoreTfMeasureSetup, which checks them and writes the shared settings. Until that call succeeds
// the shared settings stay as they were, so Cancel and Default change nothing outside the dialog.
constexpr int kDialogId = 1303;

std::string EditText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    for (char& c : text)
        if (c == ',')
            c = '.';
    return text;
}

}  // namespace

// Values is loaded in the initialiser list, before a control exists; the body must create every
// control before it calls ShowValues.
CTfMeasureSetup::CTfMeasureSetup(bool dualChannel, wxWindow* parent)
    : wxDialog(parent, kDialogId, "Frequency Response Measurement Setup"), Values(LoadTfMeasureSetup(*GetTfSettings())) {
    auto* resolution = new wxStaticBoxSizer(wxVERTICAL, this, "FFT resolution");
    // The controls of a group are created as children of its static box, not of the dialog, as
    // wxStaticBoxSizer expects.
    wxWindow* rb = resolution->GetStaticBox();
    auto* resolutionGrid = Grid();
    rate_ = MakeChoice(rb, kTfSetupSampleRate, TfSetupRateItems());
    Row(rb, resolutionGrid, "Sampling rate", rate_);
    fft_ = MakeChoice(rb, kTfSetupFftSize, TfSetupFftItems());
    Row(rb, resolutionGrid, "FFT size", fft_);
    window_ = MakeChoice(rb, kTfSetupWindow, TfSetupWindowItems());
    Row(rb, resolutionGrid, "Window", window_);
    resolution->Add(resolutionGrid, 0, wxEXPAND);

    auto* averagingBox = new wxStaticBoxSizer(wxVERTICAL, this, "Averaging");
    wxWindow* ab = averagingBox->GetStaticBox();
    auto* averagingGrid = Grid();
    averaging_ = MakeChoice(ab, kTfSetupAveraging, TfSetupAveragingItems());
    Row(ab, averagingGrid, "Type", averaging_);
    maxAverages_ = new wxTextCtrl(ab, kTfSetupMaxAverages);
    Row(ab, averagingGrid, "Max averages ", maxAverages_);
    averagingBox->Add(averagingGrid, 0, wxEXPAND);

    auto* config = new wxStaticBoxSizer(wxVERTICAL, this, "Measurement config");
    wxWindow* cb = config->GetStaticBox();
    auto* configGrid = Grid();
    input_ = MakeChoice(cb, kTfSetupInputChannel, TfSetupInputItems());
    Row(cb, configGrid, "Preferred input channel", input_);
    config->Add(configGrid, 0, wxEXPAND);
    invertPhase_ = new wxCheckBox(cb, kTfSetupInvertPhase, "Invert Phase of input channel");
    config->Add(invertPhase_, 0, wxALL, 3);

    auto* dual = new wxStaticBoxSizer(wxVERTICAL, this, "In dual-channel mode");
    wxWindow* db = dual->GetStaticBox();
    auto* dualGrid = Grid();
    delay_ = new wxTextCtrl(db, kTfSetupDelay);
    Row(db, dualGrid, "Propagation delay (ms)", delay_);
    dual->Add(dualGrid, 0, wxEXPAND);
    frAveraging_ = new wxCheckBox(db, kTfSetupFrAveraging, "Frequency domain averaging");
    dual->Add(frAveraging_, 0, wxALL, 3);

    auto* use = new wxStaticBoxSizer(wxVERTICAL, this, "In Dual channel mode use");
    wxWindow* ub = use->GetStaticBox();
    showPhase_ = new wxCheckBox(ub, kTfSetupShowPhase, "Show Phase plot");
    showCoherence_ = new wxCheckBox(ub, kTfSetupShowCoherence, "Show Coherence plot");
    use->Add(showPhase_, 0, wxALL, 3);
    use->Add(showCoherence_, 0, wxALL, 3);

    // The checks are only disabled, not cleared. They still show the stored values and
    // ReadControls still reads them, so a single-channel run passes the dual-channel choices on
    // unchanged.
    if (!dualChannel) {
        frAveraging_->Disable();
        showPhase_->Disable();
        showCoherence_->Disable();
    }

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(resolution, 0, wxEXPAND | wxBOTTOM, 6);
    left->Add(averagingBox, 0, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(config, 0, wxEXPAND | wxBOTTOM, 6);
    right->Add(dual, 0, wxEXPAND | wxBOTTOM, 6);
    right->Add(use, 0, wxEXPAND);
    columns->Add(left, 1, wxEXPAND | wxRIGHT, 8);
    columns->Add(right, 1, wxEXPAND);

    LayOutAboveDefaultRow(this, columns, kTfSetupDefault, "Default");

    // Dereferences every control pointer, so it has to come after the last control is made.
    ShowValues();
    Bind(wxEVT_BUTTON, &CTfMeasureSetup::OnDefault, this, kTfSetupDefault);
    Bind(wxEVT_BUTTON, &CTfMeasureSetup::OnOK, this, wxID_OK);
}

// An index of -1 stands for a list without a selection. ChangeValue fills the edits without
// sending a text event.
void CTfMeasureSetup::ShowValues() {
    SelectIndex(input_, Values.InputChannel);
    SelectIndex(rate_, Values.RateIndex);
    SelectIndex(fft_, Values.FftIndex);
    SelectIndex(averaging_, Values.Averaging);
    SelectIndex(window_, Values.Window);
    maxAverages_->ChangeValue(std::to_string(Values.NumAverages));
    delay_->ChangeValue(EditText(Values.Delay));
    frAveraging_->SetValue(Values.FrAveraging != 0);
    invertPhase_->SetValue(Values.InvertPhase != 0);
    showPhase_->SetValue(Values.ShowPhase != 0);
    showCoherence_->SetValue(Values.ShowCoherence != 0);
}

// NumAverages and Delay are left out on purpose: they keep their loaded values here, and OnOK
// passes the typed texts on. An empty choice gives wxNOT_FOUND, which is the same -1 that the
// loading code uses.
void CTfMeasureSetup::ReadControls() {
    Values.InputChannel = input_->GetSelection();
    Values.RateIndex = rate_->GetSelection();
    Values.FftIndex = fft_->GetSelection();
    Values.Averaging = averaging_->GetSelection();
    Values.Window = window_->GetSelection();
    Values.FrAveraging = frAveraging_->GetValue();
    Values.InvertPhase = invertPhase_->GetValue();
    Values.ShowPhase = showPhase_->GetValue();
    Values.ShowCoherence = showCoherence_->GetValue();
}

// The controls must be read first, because the frequency-averaging check survives a Default and
// would otherwise fall back to its last loaded state. ShowValues then also replaces whatever was
// typed in the two edits.
void CTfMeasureSetup::OnDefault(wxCommandEvent&) {
    ReadControls();
    Values = TfMeasureSetupDefaults(*GetDefaultTfSettings(), Values);
    ShowValues();
}

void CTfMeasureSetup::OnOK(wxCommandEvent&) {
    ReadControls();
    std::string message;
    int refused = 0;
    // On a refusal, refused holds the control id of the edit at fault, so that RefuseEdit can
    // point to it. The dialog stays open and the other entries remain as the user set them.
    if (!StoreTfMeasureSetup(Values, Text(maxAverages_), Text(delay_), GetTfSettings(), &message, &refused)) {
        RefuseEdit(this, refused, message);
        return;
    }
    // Storing can change values, as an empty choice becomes a fallback and the edits are parsed
    // only there. Loading again makes Values match what was really stored.
    Values = LoadTfMeasureSetup(*GetTfSettings());
    EndDialog(wxID_OK);
}

// The dialog lives on the stack for one modal run; its result is already in the shared settings
// when this returns true.
bool RunTfMeasureSetup(wxWindow* parent, bool dualChannel) {
    CTfMeasureSetup dialog(dualChannel, parent);
    return dialog.ShowModal() == wxID_OK;
}
