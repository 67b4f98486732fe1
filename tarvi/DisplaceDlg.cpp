// tarvi/DisplaceDlg.cpp — the distortion-and-displacement dialog: settings, Record, the
// record's files and the graph's commands.
#include "tarvi/DisplaceDlg.h"

#include "audio/SoundMessagesWx.h"
#include "platform/UserMessages.h"
#include "room/StiWindowHelpers.h"
#include "tarvi/DisplaceView.h"
#include "steppedsine/DisplaceViewModel.h"
#include "tarvi/DisplaceViewPar.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviFormat.h"
#include "ui/GraphImage.h"
#include "ui/DialogHelpers.h"
#include "ui/EditRefusal.h"
#include "ui/GraphWindow.h"
#include "ui/SaveFileDialog.h"
#include "ui/OkButton.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include <filesystem>

namespace tarvi {

namespace {

// Runs a modal dialog that sets up, records, shows and stores a sweep of distortion and
// displacement against voltage. The fields are filled from the shared settings and written back
// through one checked save, which must succeed before Record starts a run. During a run, engine
// messages arrive as window events and are passed to the run object together with the shared
// record, and the view is redrawn. The file commands use that same record, so title, graph and
// exports go by one set of data. OK, Cancel and closing the window stop the run first.
constexpr int kDisplaceDialogId = 160;
constexpr int kMenuButtons = 30451;  // ids of the File and Edit menu buttons, which no command names
constexpr const char* kNoDataText = "Warning: measure some data to be saved!";
constexpr const char* kVdxFilter = "Displacement/distortions files (*.vdx)|*.vdx";

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }
// Drops the last extension, so an export of sweep.vdx is offered as sweep.txt or sweep.csv.
std::string FileTitleOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

CDisplaceDlg::CDisplaceDlg(wxWindow* parent)
    : wxDialog(parent, kDisplaceDialogId, "Distorton and Displacement", wxDefaultPosition, wxSize(900, 600),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    const DisplacementSettings& s = *GetDisplacementSettings();
    DisplacementData& record = GetDisplacementData();
    // A record with points keeps its own flags, since they tell which of its curves hold data.
    if (record.count == 0) {
        // An empty graph already shows the axes of the curves chosen.
        record.f1 = s.DisplacementF1;
        record.displacementMeasured = s.DisplacementDoMeasure != 0 ? 1 : 0;
        record.imdMeasured = s.DisplacementMeasureIMD != 0 ? 1 : 0;
        record.cursor = 0;
    }

    auto* panel = new wxFlexGridSizer(2, 4, 6);
    auto label = [&](const wxString& text) {
        auto* l = new wxStaticText(this, wxID_ANY, text);
        panel->Add(l, 0, wxALIGN_CENTER_VERTICAL);
        return l;
    };
    // The grid has two columns and is filled in order, so the label must be added right before its
    // field.
    auto edit = [&](const wxString& text, int id) {
        label(text);
        auto* e = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(80, -1));
        panel->Add(e);
        return e;
    };
    label("Response channel");
    responseChannel_ = new wxChoice(this, IDC_DD_RESPONSE_CHANNEL);
    responseChannel_->Append("Left");
    responseChannel_->Append("Right");
    panel->Add(responseChannel_);
    label("Sampling rate (Hz)");
    sampleRate_ = new wxChoice(this, IDC_DD_SAMPLE_RATE);
    // The position in this list is what IndexFromSampleRate and SampleRateFromIndex translate, so
    // adding or moving a rate means changing those two as well.
    sampleRate_->Append({"11025", "22050", "44100", "48000", "88200", "96000", "192000"});
    panel->Add(sampleRate_);
    useSensor_ = new wxCheckBox(this, IDC_DD_USE_SENSOR, "Use displacement sensor\n on other channel");
    panel->Add(useSensor_);
    // Fills the second cell beside the check box; without it the labels below would move into the
    // field column.
    panel->AddSpacer(1);
    sensitivity_ = edit("Sensitivity (mV/mm)", IDC_DD_SENSITIVITY);
    start_ = edit("Start value (V rms)", IDC_DD_START);
    // Built without edit() because that returns just the field, and the limit text set later needs
    // the label.
    stopLabel_ = label("Stop value (V rms)");
    stopLabel_->SetId(IDC_DD_STOP_LABEL);
    stop_ = new wxTextCtrl(this, IDC_DD_STOP, "", wxDefaultPosition, wxSize(80, -1));
    panel->Add(stop_);
    steps_ = edit("Number of steps", IDC_DD_STEPS);
    logSteps_ = new wxCheckBox(this, IDC_DD_LOG_STEPS, "Logarithmic step  increment");
    panel->Add(logSteps_);
    panel->AddSpacer(1);
    thdBreak_ = edit("THD break value (%)", IDC_DD_THD_BREAK);
    f1_ = edit("Frequency f1 (Hz)", IDC_DD_F1);
    useImd_ = new wxCheckBox(this, IDC_DD_USE_IMD, "Use f2 =  8.5 f1  (U1 = 4 U2)");
    panel->Add(useImd_);
    panel->AddSpacer(1);
    intgTime_ = edit("Integration time (ms)", IDC_DD_INTG_TIME);
    transientTime_ = edit("Transient time (ms)", IDC_DD_TRANSIENT_TIME);

