// steppedsine/DistortionVStepDlg.cpp
#include "steppedsine/DistortionVStepDlg.h"

#include "audio/SoundMessagesWx.h"
#include "platform/UserMessages.h"
#include "steppedsine/DistOverlay.h"
#include "steppedsine/DistVStepView.h"
#include "steppedsine/DistVStepViewPar.h"
#include "steppedsine/DistortionOverlayList.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviFormat.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepDialogParts.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace tarvi;

namespace {

// Runs the distortion-against-amplitude dialog: it moves values between the controls and the
// shared settings, drives the stepped run and keeps title, graph and Record button in line with
// the current record. Record saves the fields and starts the run; each block-ready message from
// the sound engine then goes to the run, which analyses the step, has the graph redrawn and says
// whether it goes on. The record and both settings objects are shared, so the run, the graph and
// the sub-dialogs see changes made here. Leaving the dialog by any route stops the run first.
constexpr int kMenuButtons = 30541;  // ids of the menu buttons, which no command names
constexpr const char* kVsdFilter = "Distortion vs. amplitude files (*.vsd)|*.vsd";
// The position in this table is the index in the rate list. ShowSettings falls back to index 3 and
// SaveToSettings clamps to 0..6, so both must follow when an entry is added, removed or moved.
constexpr int kSampleRates[] = {11025, 22050, 44100, 48000, 88200, 96000, 192000};

// %g keeps six significant digits and drops trailing zeros: 0.5 shows as 0.5, 1234567 as
// 1.23457e+06.
wxString Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

// Creates the controls, binds the actions, and only then loads the settings into the controls,
// since ShowSettings and UpdateTitle need them in place.
CDistortionVStepDlg::CDistortionVStepDlg(wxWindow* parent)
    : CResizingDialog(parent, kDialogId, "Distortion vs. amplitude", wxDefaultPosition, wxDefaultSize) {
    SetWindowStyle(GetWindowStyle() | wxRESIZE_BORDER);
    auto* settings = new wxFlexGridSizer(2, 4, 6);
    auto row = [this, settings](const char* label, wxWindow* control, wxStaticText** labelOut = nullptr) {
        // Only the row that asks for its label back gets the stop label's id; ShowStopLabel later
        // rewrites that text.
        auto* text = new wxStaticText(this, labelOut ? static_cast<int>(IDC_STOP_LABEL) : static_cast<int>(wxID_ANY), label);
        if (labelOut)
            *labelOut = text;
        settings->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        settings->Add(control, 0, wxEXPAND);
    };
    auto edit = [this](int id) { return new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(90, -1)); };
    mode_ = new wxChoice(this, IDC_MODE);
    // The order is the stored mode number: 0 is THD and 1 to 4 are the two-tone modes. Reordering
    // would change the meaning of saved settings.
    for (const char* text : {"THD", "DIN IMD (250Hz+ 8kHz)", "SMPTE IMD (60Hz+7kHz)", "CCIF IMD (13+14 kHz)",
                             "CCIF IMD (19+20 kHz)"})
        mode_->Append(text);
    responseChannel_ = new wxChoice(this, IDC_RESPONSE_CHANNEL);
    responseChannel_->Append("Left");
    responseChannel_->Append("Right");
    sampleRate_ = new wxChoice(this, IDC_SAMPLE_RATE);
    for (int rate : kSampleRates)
        sampleRate_->Append(wxString::Format("%d", rate));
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
    // The spacer fills the label column, so the check box lands in the control column.
    settings->AddSpacer(1);
    settings->Add(logSteps_);

    record_ = new wxToggleButton(this, IDC_RECORD, "Record");
    thickPen_ = new wxCheckBox(this, IDC_THICK_PEN, "Thick Pen");
    thickGrid_ = new wxCheckBox(this, IDC_THICK_GRID, "Thick Grid");
    graph_ = new CDistVStepView(this, IDC_GRAPH);
    graph_->SetMinSize(wxSize(520, 340));
    sweepdialog::LayOut(this, settings, record_, graph_, thickPen_, thickGrid_, kMenuButtons,
                        [this] { return CreateFileMenu(); }, [this] { return CreateEditMenu(); });

