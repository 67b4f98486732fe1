// steppedsine/LinearityDlg.cpp
#include "steppedsine/LinearityDlg.h"

#include "platform/UserMessages.h"
#include "steppedsine/LinearityOverlay.h"
#include "steppedsine/LinearityView.h"
#include "steppedsine/LinearityViewPar.h"
#include "steppedsine/SweepOverlayList.h"
#include "steppedsine/TarviFormat.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

using namespace tarvi;

namespace {

constexpr int kMenuButtons = 30561;  // ids of the menu buttons, which no command names
// The order is the order of the entries in the sampling rate choice: a selection index is used
// directly as an index here, both when settings are shown and when they are saved. Index 3, 48000,
// is the fallback, so inserting a rate before it moves the fallback too.
constexpr int kSampleRates[] = {11025, 22050, 44100, 48000, 88200, 96000, 192000};

// Six significant digits hide the tail of a float widened to double: a stored 0.1f is
// 0.10000000149 as a double and shows as 0.1.
wxString Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

// Controls are created first, then laid out by Assemble together with the graph, and filled last,
// because ShowSettings writes into every edit and choice and needs them to exist.
CLinearityDlg::CLinearityDlg(wxWindow* parent) : CVoltageStepDlg(parent, kDialogId, "Linearity Function ") {
    auto* settings = new wxFlexGridSizer(2, 4, 6);
    // Returns the label it made, so that the stop value's label can be kept and given its voltage
    // limit once the controls are in place.
    auto row = [this, settings](const char* label, wxWindow* control, int labelId = wxID_ANY) {
        auto* text = new wxStaticText(this, labelId, label);
        settings->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        settings->Add(control, 0, wxEXPAND);
        return text;
    };
    auto edit = [this](int id) { return new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(90, -1)); };
    // The append order fixes the meaning of the index: 0 is left and 1 is right, the same numbers
    // the settings store for Y and X.
    auto channels = [this](int id) {
        auto* combo = new wxChoice(this, id);
        combo->Append("Left");
        combo->Append("Right");
        return combo;
    };
    yChannel_ = channels(IDC_Y_CHANNEL);
    xChannel_ = channels(IDC_X_CHANNEL);
    sampleRate_ = new wxChoice(this, IDC_SAMPLE_RATE);
    for (int rate : kSampleRates)
        sampleRate_->Append(wxString::Format("%d", rate));
    frequency_ = edit(IDC_FREQUENCY);
    start_ = edit(IDC_START);
    stop_ = edit(IDC_STOP);
    logSteps_ = new wxCheckBox(this, IDC_LOG_STEPS, "Use logarithmic steps");
    numSteps_ = edit(IDC_NUM_STEPS);
    powerReduction_ = edit(IDC_POWER_REDUCTION);
    intgTime_ = edit(IDC_INTG_TIME);
    transTime_ = edit(IDC_TRANS_TIME);
    row("Y - channel", yChannel_);
    row("X - channel", xChannel_);
    row("Sampling\nrate (Hz)", sampleRate_);
    row("Frequency (Hz)", frequency_);
    row("Start value (V rms)", start_);
    stopLabel_ = row("Stop value (V rms)", stop_, IDC_STOP_LABEL);
    row("Number of steps", numSteps_);
    row("Power reduction\n  (duty cycle)", powerReduction_);
    row("Intg.time (ms)", intgTime_);
    row("Transient time (ms)", transTime_);
    settings->AddSpacer(1);
    settings->Add(logSteps_);

    graph_ = new CLinearityView(this, IDC_GRAPH);
    graph_->SetMinSize(wxSize(520, 360));
    Assemble(settings, graph_, kMenuButtons);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChannelChosen(true); }, IDC_Y_CHANNEL);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChannelChosen(false); }, IDC_X_CHANNEL);

    StopRun();
    ShowLineOptions();
    ShowSettings();
    stopLabel_->SetLabel(
        wxString::Format("Stop value (V rms)\n  (max<%.3fV)", MaxRmsVoltage(*GetDeviceSettings(), kSineCrest)));
    // The stop label has just grown by a line with the highest voltage for a sine, so the sizers
    // must run again to make room for it.
    Layout();
    UpdateTitle();
    OnInitDialog();
}

