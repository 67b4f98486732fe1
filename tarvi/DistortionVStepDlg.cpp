// tarvi/DistortionVStepDlg.cpp
#include "tarvi/DistortionVStepDlg.h"

#include "platform/UserMessages.h"
#include "tarvi/DistOverlay.h"
#include "tarvi/DistVStepView.h"
#include "tarvi/DistVStepViewPar.h"
#include "steppedsine/DistortionOverlayList.h"
#include "tarvi/GraphSetupFields.h"
#include "steppedsine/TarviEngine.h"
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
#include <wx/tglbtn.h>

#include <algorithm>

using namespace tarvi;

namespace {

// Runs the distortion measurement over stepped voltage and manages its record. The settings travel
// from the store to the controls in ShowSettings and back in SaveToSettings, with times in seconds
// in the store and in milliseconds on screen. Runs, files, export and the graph all work on the
// one shared distortion record, so opening a file changes what the graph shows. The mode decides
// the crest factor, and with it the highest stop voltage in the label, and whether the frequency
// can be edited.
constexpr int kMenuButtons = 30541;  // ids of the menu buttons, which no command names
constexpr const char* kVsdFilter = "Distortion vs. amplitude files (*.vsd)|*.vsd";

}  // namespace

// Creates the controls, lays them out, and only then fills them, since ShowSettings needs each
// one. The base class places the settings grid and the graph through Assemble.
CDistortionVStepDlg::CDistortionVStepDlg(wxWindow* parent)
    : CVoltageStepDlg(parent, kDialogId, "Distortion vs. amplitude") {
    auto* settings = new wxFlexGridSizer(2, 4, 6);
    // Adds one label and control pair to the two-column grid. A caller that passes labelOut gets
    // the label back, and that label carries the id of the stop label; the others get no id of
    // their own.
    auto row = [this, settings](const char* label, wxWindow* control, wxStaticText** labelOut = nullptr) {
        // The casts give both branches the type int, as the two ids come from different
        // enumerations.
        auto* text = new wxStaticText(this, labelOut ? static_cast<int>(IDC_STOP_LABEL) : static_cast<int>(wxID_ANY), label);
        if (labelOut)
            *labelOut = text;
        settings->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        settings->Add(control, 0, wxEXPAND);
    };
    auto edit = [this](int id) { return new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(90, -1)); };
    mode_ = new wxChoice(this, IDC_MODE);
    // The order is the stored mode number: index 0 is THD, 1 to 4 are the intermodulation modes.
    for (const char* text : {"THD", "DIN IMD (250Hz+ 8kHz)", "SMPTE IMD (60Hz+7kHz)", "CCIF IMD (13+14 kHz)",
                             "CCIF IMD (19+20 kHz)"})
        mode_->Append(text);
    responseChannel_ = new wxChoice(this, IDC_RESPONSE_CHANNEL);
    responseChannel_->Append("Left");
    responseChannel_->Append("Right");
    sampleRate_ = NewSampleRateChoice(this, IDC_SAMPLE_RATE);
    frequency_ = edit(IDC_FREQUENCY);
    start_ = edit(IDC_START);
    stop_ = edit(IDC_STOP);
    logSteps_ = new wxCheckBox(this, IDC_LOG_STEPS, "Use logarithmic steps");
    numSteps_ = edit(IDC_NUM_STEPS);
    intgTime_ = edit(IDC_INTG_TIME);
    transTime_ = edit(IDC_TRANS_TIME);
    row("General distortion measurement", mode_);
    row("Response channel", responseChannel_);
    row("Sampling rate (Hz)", sampleRate_);
    row("Frequency (Hz)", frequency_);
    row("Start value (Vrms)", start_);
    row("Stop value (Vrms)", stop_, &stopLabel_);
    row("Number of steps", numSteps_);
    row("Intg. time (ms)", intgTime_);
    row("Transient time (ms)", transTime_);
    // The spacer fills the label column, so the check box lands under the edits.
    settings->AddSpacer(1);
    settings->Add(logSteps_);

    graph_ = new CDistVStepView(this, IDC_GRAPH);
    graph_->SetMinSize(wxSize(520, 340));
    Assemble(settings, graph_, kMenuButtons);
    // Bound to the mode combo's id alone, so the channel and rate combos do not run OnModeChange.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnModeChange(); }, IDC_MODE);

    StopRun();
    ShowLineOptions();
    ShowSettings();
    UpdateTitle();
    OnInitDialog();
}

// Stops a run that is still going before the members and the window are destroyed.
CDistortionVStepDlg::~CDistortionVStepDlg() {
    // The engine must not post to a window that is gone.
    if (MeasurementRunning)
        run_.Stop();
}

// Returns a reference into the settings, so a caller can both read and change the stored option.
int& CDistortionVStepDlg::ThickLinesSetting() { return GetVStepDistGraphSettings()->VStepDistThickLines; }
int& CDistortionVStepDlg::ThickGridSetting() { return GetVStepDistGraphSettings()->VStepDistThickGrid; }
void CDistortionVStepDlg::ApplyGraphSettings() { graph_->ApplySettings(); }

// Goes by the combo, not by the stored mode, so the result follows a choice that is not saved yet.
float CDistortionVStepDlg::GetCrestFactor() const { return DistortionModeCrest(mode_->GetSelection()); }