    sweepdialog::Actions actions;
    actions.open = [this] { OnOpen(); };
    actions.saveAs = [this] { OnSaveAs(); };
    actions.exportFile = [this](bool csv) { OnExport(csv); };
    actions.info = [] { GetDistortionTarviData().ShowInfo(); };
    actions.copy = [this] { OnCopy(); };
    actions.blackAndWhite = [this] { ToggleBw(); };
    actions.setup = [this] { OnSetup(); };
    actions.overlay = [this] { OnOverlay(); };
    actions.thickPen = [this](bool on) { SetThickPen(on); };
    actions.thickGrid = [this](bool on) { SetThickGrid(on); };
    // The thick-line states are read from the settings at each call, not captured, so they follow
    // later changes.
    actions.thickPenOn = [] { return GetVStepDistGraphSettings()->VStepDistThickLines != 0; };
    actions.thickGridOn = [] { return GetVStepDistGraphSettings()->VStepDistThickGrid != 0; };
    sweepdialog::BindActions(this, actions, IDC_THICK_PEN, IDC_THICK_GRID);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnModeChange(); }, IDC_MODE);
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { OnRecord(); }, IDC_RECORD);
    Bind(wxEVT_BUTTON, &CDistortionVStepDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDistortionVStepDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CDistortionVStepDlg::OnClose, this);
    Bind(wxEVT_SOUND_ENGINE_MESSAGE, &CDistortionVStepDlg::OnEngineMessage, this);

    // The dialog opens with the run stopped and Record released, whatever state the engine was
    // left in.
    run_.Stop();
    record_->SetValue(false);
    const VStepDistGraphSettings& g = *GetVStepDistGraphSettings();
    thickPen_->SetValue(g.VStepDistThickLines != 0);
    thickGrid_->SetValue(g.VStepDistThickGrid != 0);
    ShowSettings();
    UpdateTitle();
    OnInitDialog();
}

CDistortionVStepDlg::~CDistortionVStepDlg() {
    // The engine must not post to a window that is gone.
    if (MeasurementRunning)
        run_.Stop();
}

wxMenu* CDistortionVStepDlg::CreateFileMenu() { return sweepdialog::CreateFileMenu(); }

wxMenu* CDistortionVStepDlg::CreateEditMenu() {
    const VStepDistGraphSettings& g = *GetVStepDistGraphSettings();
    return sweepdialog::CreateEditMenu(g.VStepDistThickLines != 0, g.VStepDistThickGrid != 0);
}

// Uses the mode on screen rather than the stored one, so the voltage limit is right even before
// the selection is saved.
float CDistortionVStepDlg::GetCrestFactor() const { return DistortionModeCrest(mode_->GetSelection()); }

// Loads the controls from the settings. Stored values that no list entry matches are mapped to a
// valid one: the mode is clamped to 0..4, and a response channel other than 1 shows as Left.
void CDistortionVStepDlg::ShowSettings() {
    const VStepDistSettings& s = *GetVStepDistSettings();
    mode_->SetSelection(std::clamp(s.VStepDistortionMode, 0, 4));
    responseChannel_->SetSelection(s.VStepDistRespCh == 1 ? 1 : 0);
    // Index 3 is 48000, kept when the stored rate is not in the table.
    int rateIndex = 3;
    for (int i = 0; i < static_cast<int>(std::size(kSampleRates)); ++i)
        if (kSampleRates[i] == s.VStepDistSampleRate)
            rateIndex = i;
    sampleRate_->SetSelection(rateIndex);
    frequency_->ChangeValue(Number(s.VStepDistFo));
    start_->ChangeValue(Number(s.VStepDistStart));
    stop_->ChangeValue(Number(s.VStepDistStop));
    logSteps_->SetValue(s.VStepDistLogSteps != 0);
    numSteps_->ChangeValue(wxString::Format("%d", s.VStepDistNumSteps));
    // Times are stored in seconds and shown in milliseconds: 0.2 shows as 200. SaveToSettings
    // divides by 1000 again.
    intgTime_->ChangeValue(Number(s.VStepDistIntgTime * 1000.0));
    transTime_->ChangeValue(Number(s.VStepDistTransTime * 1000.0));
    // Only THD takes a typed frequency; the two-tone modes name their tones in the list, so the
    // field is disabled for them.
    frequency_->Enable(mode_->GetSelection() == 0);
    ShowStopLabel();
}