CLinearityDlg::~CLinearityDlg() {
    // The engine must not post to a window that is gone.
    if (MeasurementRunning)
        run_.Stop();
}

// Returned by reference: a write by the caller lands directly in the shared graph settings, with
// no separate step to store it.
int& CLinearityDlg::ThickLinesSetting() { return GetLinearityGraphSettings()->LinearityThickLines; }
int& CLinearityDlg::ThickGridSetting() { return GetLinearityGraphSettings()->LinearityThickGrid; }
void CLinearityDlg::ApplyGraphSettings() { graph_->ApplySettings(); }

// Fills the controls from the stored settings. ChangeValue sets an edit's text without raising a
// text event, so filling the dialog does not look like typing. Times are stored in seconds and
// shown in milliseconds: 0.2 shows as 200.
void CLinearityDlg::ShowSettings() {
    const LinearitySettings& s = *GetLinearitySettings();
    yChannel_->SetSelection(s.LinearityRespY == 1 ? 1 : 0);
    xChannel_->SetSelection(s.LinearityRespX == 1 ? 1 : 0);
    // A stored rate that is not in the list shows as 48000, and the next successful save then
    // stores 48000 in its place.
    int rateIndex = 3;
    for (int i = 0; i < static_cast<int>(std::size(kSampleRates)); ++i)
        if (kSampleRates[i] == s.LinearitySampleRate)
            rateIndex = i;
    sampleRate_->SetSelection(rateIndex);
    frequency_->ChangeValue(Number(s.LinearityFo));
    start_->ChangeValue(Number(s.LinearityStart));
    stop_->ChangeValue(Number(s.LinearityStop));
    logSteps_->SetValue(s.LinearityLogSteps != 0);
    numSteps_->ChangeValue(wxString::Format("%d", s.LinearityNumSteps));
    powerReduction_->ChangeValue(Number(s.LinearityPowerReduction));
    intgTime_->ChangeValue(Number(s.LinearityIntgTime * 1000.0));
    transTime_->ChangeValue(Number(s.LinearityTransTime * 1000.0));
}

// All or nothing: every field is read and checked before the first setting is written, so a
// refusal leaves the settings whole. The first field that fails is the one refused, and the later
// ones are not looked at.
bool CLinearityDlg::SaveToSettings() {
    struct NumberField {
        wxTextCtrl* edit;
        double low, high;
        double value = 0;
    };
    // The position in this array matters: the assignments below pick the values by index, 0 for
    // the frequency up to 5 for the transient time. The limits are in the units the user types, so
    // both times run from 0 to 2000 milliseconds.
    NumberField numbers[] = {{frequency_, 10, 100000}, {start_, 1e-10, 1000}, {stop_, 1e-10, 1000},
                             {powerReduction_, 2, 50}, {intgTime_, 0, 2000},  {transTime_, 0, 2000}};
    std::string message;
    for (NumberField& f : numbers)
        if (!ReadNumberEdit(f.edit->GetValue().utf8_string(), f.low, f.high, &f.value, &message)) {
            RefuseEdit(f.edit, message);
            return false;
        }
    int steps = 0;
    if (!ReadIntegerEdit(numSteps_->GetValue().utf8_string(), 2, 200, &steps, &message)) {
        RefuseEdit(numSteps_, message);
        return false;
    }
    // Nothing can be refused from here on, which is why the writing starts only now.
    LinearitySettings& s = *GetLinearitySettings();
    s.LinearityRespY = yChannel_->GetSelection() == 1 ? 1 : 0;
    s.LinearityRespX = 1 - s.LinearityRespY;  // the combos never show the same channel
    // With nothing selected wxWidgets reports -1, which the clamp turns into index 0, 11025 Hz.
    // The upper bound 6 is the last index of the rate table and must follow its length.
    s.LinearitySampleRate = kSampleRates[std::clamp(sampleRate_->GetSelection(), 0, 6)];
    s.LinearityFo = static_cast<float>(numbers[0].value);
    s.LinearityStart = static_cast<float>(numbers[1].value);
    s.LinearityStop = static_cast<float>(numbers[2].value);
    s.LinearityPowerReduction = static_cast<float>(numbers[3].value);
    // Back from milliseconds to the seconds the settings hold: 250 is stored as 0.25.
    s.LinearityIntgTime = static_cast<float>(numbers[4].value / 1000);
    s.LinearityTransTime = static_cast<float>(numbers[5].value / 1000);
    s.LinearityNumSteps = steps;
    s.LinearityLogSteps = logSteps_->GetValue() ? 1 : 0;
    return true;
}