// Fills the controls from the stored settings. Setting a wxChoice or using ChangeValue sends no
// event, so this does not set off OnModeChange.
void CDistortionVStepDlg::ShowSettings() {
    const VStepDistSettings& s = *GetVStepDistSettings();
    // A stored mode outside the list shows as the nearest entry: 7 becomes 4.
    mode_->SetSelection(std::clamp(s.VStepDistortionMode, 0, 4));
    responseChannel_->SetSelection(s.VStepDistRespCh == 1 ? 1 : 0);
    ShowSampleRate(sampleRate_, s.VStepDistSampleRate);
    ShowNumber(frequency_, s.VStepDistFo);
    ShowNumber(start_, s.VStepDistStart);
    ShowNumber(stop_, s.VStepDistStop);
    logSteps_->SetValue(s.VStepDistLogSteps != 0);
    numSteps_->ChangeValue(wxString::Format("%d", s.VStepDistNumSteps));
    // Seconds to milliseconds: a stored 0.2 shows as 200.
    ShowNumber(intgTime_, s.VStepDistIntgTime * 1000.0);
    ShowNumber(transTime_, s.VStepDistTransTime * 1000.0);
    // Only THD takes a free frequency; the other modes carry their tone pair in their names.
    frequency_->Enable(mode_->GetSelection() == 0);
    // Comes after the mode is selected, because the crest factor is read from the combo.
    ShowStopLabel();
}

void CDistortionVStepDlg::ShowStopLabel() {
    // The limit depends on the device settings and on the crest factor of the chosen mode.
    const float vmax = MaxRmsVoltage(*GetDeviceSettings(), GetCrestFactor());
    stopLabel_->SetLabel(wxString::Format("Stop value (V rms)\n  (max<%.3fV)", vmax));
    // The new text can differ in size, so the sizers have to place the controls again.
    Layout();
}

// Checks every edit first and writes afterwards; on false the settings are as they were.
bool CDistortionVStepDlg::SaveToSettings() {
    // Read by position below: 0 frequency, 1 start, 2 stop, 3 integration time, 4 transient time.
    // The times are ranged in milliseconds.
    RangedEdit numbers[] = {{frequency_, 10, 100000}, {start_, 1e-10, 1000}, {stop_, 1e-10, 1000},
                             {intgTime_, 0, 2000},     {transTime_, 0, 2000}};
    if (!ReadRangedEdits(numbers))
        return false;
    int steps = 0;
    std::string message;
    // The step count must be a whole number from 2 to 200, so it is read apart from the others.
    if (!ReadIntegerEdit(numSteps_->GetValue().utf8_string(), 2, 200, &steps, &message)) {
        RefuseEdit(numSteps_, message);
        return false;
    }
    VStepDistSettings& s = *GetVStepDistSettings();
    s.VStepDistortionMode = mode_->GetSelection();
    s.VStepDistRespCh = responseChannel_->GetSelection();
    s.VStepDistSampleRate = ChosenSampleRate(sampleRate_);
    s.VStepDistFo = static_cast<float>(numbers[0].value);
    s.VStepDistStart = static_cast<float>(numbers[1].value);
    s.VStepDistStop = static_cast<float>(numbers[2].value);
    // Milliseconds to seconds: 200 is stored as 0.2.
    s.VStepDistIntgTime = static_cast<float>(numbers[3].value / 1000);
    s.VStepDistTransTime = static_cast<float>(numbers[4].value / 1000);
    s.VStepDistNumSteps = steps;
    s.VStepDistLogSteps = logSteps_->GetValue() ? 1 : 0;
    return true;
}

void CDistortionVStepDlg::OnModeChange() {
    SaveToSettings();
    frequency_->Enable(mode_->GetSelection() == 0);
    ShowStopLabel();
    ShowSettings();
}

bool CDistortionVStepDlg::StartRun() { return StartStepRun(run_, GetDistortionTarviData()); }

bool CDistortionVStepDlg::OnStepReady() { return ForwardStepReady(run_, GetDistortionTarviData()); }

void CDistortionVStepDlg::UpdateTitle() {
    SetTitle(wxString::FromUTF8("Distortion vs. amplitude (" + FileNameFromPath(GetDistortionTarviData().path) + ")"));
}

void CDistortionVStepDlg::OnOpen() {
    // An empty path ends the command with the current record untouched.
    const std::string path = ChooseOpenPath("vsd", kVsdFilter);
    if (path.empty())
        return;
    DistortionTarviData& record = GetDistortionTarviData();
    record.ReadVsd(path);
    // With no points there is no voltage range to fit, so title and axes are left alone.
    if (record.count <= 0)
        return;
    UpdateTitle();
    graph_->FitVoltageRange();
    // FitVoltageRange repaints only when the axis settings changed, so the new record is drawn
    // here in either case.
    graph_->Redraw();
}

void CDistortionVStepDlg::OnSaveAs() {
    DistortionTarviData& record = GetDistortionTarviData();
    // The shared code picks the path and calls the lambda to write the file. The title shows
    // record.path, so it is renewed only when the save reports success.
    if (SaveRecordAs(record.count, record.path, "vsd", kVsdFilter,
                     [&record](const std::string& path) { return record.WriteVsd(path); }))
        UpdateTitle();
}

void CDistortionVStepDlg::OnExport(bool csv) {
    const DistortionTarviData& record = GetDistortionTarviData();
    ExportRecord(csv, record.count, DistortionFileTitle(record), [&record, csv](const std::string& path) {
        // The voltages written follow the X-axis switch of the graph, so the file has the same
        // kind of X values as the curve.
        const bool measuredOnX = GetVStepDistGraphSettings()->VStepDistXmeasured != 0;
        if (csv)
            record.ExportCsv(path, measuredOnX);
        else
            record.ExportText(path, measuredOnX);
    });
}

void CDistortionVStepDlg::OnInfo() { GetDistortionTarviData().ShowInfo(); }

void CDistortionVStepDlg::OnSetup() { RunGraphSetup<CDistVStepViewPar>(graph_); }

void CDistortionVStepDlg::OnOverlay() { RunOverlayManager<CDistOverlay>(graph_); }