// The highest rms voltage depends on the crest factor of the mode, so this runs again whenever the
// mode changes. The layout is redone because the new text can differ in width.
void CDistortionVStepDlg::ShowStopLabel() {
    const float vmax = MaxRmsVoltage(*GetDeviceSettings(), GetCrestFactor());
    stopLabel_->SetLabel(wxString::Format("Stop value (V rms)\n  (max<%.3fV)", vmax));
    Layout();
}

// Checks every number before the first write, so a refusal cannot leave a mix of old and new
// settings.
bool CDistortionVStepDlg::SaveToSettings() {
    struct NumberField {
        wxTextCtrl* edit;
        double low, high;
        double value = 0;
    };
    // The assignments below pick these entries by position, so the order here and the indices 0 to
    // 4 must change together.
    NumberField numbers[] = {{frequency_, 10, 100000}, {start_, 1e-10, 1000}, {stop_, 1e-10, 1000},
                             {intgTime_, 0, 2000},     {transTime_, 0, 2000}};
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
    VStepDistSettings& s = *GetVStepDistSettings();
    s.VStepDistortionMode = mode_->GetSelection();
    s.VStepDistRespCh = responseChannel_->GetSelection();
    // With nothing selected the index is -1, which the clamp turns into 0 and so into 11025.
    s.VStepDistSampleRate = kSampleRates[std::clamp(sampleRate_->GetSelection(), 0, 6)];
    s.VStepDistFo = static_cast<float>(numbers[0].value);
    s.VStepDistStart = static_cast<float>(numbers[1].value);
    s.VStepDistStop = static_cast<float>(numbers[2].value);
    s.VStepDistIntgTime = static_cast<float>(numbers[3].value / 1000);
    s.VStepDistTransTime = static_cast<float>(numbers[4].value / 1000);
    s.VStepDistNumSteps = steps;
    s.VStepDistLogSteps = logSteps_->GetValue() ? 1 : 0;
    return true;
}

// Saves first, then reloads everything from the settings. When a field is refused nothing was
// saved, so the reload puts back both the stored mode and the stored field values.
void CDistortionVStepDlg::OnModeChange() {
    SaveToSettings();
    frequency_->Enable(mode_->GetSelection() == 0);
    ShowStopLabel();
    ShowSettings();
}

bool CDistortionVStepDlg::StartRun() {
    // A refused field leaves the settings as they were; the run then goes on with those.
    SaveToSettings();
    DistortionTarviData& record = GetDistortionTarviData();
    const bool started = run_.Start(record, this);
    // A refusal comes with a text to show. An accepted plan can still fail to start; then there is
    // no text, the title and graph are refreshed, and only the result below is false.
    if (!run_.Refusal().empty())
        ShowMessage(run_.Refusal());
    else {
        UpdateTitle();
        graph_->Refresh();
    }
    // Record follows the actual outcome, so a failed start releases the button. SetValue sends no
    // toggle event and OnRecord is not entered again.
    record_->SetValue(started);
    return started;
}

void CDistortionVStepDlg::StopRun() {
    run_.Stop();
    record_->SetValue(false);
}

void CDistortionVStepDlg::OnRecord() {
    // The toggle event arrives after the button has changed, so a pressed state means start.
    if (record_->GetValue())
        StartRun();
    else
        StopRun();
}

void CDistortionVStepDlg::OnEngineMessage(wxThreadEvent& event) {
    if (event.GetInt() != WM_SOUND_BLOCK_READY)
        return;
    // The redraw is handed in as a callback because OnStepReady also waits out the pause and opens
    // the next step; the new point is drawn before that wait.
    const bool goesOn = run_.OnStepReady(GetDistortionTarviData(), [this] { graph_->Redraw(); });
    // Covers both the last step and a run that ended early, since either one returns false.
    if (!goesOn)
        record_->SetValue(false);
}

void CDistortionVStepDlg::UpdateTitle() {
    SetTitle(wxString::FromUTF8("Distortion vs. amplitude (" + FileNameFromPath(GetDistortionTarviData().path) + ")"));
}

std::string CDistortionVStepDlg::ChoosePath(bool save, const std::string& extension, const std::string& filter,
                                            const std::string& initialName) {
    if (AskPath)
        return AskPath(save, extension, filter, initialName);
    return sweepdialog::ChooseFile(this, save, extension, filter, initialName);
}