    view_ = new CDisplaceView(this, IDC_DD_GRAPH);
    record_ = new wxToggleButton(this, IDC_DD_RECORD, "Record");
    thickPen_ = new wxCheckBox(this, IDC_DD_THICK_PEN, "Thick Pen");
    thickGrid_ = new wxCheckBox(this, IDC_DD_THICK_GRID, "Thick Grid");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(record_, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, IDC_DD_SETUP, "Setup"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, IDC_DD_COPY, "Copy"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, IDC_DD_BW, "B/W"), 0, wxRIGHT, 8);
    buttons->Add(thickPen_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    buttons->Add(thickGrid_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    buttons->AddStretchSpacer();
    buttons->Add(NewOkButton(this));
    auto* graphColumn = new wxBoxSizer(wxVERTICAL);
    graphColumn->Add(view_, 1, wxEXPAND);
    graphColumn->Add(buttons, 0, wxEXPAND | wxTOP, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(panel, 0, wxALL, 6);
    row->Add(graphColumn, 1, wxEXPAND | wxALL, 6);
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(CreateMenuButtonRow(this, kMenuButtons,
                                  {{"&File",
                                    [] {
                                        auto* m = new wxMenu;
                                        m->Append(ID_DD_OPEN, "&Open");
                                        m->Append(ID_DD_SAVE_AS, "Save &As");
                                        m->Append(ID_DD_EXPORT_TEXT, "&ASCII file");
                                        m->Append(ID_DD_EXPORT_CSV, "CSV file");
                                        m->Append(ID_DD_INFO, "&Info");
                                        return m;
                                    }},
                                   {"&Edit", [this] {
                                        auto* m = new wxMenu;
                                        m->Append(ID_DD_COPY, "Copy\tCtrl+C");
                                        m->Append(ID_DD_BW, "B/W background color");
                                        m->AppendCheckItem(ID_DD_THICK_PEN, "&Thick pen");
                                        m->AppendCheckItem(ID_DD_THICK_GRID, "Thick &Grid");
                                        // The marks come from the view, which holds the state that
                                        // the check boxes of the window mirror too.
                                        m->Check(ID_DD_THICK_PEN, view_->ThickPen());
                                        m->Check(ID_DD_THICK_GRID, view_->ThickGrid());
                                        return m;
                                    }}}),
              0, wxLEFT | wxTOP, 4);
    body->Add(row, 1, wxEXPAND);
    // The smallest size is the one at which every control still gets its own minimum; the
    // window opens at 700 x 450 where that is larger, for the graph.
    SetSizerAndFit(body);
    // IncTo raises width and height separately: a fitted 640 x 520 becomes 700 x 520.
    wxSize size = GetSize();
    size.IncTo(wxSize(700, 450));
    SetSize(size);

    // The fields must be filled before UpdateStopLimit runs, as the limit depends on the f2 check
    // box.
    ShowSettings(s);
    StopAudio();
    view_->Setup();
    thickPen_->SetValue(view_->ThickPen());
    thickGrid_->SetValue(view_->ThickGrid());
    UpdateStopLimit();
    SetTitle(wxString::Format("Distorton and Displacement (%s)", wxString::FromUTF8(FileNameOf(record.path))));

    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { OnRecord(record_->GetValue()); }, IDC_DD_RECORD);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnUseImd(); }, IDC_DD_USE_IMD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetup(); }, IDC_DD_SETUP);
    // Copy, B/W and the two thick toggles have both a control and a menu item leading to one
    // handler, so those handlers cannot tell which was used.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCopy(); }, IDC_DD_COPY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBwBackground(); }, IDC_DD_BW);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnThickPen(); }, IDC_DD_THICK_PEN);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnThickGrid(); }, IDC_DD_THICK_GRID);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFileOpen(); }, ID_DD_OPEN);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFileSaveAs(); }, ID_DD_SAVE_AS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExportText(); }, ID_DD_EXPORT_TEXT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExportCsv(); }, ID_DD_EXPORT_CSV);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnInfo(); }, ID_DD_INFO);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCopy(); }, ID_DD_COPY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnBwBackground(); }, ID_DD_BW);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnThickPen(); }, ID_DD_THICK_PEN);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnThickGrid(); }, ID_DD_THICK_GRID);
    BindWindowImageKeys(this, ID_DD_COPY_WINDOW, ID_DD_SAVE_WINDOW);
    // The window-image keys came with a table of their own; the full table adds Ctrl+C.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'C', ID_DD_COPY},
        {wxACCEL_CTRL, 'P', ID_DD_COPY_WINDOW},
        {wxACCEL_CTRL | wxACCEL_ALT, 'P', ID_DD_SAVE_WINDOW},
    };
    // Setting a table replaces the former one, so this call has to follow BindWindowImageKeys and
    // repeat its keys.
    SetAcceleratorTable(wxAcceleratorTable(3, keys));
    Bind(wxEVT_SOUND_ENGINE_MESSAGE, &CDisplaceDlg::OnEngineMessage, this);
    // A server gone under a run ends it as releasing Record does: the points measured before
    // stay. Samples lost under a step spoil that step, which is measured again.
    StopRunsOnStreamTrouble(*this, [this] { return RecordPressed(); }, [this] { StopAudio(); },
                            [this] { return RecordPressed(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        StopAudio();
        SaveToSettings();
        EndModal(wxID_OK);
    }, wxID_OK);
    // Cancel drops just the edits since the last successful save: pressing Record or clicking the
    // f2 box has already stored the fields if they were valid.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        StopAudio();
        EndModal(wxID_CANCEL);
    }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        StopAudio();
        wxMilliSleep(50);
        EndModal(wxID_CANCEL);
    });
}

