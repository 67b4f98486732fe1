// fr/FrPar.cpp — graph setup and magnitude scaling of the smoothed response.
#include "fr/FrPar.h"

#include "fr/FrDialogControls.h"
#include "fr/FrView.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The edits in the order of FrPar's array, two a group.
const LabelledControl kEdits[10] = {
    {CFrPar::IDC_MAGN_TOP, "Magn top"},       {CFrPar::IDC_MAGN_RANGE, "Magn range "},
    {CFrPar::IDC_PHASE_TOP, "Ph top"},        {CFrPar::IDC_PHASE_RANGE, "Ph range"},
    {CFrPar::IDC_GD_TOP, "Gd top"},           {CFrPar::IDC_GD_RANGE, "Gd range"},
    {CFrPar::IDC_HIGH_FREQ, "High freq"},     {CFrPar::IDC_LOW_FREQ, "Low freq"},
    {CFrPar::IDC_IMPEDANCE_MAX, "Maximum"},   {CFrPar::IDC_IMPEDANCE_MIN, "Minimum"},
};

}  // namespace

// The edits and checks start as null pointers and exist only after the layout call, so enabling
// and Show have to follow it. An index into edits_ means the same field in kEdits, Show and
// ReadEdits; a new field must take the same place in all three.
CFrPar::CFrPar(wxWindow* parent, CFrView* graph, std::function<void()> taken)
    : CGraphSetupDialog(parent, kDialogId, "Graph Setup", std::move(taken)), graph_(graph) {
    values_ = FrParFromSettings(graph_->Fr().Settings(), graph_->Fr());
    const char* const groups[5] = {"Magnitude (dB)", "Phase (deg)", "Group delay (ms)", "Frequency range (Hz)",
                                   "Impedance (ohm)"};
    const LabelledControl checks[3] = {
        {IDC_TIME_BANDWIDTH, "Time-Bandwidth"}, {IDC_THICK_LINES, "Thick lines"}, {IDC_THICK_GRID, "Thick Grid"}};
    LayOutGraphSetup(this, groups, 5, kEdits, edits_, checks, 3, checks_, IDC_VIEW_ALL, IDC_UPDATE, IDC_DEFAULT);

    // Only the fields of the plot kind shown can be edited.
    const int kind = graph_->Fr().PlotKind();
    // In the magnitude + phase view the phase has a fixed right-hand axis of -180 to 180, so its
    // phase edits stay disabled.
    const bool magnitude = kind == kFrMagnitude || kind == kFrMagnitudePhase;
    // Edits 6 to 9, frequencies and impedance, are left enabled for every kind.
    for (int e : {0, 1})
        edits_[e]->Enable(magnitude);
    for (int e : {2, 3})
        edits_[e]->Enable(kind == kFrPhase);
    for (int e : {4, 5})
        edits_[e]->Enable(kind == kFrGroupDelay);
    Show(values_);

    BindSetupButtons(IDC_VIEW_ALL, IDC_UPDATE, IDC_DEFAULT);
}

void CFrPar::Show(const FrParValues& v) {
    const double values[10] = {v.MagnitudeTop, v.MagnitudeRange, v.PhaseTop,     v.PhaseRange,   v.GroupDelayTop,
                               v.GroupDelayRange, double(v.HighFrequency), double(v.LowFrequency), v.ImpedanceMax,
                               v.ImpedanceMin};
    // Edits 6 and 7 are the frequencies, which ReadEdits parses as integers, so they are written
    // without decimals. ChangeValue sets the text without sending a text event.
    for (int e = 0; e < 10; ++e)
        edits_[e]->ChangeValue(e == 6 || e == 7 ? wxString::Format("%d", static_cast<int>(values[e])) : FloatText(values[e]));
    checks_[0]->SetValue(v.TimeBandwidth);
    checks_[1]->SetValue(v.ThickLines);
    checks_[2]->SetValue(v.ThickGrid);
}

