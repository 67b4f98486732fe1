// tarvi/DistLimitDlg.cpp
#include "tarvi/DistLimitDlg.h"

#include "audio/SoundMessagesWx.h"
#include "platform/UserMessages.h"
#include "tarvi/DistLimitOvr.h"
#include "tarvi/DistLimitPar.h"
#include "tarvi/DistLimitView.h"
#include "tarvi/GraphSetupFields.h"
#include "tarvi/ScaleMaxSpl.h"
#include "steppedsine/SweepOverlayList.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviFormat.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "ui/EditChecks.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace tarvi;

namespace {

// Ties together the fields of a distortion-limited level run, the stored settings and one shared
// record. ShowSettings() fills the fields from the settings, SaveToSettings() checks them and
// writes them back, and small helpers translate between stored numbers and combo items. The run,
// file, export and scaling commands work on the record from GetSplDistLimitData(), which the graph
// draws too, so a change to it needs a repaint. The overrides hand the base class this dialog's
// run_, record and line settings.
constexpr int kMenuButtons = 30561;  // ids of the menu buttons, which no command names
constexpr int kDynamicRanges[] = {30, 36, 40, 46};

// The 1/N-octave combo: item 0 is N = 1, item i is N = 3i.
int ResolutionItem(int octaveFraction) { return std::clamp(octaveFraction / 3, 0, 4); }
// Inverse of ResolutionItem() for the combo's own values: item 4 gives 12, and 12 / 3 gives item 4
// again. No selection (-1) falls under the first case and gives 1.
int ResolutionOfItem(int item) { return item <= 0 ? 1 : 3 * item; }
// The level-step combo holds 0.5 .. 2 dB in half decibels.
int LevelStepItem(float db) { return std::clamp(static_cast<int>(2 * db + 0.5f) - 1, 0, 3); }
// Any stored range but 30, 36 or 40 dB shows as the last item, 46 dB.
int DynamicRangeItem(float db) {
    // The exact float comparison works because these whole numbers have exact float values. The
    // loop leaves out the fourth entry, since the fallback covers it.
    for (int i = 0; i < 3; ++i)
        if (db == kDynamicRanges[i])
            return i;
    return 3;
}

}  // namespace

// The order in the body matters: the controls are created first, then placed in rows, and
// ShowSettings() writes into them at the end. Virtual calls reach this class's overrides only once
// the base constructor has finished, so calls such as UpdateTitle() belong here and not in the
// base.
CDlgDistLimitInput::CDlgDistLimitInput(wxWindow* parent)
    : CVoltageStepDlg(parent, kDialogId, "Distortion Limited Levels") {
    auto* settings = new wxFlexGridSizer(2, 4, 6);
    auto row = [this, settings](const char* label, wxWindow* control) {
        settings->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        settings->Add(control, 0, wxEXPAND);
    };
    auto edit = [this](int id) { return new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(90, -1)); };
    auto choice = [this](int id, std::initializer_list<const char*> items) {
        auto* c = new wxChoice(this, id);
        for (const char* item : items)
            c->Append(item);
        return c;
    };
    channel_ = choice(IDC_SPL_CHANNEL, {"Left", "Right"});
    measureExcitation_ = new wxCheckBox(this, IDC_MEASURE_EXCITATION, "Measure excit. voltage ");
    sampleRate_ = NewSampleRateChoice(this, IDC_SAMPLE_RATE);
    thdLimit_ = edit(IDC_THD_LIMIT);
    start_ = edit(IDC_START);
    stop_ = edit(IDC_STOP);
    resolution_ = choice(IDC_RESOLUTION, {"1/1 oct.", "1/3 oct.", "1/6 oct", "1/9 oct.", "1/12 oct."});
    levelStep_ = choice(IDC_LEVEL_STEP, {"0.5 dB", "1 dB", "1.5 dB", "2 dB"});
    dynamicRange_ = choice(IDC_DYNAMIC_RANGE, {"30 dB", "36 dB", "40 dB", "46 dB"});
    powerReduction_ = edit(IDC_POWER_REDUCTION);
    transTime_ = edit(IDC_TRANS_TIME);
    row("SPL Channel", channel_);
    row("Sampling\nrate (Hz)", sampleRate_);
    row("THD limit (%)", thdLimit_);
    row("Start freq. (Hz)", start_);
    row("Stop freq. (Hz)", stop_);
    row("Fr. resolution", resolution_);
    row("Level step", levelStep_);
    row("Dynamic range", dynamicRange_);
    row("Power reduction\nfactor (2-1000)", powerReduction_);
    row("Transient time (ms)", transTime_);
    // Fills the label column, so that the check box lands in the control column of the two-column
    // grid.
    settings->AddSpacer(1);
    settings->Add(measureExcitation_);

    graph_ = new CDistLimitView(this, IDC_GRAPH);
    graph_->SetMinSize(wxSize(560, 360));
    Assemble(settings, graph_, kMenuButtons, VoltageStepLineChecks{"&Thick pen", "Thick grid", IDC_THICK_GRID});
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ScaleLevel(); }, ID_SCALE_LEVEL);

    StopRun();
    ShowLineOptions();
    ShowSettings();
    Layout();
    UpdateTitle();
    OnInitDialog();
}