// ChangeValue sets a text without raising a text event, as SetValue would. Times are kept in
// seconds and shown in milliseconds, so 0.2 appears as 200.
void CDisplaceDlg::ShowSettings(const DisplacementSettings& s) {
    responseChannel_->SetSelection(s.DisplacementResponseChannel == 1 ? 1 : 0);
    sampleRate_->SetSelection(IndexFromSampleRate(s.DisplacementSamplerate));
    useSensor_->SetValue(s.DisplacementDoMeasure != 0);
    sensitivity_->ChangeValue(FloatEditText(s.DisplacementLaserDistSensitivity));
    start_->ChangeValue(FloatEditText(s.DisplacementVoltageStart));
    stop_->ChangeValue(FloatEditText(s.DisplacementVoltageStop));
    steps_->ChangeValue(wxString::Format("%d", s.DisplacementNumVoltageSteps));
    // Despite its name, this setting stands for logarithmic steps: nonzero ticks the box, and
    // SaveToSettings writes it back the same way.
    logSteps_->SetValue(s.DisplacementUseVoltageStep != 0);
    thdBreak_->ChangeValue(FloatEditText(s.DisplacementTHDbreak));
    f1_->ChangeValue(FloatEditText(s.DisplacementF1));
    useImd_->SetValue(s.DisplacementMeasureIMD != 0);
    intgTime_->ChangeValue(FloatEditText(s.DisplacementIntgTime * 1000));
    transientTime_->ChangeValue(FloatEditText(s.DisplacementTransitTime * 1000));
}

