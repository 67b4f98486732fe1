// ir/PirDialogs.cpp — dialogs 154 (analysis parameters), 189 (file information), 184
// (amplitude scaling) and 294 (down-sampling).
#include "ir/PirDialogs.h"

#include "ir/RtaDoc.h"
#include "core/SettingsRecords.h"
#include "platform/UserMessages.h"
#include "ui/EditRefusal.h"

#include "ui/DialogHelpers.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

namespace {

// Builds four dialogs that fill their controls in the constructor and read them back in the OK
// handler. Parsing, range checks and conversions are left to the functions of
// ir/PirDialogsModel.h; a refused entry returns before EndDialog, so the dialog stays open with
// the text as typed. On OK the analysis dialog writes the live settings record and the information
// dialog the document, while scaling and down-sampling leave their results in public fields for
// the caller.
wxString RealText(double value) {
    char buffer[64];
    // Six significant digits without trailing zeros hide the float rounding: 0.9f widens to about
    // 0.89999998 as a double and still shows as 0.9.
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

// A label above a control, both in `box`.
void Labelled(wxWindow* parent, wxSizer* box, const char* label, wxWindow* control) {
    box->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxLEFT | wxRIGHT | wxTOP, 4);
    box->Add(control, 0, wxEXPAND | wxALL, 4);
}

wxChoice* MakeChoice(wxWindow* parent, int id, std::initializer_list<const char*> items) {
    auto* choice = new wxChoice(parent, id);
    for (const char* item : items)
        choice->Append(item);
    return choice;
}

// A list index as shown: an index past the list shows no selection.
void SelectIndex(wxChoice* choice, int index) {
    choice->SetSelection(index >= 0 && index < static_cast<int>(choice->GetCount()) ? index : wxNOT_FOUND);
}

}  // namespace

// ---------------------------------------------------------------- analysis parameters