// This body runs before run_ and the base window are destroyed, so Stop() still acts on a live
// run. It uses the plain stop, where StopMeasurement() asks for the fade.
CDlgDistLimitInput::~CDlgDistLimitInput() {
    // The engine must not post to a window that is gone.
    if (MeasurementRunning)
        run_.Stop();
}

// Returns a reference into the shared view settings, so a value assigned through it is what
// CDistLimitView::ApplySettings() reads next.
int& CDlgDistLimitInput::ThickLinesSetting() { return GetDLimitViewSettings()->DLimitVievThickLines; }
int& CDlgDistLimitInput::ThickGridSetting() { return GetDLimitViewSettings()->DLimitVievThickGrid; }
void CDlgDistLimitInput::ApplyGraphSettings() { graph_->ApplySettings(); }

void CDlgDistLimitInput::AppendEditItems(wxMenu* edit) {
    edit->Append(ID_SCALE_LEVEL, "Scale &level");
    // Greyed during a run, so the menu cannot shift the stored levels while steps are still being
    // measured. The state is decided when the item is appended.
    edit->Enable(ID_SCALE_LEVEL, MeasurementRunning == 0);
}

void CDlgDistLimitInput::ShowSettings() {
    const DistLimitSettings& s = *GetDistLimitSettings();
    // Any stored channel other than 1 shows as Left, the same rule SaveToSettings() uses in the
    // other direction.
    channel_->SetSelection(s.DistLimitInpCh == 1 ? 1 : 0);
    measureExcitation_->SetValue(s.DistLimitOthetCh != 0);
    ShowSampleRate(sampleRate_, s.DistLimitSRate);
    ShowNumber(thdLimit_, s.DistLimitDistortionLimit);
    ShowNumber(start_, s.DistLimitFrStart);
    ShowNumber(stop_, s.DistLimitFrStop);
    resolution_->SetSelection(ResolutionItem(s.DistLimitOctRes));
    levelStep_->SetSelection(LevelStepItem(s.DistLimitDBStep));
    dynamicRange_->SetSelection(DynamicRangeItem(s.DistLimitDynRange));
    ShowNumber(powerReduction_, s.DistLimitPowerReduction);
    // Stored in seconds but shown in milliseconds: 0.05 appears as 50.
    ShowNumber(transTime_, s.DistLimitTranTime * 1000.0);
}