// Works on a copy that replaces the settings after the number fields have all passed, so a refusal
// leaves them untouched. The || chain stops at the first bad field, so the user meets one refusal
// at a time.
bool CDisplaceDlg::SaveToSettings() {
    DisplacementSettings read = *GetDisplacementSettings();
    double sensitivity = 0, start = 0, stop = 0, thd = 0, f1 = 0, intg = 0, transient = 0;
    int steps = 0;
    if (!ReadNumberOrRefuse(sensitivity_, 0.001, 10000, &sensitivity) || !ReadNumberOrRefuse(start_, 0.001, 1000, &start) ||
        !ReadNumberOrRefuse(stop_, 0.001, 1000, &stop) || !ReadIntegerOrRefuse(steps_, 2, 200, &steps) ||
        !ReadNumberOrRefuse(thdBreak_, 0.01, 100, &thd) || !ReadNumberOrRefuse(f1_, 1, 100000, &f1) ||
        !ReadNumberOrRefuse(intgTime_, 0, 2000, &intg) || !ReadNumberOrRefuse(transientTime_, 0, 2000, &transient))
        return false;
    read.DisplacementResponseChannel = responseChannel_->GetSelection() == 1 ? 1 : 0;
    read.DisplacementSamplerate = SampleRateFromIndex(sampleRate_->GetSelection());
    read.DisplacementDoMeasure = useSensor_->GetValue() ? 1 : 0;
    read.DisplacementLaserDistSensitivity = static_cast<float>(sensitivity);
    read.DisplacementVoltageStart = static_cast<float>(start);
    read.DisplacementVoltageStop = static_cast<float>(stop);
    read.DisplacementNumVoltageSteps = steps;
    read.DisplacementUseVoltageStep = logSteps_->GetValue() ? 1 : 0;
    read.DisplacementTHDbreak = static_cast<float>(thd);
    read.DisplacementF1 = static_cast<float>(f1);
    read.DisplacementMeasureIMD = useImd_->GetValue() ? 1 : 0;
    // Back to seconds: 250 ms is stored as 0.25.
    read.DisplacementIntgTime = static_cast<float>(intg / 1000);
    read.DisplacementTransitTime = static_cast<float>(transient / 1000);
    *GetDisplacementSettings() = read;
    return true;
}

wxString CDisplaceDlg::StopLimitLabel() const { return stopLabel_->GetLabel(); }

void CDisplaceDlg::UpdateStopLimit() {
    // A sine peaks at 1.414 times its rms value, two tones at 4 to 1 at up to 5 / sqrt(8.5) =
    // 1.715 times. The same peak limit therefore allows a lower rms voltage with f2 on, and the
    // label must follow the check box.
    const float crest = useImd_->GetValue() ? kFourToOneCrest : kSineCrest;
    stopLabel_->SetLabel(wxString::FromUTF8(DisplaceStopLimitLabel(MaxRmsVoltage(*GetDeviceSettings(), crest))));
    // The new text may be wider or narrower than the old, so the sizers have to place the controls
    // again.
    Layout();
}

void CDisplaceDlg::OnUseImd() {
    // When a field is refused here the settings stay as they were, but the limit still follows the
    // click, since UpdateStopLimit reads the box itself.
    SaveToSettings();
    UpdateStopLimit();
    view_->Redraw();
}

bool CDisplaceDlg::RecordPressed() const { return record_->GetValue(); }

// SetValue raises no toggle event, so releasing the button from code does not come back into
// OnRecord.
void CDisplaceDlg::ReleaseRecord() { record_->SetValue(false); }

void CDisplaceDlg::StopAudio() {
    run_.Stop();
    ReleaseRecord();
}

void CDisplaceDlg::SetRecordCaption() {
    const DisplacementData& record = GetDisplacementData();
    // The record's flag decides, not the settings: a loaded file may hold no displacement although
    // the sensor box is ticked.
    const char* format = record.displacementMeasured ? "Distortions and Displacement (%s)" : "Distortions (%s)";
    SetTitle(wxString::Format(format, wxString::FromUTF8(FileNameOf(record.path))));
}

void CDisplaceDlg::OnRecord(bool pressed) {
    record_->SetValue(pressed);
    if (!pressed) {
        run_.Stop();
        return;
    }
    // The run takes its parameters from the shared settings, so the fields are saved first; a
    // refused field cancels the press.
    if (!SaveToSettings()) {
        ReleaseRecord();
        return;
    }
    DisplacementData& record = GetDisplacementData();
    // A run that does not start must let the button up, since RecordPressed judges by the button
    // alone whether one is going on.
    if (!run_.Start(*GetDisplacementSettings(), *GetDeviceSettings(), record, this)) {
        ReleaseRecord();
        view_->Redraw();
        return;
    }
    SetTitle(wxString::Format("Distortions and Displacement(%s)", wxString::FromUTF8(FileNameOf(record.path))));
    view_->Redraw();
}

