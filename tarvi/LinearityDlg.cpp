// tarvi/LinearityDlg.cpp
#include "tarvi/LinearityDlg.h"

#include "platform/UserMessages.h"
#include "tarvi/GraphSetupFields.h"
#include "tarvi/LinearityOverlay.h"
#include "tarvi/LinearityView.h"
#include "tarvi/LinearityViewPar.h"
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


using namespace tarvi;

namespace {

// Runs the linearity measurement over stepped voltage, taking one channel as Y and the other as X.
// ShowSettings and SaveToSettings move the settings between the store and the controls, with times
// in seconds in the store and in milliseconds on screen. Runs, files, export and the graph share
// one linearity record. The two channel combos are kept opposite to each other, both when the user
// picks one and when the settings are saved.
constexpr int kMenuButtons = 30561;  // ids of the menu buttons, which no command names

}  // namespace

// Builds the controls, hands grid and graph to the base class, then fills in the stored values.
// The stop limit is put in the label here once, as its crest factor is fixed.
CLinearityDlg::CLinearityDlg(wxWindow* parent) : CVoltageStepDlg(parent, kDialogId, "Linearity Function ") {
    auto* settings = new wxFlexGridSizer(2, 4, 6);
    // Adds a label and control pair to the two-column grid and returns the label, which only the
    // stop row keeps.
    auto row = [this, settings](const char* label, wxWindow* control, int labelId = wxID_ANY) {
        auto* text = new wxStaticText(this, labelId, label);
        settings->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        settings->Add(control, 0, wxEXPAND);
        return text;
    };
    auto edit = [this](int id) { return new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(90, -1)); };
    // Index 0 is Left and 1 is Right, the same numbers the settings store.
    auto channels = [this](int id) {
        auto* combo = new wxChoice(this, id);
        combo->Append("Left");
        combo->Append("Right");
        return combo;
    };
    yChannel_ = channels(IDC_Y_CHANNEL);
    xChannel_ = channels(IDC_X_CHANNEL);
    sampleRate_ = NewSampleRateChoice(this, IDC_SAMPLE_RATE);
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
    // Fills the label column, so the check box lands under the edits.
    settings->AddSpacer(1);
    settings->Add(logSteps_);

    graph_ = new CLinearityView(this, IDC_GRAPH);
    graph_->SetMinSize(wxSize(520, 360));
    Assemble(settings, graph_, kMenuButtons);
    // Each combo has its own handler, so OnChannelChosen knows which one the user changed.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChannelChosen(true); }, IDC_Y_CHANNEL);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChannelChosen(false); }, IDC_X_CHANNEL);

    StopRun();
    ShowLineOptions();
    ShowSettings();
    // The limit comes from the device settings and the crest factor of a sine, the one signal
    // shape used for this label.
    stopLabel_->SetLabel(
        wxString::Format("Stop value (V rms)\n  (max<%.3fV)", MaxRmsVoltage(*GetDeviceSettings(), kSineCrest)));
    // The label has grown to two lines, so the sizers must place the controls again.
    Layout();
    UpdateTitle();
    OnInitDialog();
}

// Stops a run that is still going before run_ and the window are destroyed.
CLinearityDlg::~CLinearityDlg() {
    // The engine must not post to a window that is gone.
    if (MeasurementRunning)
        run_.Stop();
}

// A reference into the graph settings, so a change made through it is stored at once; the graph
// takes it up in ApplyGraphSettings.
int& CLinearityDlg::ThickLinesSetting() { return GetLinearityGraphSettings()->LinearityThickLines; }
int& CLinearityDlg::ThickGridSetting() { return GetLinearityGraphSettings()->LinearityThickGrid; }
void CLinearityDlg::ApplyGraphSettings() { graph_->ApplySettings(); }

// Fills the controls from the store. None of these calls sends a choice event, so OnChannelChosen
// does not run.
void CLinearityDlg::ShowSettings() {
    const LinearitySettings& s = *GetLinearitySettings();
    // Any stored value other than 1 shows as Left.
    yChannel_->SetSelection(s.LinearityRespY == 1 ? 1 : 0);
    xChannel_->SetSelection(s.LinearityRespX == 1 ? 1 : 0);
    ShowSampleRate(sampleRate_, s.LinearitySampleRate);
    ShowNumber(frequency_, s.LinearityFo);
    ShowNumber(start_, s.LinearityStart);
    ShowNumber(stop_, s.LinearityStop);
    logSteps_->SetValue(s.LinearityLogSteps != 0);
    numSteps_->ChangeValue(wxString::Format("%d", s.LinearityNumSteps));
    ShowNumber(powerReduction_, s.LinearityPowerReduction);
    // Seconds to milliseconds: a stored 0.5 shows as 500.
    ShowNumber(intgTime_, s.LinearityIntgTime * 1000.0);
    ShowNumber(transTime_, s.LinearityTransTime * 1000.0);
}