void CDistortionVStepDlg::OnOpen() {
    const std::string path = ChoosePath(false, "vsd", kVsdFilter, "*.vsd");
    if (path.empty())
        return;
    DistortionTarviData& record = GetDistortionTarviData();
    record.ReadVsd(path);
    // Without points the title and the graph's voltage range stay as they are.
    if (record.count <= 0)
        return;
    UpdateTitle();
    // The range is fitted to the loaded record before the redraw, so the new curve is drawn on
    // axes that suit it.
    graph_->FitVoltageRange();
    graph_->Redraw();
}

void CDistortionVStepDlg::OnSaveAs() {
    DistortionTarviData& record = GetDistortionTarviData();
    if (!sweepdialog::HasPointsToSave(record.count))
        return;
    const std::string path = ChoosePath(true, "vsd", kVsdFilter, FileNameFromPath(record.path));
    if (path.empty())
        return;
    // The title shows the record's path, so it is renewed only after a successful write.
    if (record.WriteVsd(path))
        UpdateTitle();
}

void CDistortionVStepDlg::OnExport(bool csv) {
    const DistortionTarviData& record = GetDistortionTarviData();
    if (!sweepdialog::HasPointsToSave(record.count))
        return;
    const std::string extension = csv ? "csv" : "txt";
    // The suggested name swaps the extension: a record titled amp is offered as amp.csv or
    // amp.txt.
    const std::string path = ChoosePath(true, extension, csv ? "CSV Excel Files (*.csv)|*.csv" : "Txt Files (*.txt)|*.txt",
                                        DistortionFileTitle(record) + "." + extension);
    if (path.empty())
        return;
    // The export follows the graph's choice of measured or set voltage for the X column.
    const bool measuredOnX = GetVStepDistGraphSettings()->VStepDistXmeasured != 0;
    if (csv)
        record.ExportCsv(path, measuredOnX);
    else
        record.ExportText(path, measuredOnX);
}

void CDistortionVStepDlg::OnCopy() { sweepdialog::CopyGraph(this, graph_); }

void CDistortionVStepDlg::ToggleBw() {
    const VStepDistGraphSettings& g = *GetVStepDistGraphSettings();
    // Toggles from the state the graph reports, then writes the result to both the shared flag and
    // the graph so that the two agree.
    const bool bw = !graph_->IsBwSet();
    tarvi::SetIsBWBkgColor(bw ? 1 : 0);
    graph_->UseTarviColors(bw, g.VStepDistThickLines != 0, g.VStepDistThickGrid != 0);
    graph_->Redraw();
}

// Serves the check box and the menu alike, which is why it also sets the check box: a change from
// the menu would otherwise leave it showing the old state. SetThickGrid works the same way.
void CDistortionVStepDlg::SetThickPen(bool on) {
    GetVStepDistGraphSettings()->VStepDistThickLines = on ? 1 : 0;
    thickPen_->SetValue(on);
    graph_->ApplySettings();
}

void CDistortionVStepDlg::SetThickGrid(bool on) {
    GetVStepDistGraphSettings()->VStepDistThickGrid = on ? 1 : 0;
    thickGrid_->SetValue(on);
    graph_->ApplySettings();
}

void CDistortionVStepDlg::OnSetup() {
    CDistVStepViewPar setup(this, graph_);
    // The setup dialog stores on OK but leaves the redraw to this call; its Update button has
    // already applied its own changes.
    if (setup.ShowModal() == wxID_OK)
        graph_->ApplySettings();
}

void CDistortionVStepDlg::OnOverlay() {
    CDistOverlay overlays(this, graph_);
    overlays.ShowModal();
    // Refreshed whatever way the overlay dialog was closed, as it works on the same overlay array
    // the graph draws.
    graph_->Refresh();
}

void CDistortionVStepDlg::OnOK(wxCommandEvent&) {
    // The run stops before the fields are checked, so a refused field leaves the dialog open with
    // the run already ended.
    StopRun();
    if (SaveToSettings())
        EndModal(wxID_OK);
}

// Discards the fields on screen only; values saved by an earlier Record or mode change stay in the
// settings.
void CDistortionVStepDlg::OnCancel(wxCommandEvent&) {
    StopRun();
    EndModal(wxID_CANCEL);
}

// Ends like Cancel, after a further 50 ms during which the window does not respond. EndModal
// requires that the dialog was opened with ShowModal.
void CDistortionVStepDlg::OnClose(wxCloseEvent&) {
    StopRun();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EndModal(wxID_CANCEL);
}