void CDisplaceDlg::OnEngineMessage(wxThreadEvent& event) {
    // Other engine messages are ignored here; a ready block is what moves the sweep on.
    if (event.GetInt() == WM_SOUND_BLOCK_READY)
        OnStepReady();
}

void CDisplaceDlg::OnStepReady() {
    // Update has the pending repaint done at once rather than on a later pass of the event loop.
    const bool goesOn = run_.OnStepReady(GetDisplacementData(), [this] {
        view_->Redraw();
        view_->Update();
    });
    // False is taken as the end of the run, so just the button remains to be let up; no Stop
    // follows.
    if (!goesOn)
        ReleaseRecord();
}

// Called first by saving and both exports, so the user is warned before a file name is asked for.
bool CDisplaceDlg::HaveData() const {
    if (GetDisplacementData().count > 0)
        return true;
    ShowMessage(kNoDataText, MessageKind::Warning);
    return false;
}

void CDisplaceDlg::OnFileOpen() {
    wxFileDialog dialog(this, "Open", "", "*.vdx", kVdxFilter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    DisplacementData& record = GetDisplacementData();
    record.ReadVdx(dialog.GetPath().utf8_string());
    // The count is tested, not the result of the read: after a refused file the old record is
    // still in place and this branch works on its points. A file without points leaves title and
    // range as they were.
    if (record.count > 0) {
        SetRecordCaption();
        view_->FitVoltageRange();
    }
    view_->Redraw();
}

void CDisplaceDlg::OnFileSaveAs() {
    if (!HaveData())
        return;
    DisplacementData& record = GetDisplacementData();
    const std::string path =
        AskSaveFilePath(this, "Save As", wxString::FromUTF8(FileNameOf(record.path)), "vdx", kVdxFilter);
    // WriteVdx stores the new path in the record, so the title has to be set after it; a failed
    // write keeps the old one.
    if (!path.empty() && record.WriteVdx(path))
        SetRecordCaption();
}

void CDisplaceDlg::OnExportText() {
    if (!HaveData())
        return;
    // Exports take the record as const, so its path and the title stay with the .vdx name.
    const DisplacementData& record = GetDisplacementData();
    const std::string path = AskSaveFilePath(
        this, "Save As", wxString::FromUTF8(FileTitleOf(record.path) + ".txt"), "txt", "Txt Files (*.txt)|*.txt");
    if (!path.empty())
        record.ExportText(path);
}

void CDisplaceDlg::OnExportCsv() {
    if (!HaveData())
        return;
    const DisplacementData& record = GetDisplacementData();
    const std::string path = AskSaveFilePath(this, "Save As", wxString::FromUTF8(FileTitleOf(record.path) + ".csv"),
                                                    "csv", "CSV Excel Files (*.csv)|*.csv");
    if (!path.empty())
        record.ExportCsv(path);
}

void CDisplaceDlg::OnInfo() { GetDisplacementData().ShowInfo(); }

void CDisplaceDlg::OnCopy() {
    CUserInpStr dialog(this);
    if (dialog.ShowModal() == wxID_OK)
        view_->CopyImage(dialog.Request());
}

void CDisplaceDlg::OnSetup() {
    // The callback lets the setup dialog apply settings while it is still open; OK applies them
    // once more.
    CDisplaceViewPar dialog(this, [this] { view_->ApplySettings(); });
    if (dialog.ShowModal() == wxID_OK)
        view_->ApplySettings();
}

void CDisplaceDlg::OnBwBackground() { view_->ToggleBw(); }

void CDisplaceDlg::OnThickPen() {
    // The view's state is flipped and then copied to the box. A click has already turned the box
    // itself, so there the copy changes nothing; after the menu command it brings the box along.
    view_->SetThickPen(!view_->ThickPen());
    thickPen_->SetValue(view_->ThickPen());
}

void CDisplaceDlg::OnThickGrid() {
    // Works like OnThickPen: the view decides and the box follows.
    view_->SetThickGrid(!view_->ThickGrid());
    thickGrid_->SetValue(view_->ThickGrid());
}

}  // namespace tarvi