bool CDlgDistLimitInput::SaveToSettings() {
    // Each entry holds a control with its lowest and highest value. The assignments below pick the
    // results by position, so inserting or moving an entry means renumbering them.
    RangedEdit numbers[] = {{thdLimit_, 0.001, 10.1}, {start_, 0.1, 10000}, {stop_, 0.1, 100000},
                             {powerReduction_, 2, 1000}, {transTime_, 0, 1000}};
    // The fields are checked together before the first assignment, which keeps a refused value
    // from leaving the settings half updated.
    if (!ReadRangedEdits(numbers))
        return false;
    DistLimitSettings& s = *GetDistLimitSettings();
    s.DistLimitInpCh = channel_->GetSelection() == 1 ? 1 : 0;
    s.DistLimitOthetCh = measureExcitation_->GetValue() ? 1 : 0;
    s.DistLimitSRate = ChosenSampleRate(sampleRate_);
    s.DistLimitDistortionLimit = static_cast<float>(numbers[0].value);
    s.DistLimitFrStart = static_cast<float>(numbers[1].value);
    s.DistLimitFrStop = static_cast<float>(numbers[2].value);
    s.DistLimitPowerReduction = static_cast<float>(numbers[3].value);
    s.DistLimitTranTime = static_cast<float>(numbers[4].value / 1000);
    s.DistLimitOctRes = ResolutionOfItem(resolution_->GetSelection());
    // Item 2 gives 0.5 * (2 + 1) = 1.5 dB. The clamp turns a missing selection (-1) into item 0,
    // which is 0.5 dB.
    s.DistLimitDBStep = 0.5f * static_cast<float>(std::clamp(levelStep_->GetSelection(), 0, 3) + 1);
    // The clamp also keeps the index inside the four-entry table; without it a missing selection
    // would read before its start.
    s.DistLimitDynRange = static_cast<float>(kDynamicRanges[std::clamp(dynamicRange_->GetSelection(), 0, 3)]);
    return true;
}

// Passes the same record that OnStepReady() forwards later, so the start and the following steps
// work on one set of data.
bool CDlgDistLimitInput::StartRun() { return StartStepRun(run_, GetSplDistLimitData()); }

void CDlgDistLimitInput::StopMeasurement() { run_.StopWithFade(); }

// The loudspeaker gets a moment after the fade before anything else is asked of it.
void CDlgDistLimitInput::AfterRecordReleased() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

bool CDlgDistLimitInput::OnStepReady() { return ForwardStepReady(run_, GetSplDistLimitData()); }

// Joins the caption and the record's file name as UTF-8 before converting, so the path must be
// held in UTF-8. Call it again after the record's path changes.
void CDlgDistLimitInput::SetTitleFor(const char* caption) {
    SetTitle(wxString::FromUTF8(std::string(caption) + " (" + FileNameFromPath(GetSplDistLimitData().path) + ")"));
}

void CDlgDistLimitInput::OnOpen() {
    const std::string path = ChooseOpenPath("spm", "Distortion limited levels - file (*.spm)|*.spm");
    // An empty path means no file was chosen; the current record has not been touched at this
    // point.
    if (path.empty())
        return;
    SplDistLimitData& record = GetSplDistLimitData();
    record.ReadSpm(path);
    // Reading goes straight into the shared record. If it then holds no points, the title and the
    // graph are not updated.
    if (record.count <= 0)
        return;
    SetTitleFor("Distortion limited levels");
    graph_->Redraw();
}

void CDlgDistLimitInput::OnSaveAs() {
    SplDistLimitData& record = GetSplDistLimitData();
    // The writer is passed as a callback that returns success, and the title is renewed only when
    // the whole save reports true.
    if (SaveRecordAs(record.count, record.path, "spm", "Disortion limited levels - files (*.spm)|*.spm",
                     [&record](const std::string& path) { return record.WriteSpm(path); }))
        SetTitleFor("Distortion limited levels");
}

void CDlgDistLimitInput::OnExport(bool csv) {
    const SplDistLimitData& record = GetSplDistLimitData();
    // The format is captured by value and picks the writer once a path is supplied; the record is
    // captured by reference, so it is not copied.
    ExportRecord(csv, record.count, SweepFileTitle(record.path), [&record, csv](const std::string& path) {
        if (csv)
            record.ExportCsv(path);
        else
            record.ExportText(path);
    });
}

void CDlgDistLimitInput::OnInfo() { GetSplDistLimitData().ShowInfo(); }

void CDlgDistLimitInput::OnSetup() { RunGraphSetup<CDistLimitPar>(graph_); }

void CDlgDistLimitInput::OnOverlay() { RunOverlayManager<CDistLimitOvr>(graph_); }

void CDlgDistLimitInput::ScaleLevel() {
    CScaleMaxSPL dialog(this);
    // Anything but OK leaves the levels as they are.
    if (dialog.ShowModal() != wxID_OK)
        return;
    const float db = dialog.Value();
    // Adds the value in dB, so 80 dB with -6 becomes 74 dB. The shift accumulates when the command
    // is repeated. The overlay list is not passed along.
    ScaleDistLimitLevels(GetSplDistLimitData(), db);
    // Refreshing the dialog also invalidates its child windows, the graph among them.
    Refresh();
}