bool CFrPar::ReadEdits() {
    // Parsing goes into a copy, so one refused field leaves values_ as it was, including the
    // fields read before it.
    FrParValues v = values_;
    // Disabled edits are read too and hand back the text Show put there. The order of low and
    // high, or of the impedance pair, is not checked here; FrParApply deals with both.
    if (!ReadFloatEdit(edits_[0], -200, 200, &v.MagnitudeTop) || !ReadFloatEdit(edits_[1], 0.1, 200, &v.MagnitudeRange) ||
        !ReadFloatEdit(edits_[2], -9000000, 1000000, &v.PhaseTop) || !ReadFloatEdit(edits_[3], 1, 1000000, &v.PhaseRange) ||
        !ReadFloatEdit(edits_[4], -100000, 100000, &v.GroupDelayTop) ||
        !ReadFloatEdit(edits_[5], 0.001, 100000, &v.GroupDelayRange) ||
        !ReadIntEdit(edits_[6], 10, 100000, &v.HighFrequency) || !ReadIntEdit(edits_[7], 1, 50000, &v.LowFrequency) ||
        !ReadFloatEdit(edits_[8], 0, 10000000, &v.ImpedanceMax) || !ReadFloatEdit(edits_[9], 0, 10000000, &v.ImpedanceMin))
        return false;
    v.TimeBandwidth = checks_[0]->GetValue();
    v.ThickLines = checks_[1]->GetValue();
    v.ThickGrid = checks_[2]->GetValue();
    values_ = v;
    return true;
}

void CFrPar::FitValuesToGraph() { FrParViewAll(graph_->Fr(), &values_); }

// The graph is passed only to choose the wrapped or unwrapped phase pair. The settings record
// stays untouched until ApplyValues.
void CFrPar::TakeDefaults() { values_ = FrParDefaults(*GetDefaultFrViewSettings(), graph_->Fr()); }

// Passed by address because FrParApply may clamp the magnitude range or swap the impedance limits;
// values_ then holds what was really taken.
void CFrPar::ApplyValues() { FrParApply(&values_, graph_->Fr().Settings(), graph_->Fr()); }

CScaleMagnitudeDlg::CScaleMagnitudeDlg(wxWindow* parent, std::function<void(float db)> apply)
    : wxDialog(parent, kDialogId, "Scale Magnitude"), apply_(std::move(apply)) {
    // Without wxTE_PROCESS_ENTER the control would not send the wxEVT_TEXT_ENTER event bound
    // below.
    value_ = new wxTextCtrl(this, IDC_VALUE, FloatText(0), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(value_, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(new wxStaticText(this, wxID_ANY, "dB"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_APPLY, "Apply"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Exit"));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Enter value in dB to scale magnitude"), 0, wxALL, 10);
    top->Add(row, 0, wxLEFT | wxRIGHT, 10);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    SetAffirmativeId(wxID_NONE);  // no default button: Enter only takes the value
    Bind(wxEVT_BUTTON, &CScaleMagnitudeDlg::OnApply, this, IDC_APPLY);
    value_->Bind(wxEVT_TEXT_ENTER, &CScaleMagnitudeDlg::OnEnter, this);
}

bool CScaleMagnitudeDlg::Take() { return ReadFloatEdit(value_, -100, 100, &db_); }

// Enter parses the text into db_ but applies nothing. OnApply parses again itself, so pressing
// Enter first is not required.
void CScaleMagnitudeDlg::OnEnter(wxCommandEvent&) { Take(); }

void CScaleMagnitudeDlg::OnApply(wxCommandEvent&) {
    if (!Take())
        return;
    // The dialog stays open and the values add up: applying 3 dB twice raises the curve by 6 dB.
    if (apply_)
        apply_(db_);
}

// The callback keeps the graph pointer, so the graph must outlive the dialog. The offset is added
// before the redraw so that the repaint can show it.
FrMScaleDlg::FrMScaleDlg(wxWindow* parent, CFrView* graph)
    : CScaleMagnitudeDlg(parent, [graph](float db) {
          graph->Fr().AddLevelOffset(db);
          graph->Redraw();
      }) {}