CPirAnalParDlg::CPirAnalParDlg(wxWindow* parent)
    : wxDialog(parent, kDialogId, "Impulse Response and Spectrum Analysis Parameters"),
      Values(LoadPirAnalParValues(*GetPirAnalysisSettings())) {
    // Controls laid out by a wxStaticBoxSizer are created as children of its static box, here and
    // in the three groups below, not of the dialog.
    auto* fourier = new wxStaticBoxSizer(wxVERTICAL, this, "Fourier analysis");
    wxWindow* fb = fourier->GetStaticBox();
    // The position in this list is the FftLengthIndex that the model converts to and from a
    // length, so the order of the items must stay in step with that conversion.
    fftLength_ = MakeChoice(fb, ID_FFT_LENGTH, {"1024", "2048", "4096", "8192", "16384", "32768", "65536", "131072", "262144"});
    Labelled(fb, fourier, "FFT length", fftLength_);
    gateWarning_ = new wxCheckBox(fb, ID_GATE_WARNING, "Warn if FFT length < gate");
    fourier->Add(gateWarning_, 0, wxALL, 4);

    auto* windows = new wxStaticBoxSizer(wxVERTICAL, this, "Windows");
    wxWindow* wb = windows->GetStaticBox();
    // For the three window lists the position itself is stored in the settings, so inserting or
    // reordering items would change what existing settings mean.
    gateWindow_ = MakeChoice(wb, ID_GATE_WINDOW, {"Uniform", "Hann 12.5%", "Hann 25.0%", "Hann 50.0%"});
    Labelled(wb, windows, "Window for frequency resp. estimation", gateWindow_);
    etcWindow_ = MakeChoice(wb, ID_ETC_WINDOW, {"Uniform", "Half-Hann", "Speech", "Causal"});
    Labelled(wb, windows, "Window for ETC estimation", etcWindow_);
    spectrumWindow_ = MakeChoice(wb, ID_SPECTRUM_WINDOW,
                                 {"Uniform", "Hanning", "Blackman3", "Blackman4", "Kaiser5", "Kaiser7", "FlatTop", "Exponential"});
    Labelled(wb, windows, "Window for spectrum estimation", spectrumWindow_);

    auto* gates = new wxStaticBoxSizer(wxVERTICAL, this, "Dual-gate IR time windows");
    wxWindow* gb = gates->GetStaticBox();
    gate1_ = new wxTextCtrl(gb, ID_GATE1);
    Labelled(gb, gates, "Gate1 (ms) - for high frequeny part of FR", gate1_);
    gate2_ = new wxTextCtrl(gb, ID_GATE2);
    Labelled(gb, gates, "Gate2 (ms) - for low frequeny part of  FR", gate2_);

    auto* phase = new wxStaticBoxSizer(wxVERTICAL, this, "FR phase adjustment");
    wxWindow* pb = phase->GetStaticBox();
    preDelay_ = new wxTextCtrl(pb, ID_PRE_DELAY);
    Labelled(pb, phase, "Delay estimation (ms)", preDelay_);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(fourier, 0, wxEXPAND | wxBOTTOM, 8);
    left->Add(windows, 0, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(gates, 0, wxEXPAND | wxBOTTOM, 8);
    right->Add(phase, 0, wxEXPAND);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(left, 1, wxEXPAND | wxRIGHT, 8);
    columns->Add(right, 1, wxEXPAND);

    LayOutAboveDefaultRow(this, columns, ID_DEFAULT, "Default");

    // ShowValues dereferences every control, so it can only run once the last of them has been
    // created.
    ShowValues();
    Bind(wxEVT_BUTTON, &CPirAnalParDlg::OnDefault, this, ID_DEFAULT);
    Bind(wxEVT_BUTTON, &CPirAnalParDlg::OnOK, this, wxID_OK);
}

void CPirAnalParDlg::ShowValues() {
    SelectIndex(fftLength_, Values.FftLengthIndex);
    // Any nonzero setting shows as ticked, and OK then stores it as 1.
    gateWarning_->SetValue(Values.GateWarning != 0);
    SelectIndex(gateWindow_, Values.GateWindow);
    SelectIndex(etcWindow_, Values.EtcWindow);
    SelectIndex(spectrumWindow_, Values.SpectrumWindow);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    gate1_->ChangeValue(RealText(Values.Gate1));
    gate2_->ChangeValue(RealText(Values.Gate2));
    preDelay_->ChangeValue(RealText(Values.PreDelay));
}

void CPirAnalParDlg::OnDefault(wxCommandEvent&) {
    // Only Values and the controls take the defaults. The live record is untouched until OK, so
    // Cancel after Default still keeps the old settings.
    Values = LoadPirAnalParValues(*GetDefaultPirAnalysisSettings());
    ShowValues();
}

void CPirAnalParDlg::OnOK(wxCommandEvent&) {
    // The edits are read into a copy, so a refused entry leaves Values as it was.
    PirAnalParValues v = Values;
    std::string message;
    // The three typed fields are checked before the lists are read. They are refused one at a
    // time, the first bad one in the order Gate1, Gate2, delay, with the message going to that
    // field.
    switch (ReadPirAnalParEdits(gate1_->GetValue().utf8_string(), gate2_->GetValue().utf8_string(),
                                preDelay_->GetValue().utf8_string(), &v, &message)) {
    case PirAnalParField::Gate1: RefuseEdit(gate1_, message); return;
    case PirAnalParField::Gate2: RefuseEdit(gate2_, message); return;
    case PirAnalParField::PreDelay: RefuseEdit(preDelay_, message); return;
    case PirAnalParField::None: break;
    }
    v.FftLengthIndex = fftLength_->GetSelection();
    v.GateWarning = gateWarning_->GetValue() ? 1 : 0;
    v.GateWindow = gateWindow_->GetSelection();
    v.EtcWindow = etcWindow_->GetSelection();
    v.SpectrumWindow = spectrumWindow_->GetSelection();
    Values = v;
    // This is the only write to the live record, reached when all entries were accepted.
    StorePirAnalParValues(Values, *GetPirAnalysisSettings());
    EndDialog(wxID_OK);
}

// ---------------------------------------------------------------- file information

CPirInfo::CPirInfo(wxWindow* parent, CRtaDoc* document) : wxDialog(parent, kDialogId, "File Info"), document_(document) {
    const std::string title = document ? document->GetUserReadableName().utf8_string() : std::string();
    // Without a document the dialog still opens, with an empty title and a default header; a
    // sample rate of 0 there is handled by PirInfoText.
    const PirHeader header = document ? document->Header : PirHeader{};
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, ID_INFO, wxString::FromUTF8(PirInfoText(title, header))), 0, wxALL, 10);
    top->Add(new wxStaticText(this, wxID_ANY, "User supplied additional information:"), 0, wxLEFT | wxRIGHT, 10);
    note_ = new wxTextCtrl(this, ID_NOTE, wxEmptyString, wxDefaultPosition, wxSize(360, 120), wxTE_MULTILINE);
    if (document)
        note_->ChangeValue(wxString::FromUTF8(Cp1252ToUtf8(document->Note)));
    top->Add(note_, 1, wxEXPAND | wxALL, 10);
    top->Add(NewOkButton(this), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    Bind(wxEVT_BUTTON, &CPirInfo::OnOK, this, wxID_OK);
}

