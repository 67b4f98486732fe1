// fr/DftFrPar.cpp — the DFT graph setup dialog.
#include "fr/DftFrPar.h"

#include "core/ViewSettingsRecords.h"
#include "fr/DftFrView.h"
#include "fr/FrDialogControls.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

namespace {

// The edits in the order of the dialog's array, two a group.
const LabelledControl kEdits[8] = {
    {CDftFrPar::IDC_MAGN_TOP, "Graph top"},   {CDftFrPar::IDC_MAGN_RANGE, "Graph range "},
    {CDftFrPar::IDC_HIGH_FREQ, "High freq"},  {CDftFrPar::IDC_LOW_FREQ, "Low freq"},
    {CDftFrPar::IDC_PHASE_TOP, "Ph top"},     {CDftFrPar::IDC_PHASE_RANGE, "Ph range"},
    {CDftFrPar::IDC_GD_TOP, "Gd top"},        {CDftFrPar::IDC_GD_RANGE, "Gd range"},
};

}  // namespace

// Starts from the graph's present settings, lays out the controls, enables those that apply and
// fills them in. The graph is used at once and kept as a plain pointer, so it must not be null and
// must outlive the dialog.
CDftFrPar::CDftFrPar(wxWindow* parent, CDftFrView* graph, std::function<void()> taken)
    : CGraphSetupDialog(parent, kDialogId, "Graph setup", std::move(taken)), graph_(graph) {
    values_ = DftFrParFromSettings(graph_->Dft().Settings(), graph_->Dft());
    const char* const groups[4] = {"Magnitude (dB)", "Freq. range (Hz)", "Phase (deg)", "Group delay (ms)"};
    const LabelledControl checks[3] = {
        {IDC_TIME_BANDWIDTH, "Time-Bandwidth"}, {IDC_THICK_LINES, "Thick Lines"}, {IDC_THICK_GRID, "Thick Grid"}};
    // Fills edits_ and checks_, so it has to come before the lines that enable or set a control.
    // Each of the four groups takes two entries of kEdits in turn, which makes the indices below
    // positions in that array.
    LayOutGraphSetup(this, groups, 4, kEdits, edits_, checks, 3, checks_, IDC_VIEW_ALL, IDC_UPDATE, IDC_DEFAULT);

    // Only the axis of the plot kind shown can be edited; the frequencies always.
    const int kind = graph_->Dft().PlotKind();
    const bool magnitude = kind == kFrMagnitude || kind == kFrMagnitudePhase;
    for (int e : {0, 1})
        edits_[e]->Enable(magnitude);
    // The magnitude and phase plot leaves these disabled too: its phase band has fixed labels from
    // -180 to 180.
    for (int e : {4, 5})
        edits_[e]->Enable(kind == kFrPhase);
    for (int e : {6, 7})
        edits_[e]->Enable(kind == kFrGroupDelay);
    Show(values_);

    BindSetupButtons(IDC_VIEW_ALL, IDC_UPDATE, IDC_DEFAULT);
}

// The indices follow kEdits, and ReadEdits uses the same ones, so a reordered array means changing
// all three places. ChangeValue sets the text without sending a text event, as SetValue would.
void CDftFrPar::Show(const DftFrParValues& v) {
    edits_[0]->ChangeValue(FloatText(v.MagnitudeTop));
    edits_[1]->ChangeValue(FloatText(v.MagnitudeRange));
    edits_[2]->ChangeValue(wxString::Format("%d", v.HighFrequency));
    edits_[3]->ChangeValue(wxString::Format("%d", v.LowFrequency));
    edits_[4]->ChangeValue(FloatText(v.PhaseTop));
    edits_[5]->ChangeValue(FloatText(v.PhaseRange));
    edits_[6]->ChangeValue(FloatText(v.GroupDelayTop));
    edits_[7]->ChangeValue(FloatText(v.GroupDelayRange));
    checks_[0]->SetValue(v.TimeBandwidth);
    checks_[1]->SetValue(v.ThickLines);
    checks_[2]->SetValue(v.ThickGrid);
}

bool CDftFrPar::ReadEdits() {
    // Everything is read into a copy, and the first field that fails ends the reading. values_ is
    // replaced only when all eight edits pass, so a rejected entry leaves no half-taken set
    // behind.
    DftFrParValues v = values_;
    // Disabled fields hold what they were given and are checked all the same.
    if (!ReadFloatEdit(edits_[0], -200, 200, &v.MagnitudeTop) || !ReadFloatEdit(edits_[1], 0.1, 200, &v.MagnitudeRange) ||
        !ReadIntEdit(edits_[2], 10, 100000, &v.HighFrequency) || !ReadIntEdit(edits_[3], 1, 50000, &v.LowFrequency) ||
        !ReadFloatEdit(edits_[4], -720, 720, &v.PhaseTop) || !ReadFloatEdit(edits_[5], 1, 720, &v.PhaseRange) ||
        !ReadFloatEdit(edits_[6], -100000, 100000, &v.GroupDelayTop) ||
        !ReadFloatEdit(edits_[7], 0.001, 100000, &v.GroupDelayRange))
        return false;
    v.TimeBandwidth = checks_[0]->GetValue();
    v.ThickLines = checks_[1]->GetValue();
    v.ThickGrid = checks_[2]->GetValue();
    values_ = v;
    return true;
}

// The fitted numbers go into values_; the edits display them only after Show is called with it.
void CDftFrPar::FitValuesToGraph() { DftFrParViewAll(graph_->Dft(), &values_); }

// Replaces the whole set, also for the axes whose edits are disabled. The graph's own settings are
// not touched here, only by ApplyValues.
void CDftFrPar::TakeDefaults() { values_ = DftFrParDefaults(*GetDefaultFrViewSettings()); }

// values_ goes in by pointer, so the call can hand back any number it adjusts.
void CDftFrPar::ApplyValues() { DftFrParApply(&values_, graph_->Dft().Settings(), graph_->Dft()); }