// Reads and checks all edits before the first write, so on false the stored settings are
// unchanged.
bool CLinearityDlg::SaveToSettings() {
    // Read by position below: 0 frequency, 1 start, 2 stop, 3 power reduction, 4 integration time,
    // 5 transient time. A new entry in the middle shifts the indexes after it.
    RangedEdit numbers[] = {{frequency_, 10, 100000}, {start_, 1e-10, 1000}, {stop_, 1e-10, 1000},
                             {powerReduction_, 2, 50}, {intgTime_, 0, 2000},  {transTime_, 0, 2000}};
    if (!ReadRangedEdits(numbers))
        return false;
    int steps = 0;
    std::string message;
    // The step count has to be whole, from 2 to 200, so it goes through the integer check.
    if (!ReadIntegerEdit(numSteps_->GetValue().utf8_string(), 2, 200, &steps, &message)) {
        RefuseEdit(numSteps_, message);
        return false;
    }
    LinearitySettings& s = *GetLinearitySettings();
    // Y decides and X is derived from it: Y on Right stores 1 and 0, Y on Left stores 0 and 1.
    s.LinearityRespY = yChannel_->GetSelection() == 1 ? 1 : 0;
    s.LinearityRespX = 1 - s.LinearityRespY;  // the combos never show the same channel
    s.LinearitySampleRate = ChosenSampleRate(sampleRate_);
    s.LinearityFo = static_cast<float>(numbers[0].value);
    s.LinearityStart = static_cast<float>(numbers[1].value);
    s.LinearityStop = static_cast<float>(numbers[2].value);
    s.LinearityPowerReduction = static_cast<float>(numbers[3].value);
    // Milliseconds to seconds: 500 is stored as 0.5.
    s.LinearityIntgTime = static_cast<float>(numbers[4].value / 1000);
    s.LinearityTransTime = static_cast<float>(numbers[5].value / 1000);
    s.LinearityNumSteps = steps;
    s.LinearityLogSteps = logSteps_->GetValue() ? 1 : 0;
    return true;
}

// Moves the other combo to the opposite channel: choosing Left for Y puts X on Right.
void CLinearityDlg::OnChannelChosen(bool yChosen) {
    wxChoice* chosen = yChosen ? yChannel_ : xChannel_;
    wxChoice* other = yChosen ? xChannel_ : yChannel_;
    // SetSelection sends no event, so the two handlers do not set each other off.
    other->SetSelection(chosen->GetSelection() == 1 ? 0 : 1);
}

bool CLinearityDlg::StartRun() { return StartStepRun(run_, GetLinearityTarviData()); }

bool CLinearityDlg::OnStepReady() { return ForwardStepReady(run_, GetLinearityTarviData()); }

void CLinearityDlg::UpdateTitle() {
    SetTitle(wxString::FromUTF8("Linearity Function (" + FileNameFromPath(GetLinearityTarviData().path) + ")"));
}

void CLinearityDlg::OnOpen() {
    // An empty path ends the command before the record is touched.
    const std::string path = ChooseOpenPath("vsl", "Linearity voltage sweep files (*.vsl)|*.vsl");
    if (path.empty())
        return;
    LinearityTarviData& record = GetLinearityTarviData();
    record.ReadVsl(path);
    // Without points there is no excitation range to fit, so title and axes stay as they are.
    if (record.count <= 0)
        return;
    UpdateTitle();
    graph_->FitExcitationRange();
    // Draws the new record whether or not the fit changed the axes.
    graph_->Redraw();
}

void CLinearityDlg::OnSaveAs() {
    LinearityTarviData& record = GetLinearityTarviData();
    // The lambda writes the record to the path chosen by the shared code. The title is renewed
    // only on success, since it shows the name in record.path.
    if (SaveRecordAs(record.count, record.path, "vsl", "Linearity - voltage sweep files (*.vsl)|*.vsl",
                     [&record](const std::string& path) { return record.WriteVsl(path); }))
        UpdateTitle();
}

void CLinearityDlg::OnExport(bool csv) {
    const LinearityTarviData& record = GetLinearityTarviData();
    // The base class handles the path; the lambda only picks the format. It keeps csv by value and
    // the shared record by reference.
    ExportRecord(csv, record.count, SweepFileTitle(record.path), [&record, csv](const std::string& path) {
        if (csv)
            record.ExportCsv(path);
        else
            record.ExportText(path);
    });
}

void CLinearityDlg::OnInfo() { GetLinearityTarviData().ShowInfo(); }

// The setup dialog and the overlay manager below differ from those of other measurements only in
// the dialog type given to the shared template.
void CLinearityDlg::OnSetup() { RunGraphSetup<CLinearityViewPar>(graph_); }

void CLinearityDlg::OnOverlay() { RunOverlayManager<CLinearityOverlay>(graph_); }