void CPirInfo::OnOK(wxCommandEvent&) {
    // An untouched note is not written back, so just looking at the information neither marks the
    // document modified nor sends the note through the conversion, which turns characters outside
    // the code page into question marks.
    if (document_ && note_->IsModified()) {
        document_->Note = Utf8ToCp1252(note_->GetValue().utf8_string());
        document_->Modify(true);
    }
    EndDialog(wxID_OK);
}

// ---------------------------------------------------------------- amplitude scaling

CScallingDlg::CScallingDlg(wxWindow* parent) : wxDialog(parent, kDialogId, "Pir Scaling"), Expression(LastScalingExpression()) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Enter number or arithmetic expression to scale PIR:"), 0,
             wxLEFT | wxRIGHT | wxTOP, 10);
    expression_ = new wxTextCtrl(this, ID_EXPRESSION, wxString::FromUTF8(Expression));
    top->Add(expression_, 0, wxEXPAND | wxALL, 10);
    gated_ = new wxCheckBox(this, ID_GATED, "Apply to gated PIR part");
    // Gated starts at 0 for each new dialog, so the box opens unticked, while the expression above
    // is carried over from the last accepted one.
    gated_->SetValue(Gated != 0);
    top->Add(gated_, 0, wxLEFT | wxRIGHT, 10);
    top->Add(CreateOkCancelRow(this), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    Bind(wxEVT_BUTTON, &CScallingDlg::OnOK, this, wxID_OK);
}

void CScallingDlg::OnOK(wxCommandEvent&) {
    const std::string text = expression_->GetValue().utf8_string();
    // Gated is taken over, and Factor overwritten by the evaluation, even when the expression is
    // then refused. Both are meant to be read only after the dialog ended with wxID_OK.
    Gated = gated_->GetValue() ? 1 : 0;
    if (!EvaluateScalingExpression(text, &Factor)) {
        ShowMessage("Syntax error in expression!");
        expression_->SetFocus();
        return;
    }
    Expression = text;
    // LastScalingExpression returns a reference, so this assignment is what the next dialog opens
    // with. It comes after the syntax check, so a bad expression is never remembered.
    LastScalingExpression() = text;
    EndDialog(wxID_OK);
}

// ---------------------------------------------------------------- down-sampling

CResampleDlg::CResampleDlg(wxWindow* parent, int currentRate)
    : wxDialog(parent, kDialogId, "Downsample"), CurrentRate(currentRate > 0 ? static_cast<unsigned>(currentRate) : 0) {
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    // CurrentRate was set to 0 for a zero or negative argument; a plain cast of -1 to unsigned
    // would show 4294967295 here.
    auto* current = new wxTextCtrl(this, ID_CURRENT_RATE, wxString::Format("%u", CurrentRate));
    // The field is for reading only, and OnOK does not look at it.
    current->Enable(false);
    newRate_ = new wxTextCtrl(this, ID_NEW_RATE, wxString::Format("%u", NewRate));
    antialiasing_ = new wxTextCtrl(this, ID_ANTIALIASING, RealText(Antialiasing));
    grid->Add(new wxStaticText(this, wxID_ANY, "Current sampling rate (Hz)"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(current);
    grid->Add(new wxStaticText(this, wxID_ANY, "New sampling rate (Hz)"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(newRate_);
    grid->Add(new wxStaticText(this, wxID_ANY, "Antialiasing factor (0.5 - 0.95)"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(antialiasing_);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxALL, 10);
    top->Add(CreateOkCancelRow(this), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    Bind(wxEVT_BUTTON, &CResampleDlg::OnOK, this, wxID_OK);
}

// The current rate is shown, not typed: it is not range-checked, so a record above 200 kHz
// can still be brought down to a rate the edit accepts.
void CResampleDlg::OnOK(wxCommandEvent&) {
    std::string message;
    // NewRate and Antialiasing can be handed over directly, because ReadResampleEdits writes them
    // only when both entries are valid. After a refusal they still hold their earlier values.
    switch (ReadResampleEdits(newRate_->GetValue().utf8_string(), antialiasing_->GetValue().utf8_string(), &NewRate,
                              &Antialiasing, &message)) {
    case ResampleField::NewRate: RefuseEdit(newRate_, message); return;
    case ResampleField::Antialiasing: RefuseEdit(antialiasing_, message); return;
    case ResampleField::None: break;
    }
    EndDialog(wxID_OK);
}