// One channel is the response and the other the excitation, so choosing one moves the other combo
// to the opposite side. SetSelection raises no choice event, so the two handlers do not set each
// other off.
void CLinearityDlg::OnChannelChosen(bool yChosen) {
    wxChoice* chosen = yChosen ? yChannel_ : xChannel_;
    wxChoice* other = yChosen ? xChannel_ : yChannel_;
    other->SetSelection(chosen->GetSelection() == 1 ? 0 : 1);
}

bool CLinearityDlg::StartRun() {
    // A refused field leaves the settings as they were; the run then goes on with those.
    SaveToSettings();
    // The dialog passes itself as the target of the engine's block-ready message, which is why its
    // destructor stops a run that is still going.
    const bool started = run_.Start(GetLinearityTarviData(), this);
    // Refusal() holds text only when the plan was refused. A start that failed after planning
    // comes here as false with an empty message.
    return ShowStart(started, run_.Refusal());
}

// The redraw is passed in as a callback because it has to happen in the middle: after the new
// point is in the record, but before the next step starts and its pause holds up this thread.
bool CLinearityDlg::OnStepReady() {
    return run_.OnStepReady(GetLinearityTarviData(), [this] { graph_->Redraw(); });
}

void CLinearityDlg::UpdateTitle() {
    // The record's path is taken as UTF-8, so names with letters beyond ASCII come out right.
    SetTitle(wxString::FromUTF8("Linearity Function (" + FileNameFromPath(GetLinearityTarviData().path) + ")"));
}

void CLinearityDlg::OnOpen() {
    const std::string path = ChoosePath(false, "vsl", "Linearity voltage sweep files (*.vsl)|*.vsl", "*.vsl");
    if (path.empty())
        return;
    LinearityTarviData& record = GetLinearityTarviData();
    record.ReadVsl(path);
    // Success is judged by the points the record now holds. With none, the title, the axis range
    // and the drawn graph stay as they were.
    if (record.count <= 0)
        return;
    UpdateTitle();
    // The range is settled before the redraw, so that the loaded points are drawn on the new axis.
    graph_->FitExcitationRange();
    graph_->Redraw();
}

void CLinearityDlg::OnSaveAs() {
    LinearityTarviData& record = GetLinearityTarviData();
    if (!HasPointsToSave(record.count))
        return;
    const std::string path = ChoosePath(true, "vsl", "Linearity - voltage sweep files (*.vsl)|*.vsl",
                                        FileNameFromPath(record.path));
    // The title changes only after a completed write; a cancelled choice or a failed write leaves
    // it alone.
    if (!path.empty() && record.WriteVsl(path))
        UpdateTitle();
}

void CLinearityDlg::OnExport(bool csv) {
    // Taken as const: an export is a copy for other programs and neither renames nor alters the
    // record.
    const LinearityTarviData& record = GetLinearityTarviData();
    if (!HasPointsToSave(record.count))
        return;
    const std::string path = ChooseExportPath(csv, SweepFileTitle(record.path));
    if (path.empty())
        return;
    if (csv)
        record.ExportCsv(path);
    else
        record.ExportText(path);
}

void CLinearityDlg::OnInfo() { GetLinearityTarviData().ShowInfo(); }

void CLinearityDlg::OnSetup() {
    CLinearityViewPar setup(this, graph_);
    // The graph takes the settings over only on OK.
    if (setup.ShowModal() == wxID_OK)
        graph_->ApplySettings();
}

void CLinearityDlg::OnOverlay() {
    CLinearityOverlay overlays(this, graph_);
    overlays.ShowModal();
    // Repainted whichever button closed the dialog, since the overlays may have changed while it
    // was open.
    graph_->Refresh();
}
