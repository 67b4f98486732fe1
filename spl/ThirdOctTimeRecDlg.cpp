// spl/ThirdOctTimeRecDlg.cpp — the third-octave and loudness time recorder.
#include "spl/ThirdOctTimeRecDlg.h"

#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "platform/UserMessages.h"
#include "room/StiWindowHelpers.h"
#include "spl/ThirdOctMeter.h"
#include "spl/OverlaySet.h"
#include "spl/ThirdOctTimeRecView.h"
#include "spl/ThirdOctTimeRecViewParams.h"
#include "ui/GraphImage.h"
#include "ui/DialogHelpers.h"
#include "ui/EditChecks.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// Builds the recorder window and links the stored settings, the controls, the recorder and the
// graph. The constructor loads the settings into recorder_, FillControls shows them, ReadControls
// brings the user's choices back and CloseAndStore writes them to the settings. RecordReset starts
// a run, after which OnMeterBlock passes incoming blocks to the recorder, refreshes the texts and
// redraws when told to. The view is attached by pointer to the recorder's current record and set,
// so commands that change these follow up with a redraw.
constexpr int kMenuButtons = 30341;  // ids of the menu buttons, which no command names
constexpr const char* kOtrFilter = "Third octave SPL time record files(*.otr)|*.otr";
constexpr const char* kTitlePrefix = "Third Octave SPL and Loudness Time Record (";

// The label is created as a child of the parent window, which destroys it; callers keep only a
// plain pointer.
CStaticFontColor* BigText(wxWindow* parent, wxWindowID id, const char* text) {
    auto* label = new CStaticFontColor(parent, id, text, wxDefaultPosition, wxSize(190, 44));
    label->SetTextColor(wxColour(128, 6, 0));
    label->SetFont(wxFont(wxFontInfo(14).Bold().FaceName("Arial")), CStaticFontColor::kCentre | CStaticFontColor::kVCentre);
    return label;
}

}  // namespace

// The base gets a pointer to the set's own infoText, so the set must outlive the dialog. The
// summary text is made once, here, and does not follow later changes to the set.
CThirdOctTimeRecInfo::CThirdOctTimeRecInfo(wxWindow* parent, CThirdOctTimeRecData* set)
    : CMeterInfoDlg(parent, "File and User Info", TimeRecFileInfo(*set), &set->infoText) {}

CThirdOctTimeRecDlg::CThirdOctTimeRecDlg(wxWindow* parent)
    : CMeterDlgBase(parent, IDD_THIRD_OCT_TIME_REC, "Third Octave and Loudness Time Record", &recorder_.Engine()) {
    const TrOct3SplSettings& settings = *GetTrOct3SplSettings();
    // Converting to an index and back leaves a letter that the weighting list has an entry for,
    // whatever the settings held.
    recorder_.weighting = ThirdOctMeter::WeightingLetterOfIndex(ThirdOctMeter::IndexOfWeightingLetter(settings.Weighting));
    // Clamped to the four entries of the time weighting list, so that a stray stored value cannot
    // select a missing row.
    recorder_.timeWeighting = std::clamp(settings.AveragingMode, 0, 3);
    recorder_.userTime = settings.UserIntegrationTime;
    // Any stored rate other than 44100 becomes 48000, since the list offers just these two.
    recorder_.rate = settings.SampleRate == 44100 ? 44100 : 48000;
    recorder_.stepIndex = std::clamp(settings.StepTimeIdx, 0, 7);
    recorder_.diffuseField = settings.DiffuseField != 0;

    auto* top = new wxBoxSizer(wxVERTICAL);
    // The menus are passed as functions, so each is built from the settings as they are when it is
    // called.
    top->Add(CreateMenuButtonRow(this, kMenuButtons,
                                 {{"&File", [this] { return CreateFileMenu(); }},
                                  {"&Edit", [this] { return CreateEditMenu(); }},
                                  {"&Setup", [this] { return CreateSetupMenu(); }}}),
             0, wxALL, 4);
    auto* main = new wxBoxSizer(wxHORIZONTAL);

    auto* left = new wxBoxSizer(wxVERTICAL);
    view_ = new CThirdOctTimeRecView(this, IDC_TR_GRAPH);
    view_->SetMinSize(wxSize(640, 420));
    left->Add(view_, 1, wxEXPAND);
    wxBoxSizer* graphRow = NewGraphControlRow(
        IDC_TR_TOP_SPIN, IDC_TR_RANGE_SPIN, [this](int step) { view_->StepTop(step); },
        [this](int step) { view_->StepRange(step); },
        {{IDC_TR_FIT, "Fit"}, {IDC_TR_SET, "Set"}, {IDC_TR_COPY, "Copy"}, {IDC_TR_BW, "B/W"}});
    // The row number is what SetViewMode passes to the view and what the settings store, so
    // reordering the entries would change the meaning of saved settings.
    viewMode_ = NewChoice(this, IDC_TR_VIEW, {"3D Waterfall plot ", "Sonogram plot", "2D plot"});
    graphRow->Add(viewMode_, 0, wxLEFT, 8);
    left->Add(graphRow, 0, wxTOP, 4);
    main->Add(left, 1, wxEXPAND | wxALL, 4);

    auto* right = new wxBoxSizer(wxVERTICAL);
    weighting_ = NewChoice(this, IDC_TR_WEIGHTING, {"A-weighting", "C-weighting", "Z (Lin)-weighting"});
    AddSetupRow(right, this, "Freq. weighting", weighting_);
    // TimeRecStep tests these row numbers: 0 is Slow and 3 is the user-defined time.
    timeWeighting_ = NewChoice(this, IDC_TR_TIME_WEIGHTING, {"Slow", "Fast", "Impulse", "User def"});
    AddSetupRow(right, this, "Time weighting", timeWeighting_);
    rate_ = NewChoice(this, IDC_TR_RATE, {"44100", "48000"});
    AddSetupRow(right, this, "Sampling rate (Hz)", rate_);
    userTime_ = new wxTextCtrl(this, IDC_TR_USER_TIME, "", wxDefaultPosition, wxSize(70, -1));
    AddSetupRow(right, this, "User defined integr. time (s)", userTime_);
    // Row 0 lets TimeRecStep choose from the time weighting; row k gives k tenths of a second.
    step_ = NewChoice(this, IDC_TR_STEP, {"auto", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7"});
    AddSetupRow(right, this, "Time step (s)", step_);
    // The order has to match TimeRecStepsIndexOfKeep, which maps a ring length back to a row.
    steps_ = NewChoice(this, IDC_TR_STEPS, {"25", "50", "75", "100"});
    AddSetupRow(right, this, "Number of steps", steps_);
    diffuse_ = new wxCheckBox(this, IDC_TR_DIFFUSE, "Diffuse field");
    right->Add(diffuse_, 0, wxBOTTOM, 4);
    showLoudness_ = new wxCheckBox(this, IDC_TR_SHOW_LOUDNESS, "Show Loudness Curves");
    right->Add(showLoudness_, 0, wxBOTTOM, 6);
    levelText_ = BigText(this, IDC_TR_LEVEL_TEXT, "SPL");
    right->Add(levelText_, 0, wxEXPAND | wxBOTTOM, 4);
    loudnessText_ = BigText(this, IDC_TR_LOUDNESS_TEXT, "Sone");
    right->Add(loudnessText_, 0, wxEXPAND | wxBOTTOM, 4);
    right->Add(NewPeakRow(IDC_TR_PEAK), 0, wxEXPAND | wxBOTTOM, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_TR_RECORD, "Record/Reset"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_TR_STOP, "Stop"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Close"));
    right->Add(buttons, 0, wxTOP, 4);
    main->Add(right, 0, wxALL, 6);
    top->Add(main, 1, wxEXPAND);
    SetSizerAndFit(top);

    // These choices belong to a run as a whole. The number of steps is among them because changing
    // it empties the set, which would throw away the recording in progress.
    LockWhileRunning({IDC_TR_WEIGHTING, IDC_TR_RATE, IDC_TR_USER_TIME, IDC_TR_TIME_WEIGHTING, IDC_TR_DIFFUSE,
                      IDC_TR_STEP, IDC_TR_STEPS, ID_TR_CALIBRATE, ID_TR_AUDIO_DEVICES});
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RecordReset(); }, IDC_TR_RECORD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Stop(); }, IDC_TR_STOP);
    // Enter does nothing; Escape and Close store the choices and close, the close box also
    // the step and steps choices.
    Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseAndStore(false); }, wxID_CANCEL);
    // The event is not skipped, so the default dialog handling, which turns the close box into a
    // Cancel click, does not run on top of this.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseAndStore(true); });
    // Reads quietly: a half-typed user time should not raise a message when the user is only
    // picking a weighting.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ReadControls(false); }, IDC_TR_WEIGHTING);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        ReadControls(false);
        GetTrOct3SplSettings()->AveragingMode = recorder_.timeWeighting;  // taken at the next start
    }, IDC_TR_TIME_WEIGHTING);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetShowLoudness(showLoudness_->GetValue()); }, IDC_TR_SHOW_LOUDNESS);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetViewMode(viewMode_->GetSelection()); }, IDC_TR_VIEW);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetStepsIndex(steps_->GetSelection()); }, IDC_TR_STEPS);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_->Fit(); }, IDC_TR_FIT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenGraphParams(); }, IDC_TR_SET);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenGraphParams(); }, ID_TR_GRAPH_PARAMS);
    BindButtonAndMenu(IDC_TR_COPY, ID_TR_COPY, [this] {
        CopyGraphWithNote([this](const GraphCopyRequest& request) {
            view_->CopyToClipboard(request);
            view_->Redraw();
        });
    });
    BindButtonAndMenu(IDC_TR_BW, ID_TR_BW, [this] { view_->ToggleBw(); });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ToggleThickGrid(); }, ID_TR_THICK_GRID);
    // Keeps the check mark in step with the setting, which ToggleThickGrid changes without
    // touching the menu.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Check(GetTrOct3SplSettings()->ThickGrid != 0); }, ID_TR_THICK_GRID);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // An empty path means that the file dialog was cancelled.
        const std::string path = AskFile(false, "*.otr", kOtrFilter, "otr");
        if (!path.empty())
            OpenFile(path);
    }, ID_TR_OPEN);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string path = AskFile(true, PathFileName(recorder_.set.filePath), kOtrFilter, "otr");
        if (!path.empty())
            SaveFile(path);
    }, ID_TR_SAVE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // The check box decides here only the suggested name and filter; ExportText reads it again
        // to choose the data.
        const bool loudness = showLoudness_->GetValue();
        const std::string path = loudness
            ? AskFile(true, "loudness-time-rec.txt", "Loudness time record (*.txt)|*.txt", "txt")
            : AskFile(true, "third-oct-time-rec.txt", "Third octave SPL time record (*.txt)|*.txt", "txt");
        if (!path.empty())
            ExportText(path);
    }, ID_TR_EXPORT_TEXT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const bool loudness = showLoudness_->GetValue();
        const std::string path = loudness
            ? AskFile(true, "loudness-time-rec.csv", "Loudness time record (*.csv)|*.csv", "csv")
            : AskFile(true, "third-oct-time-rec.csv", "Third octave SPL time record (*.csv)|*.csv", "csv");
        if (!path.empty())
            ExportCsv(path);
    }, ID_TR_EXPORT_CSV);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // Edits go into the text of the set in memory and reach a file only with the next save.
        CThirdOctTimeRecInfo info(this, &recorder_.set);
        info.ShowModal();
    }, ID_TR_FILE_INFO);
    BindDeviceCommands(ID_TR_AUDIO_DEVICES, ID_TR_CALIBRATE);
    BindWindowImageKeys(this, ID_TR_COPY_WINDOW, ID_TR_SAVE_WINDOW);
    wxAcceleratorEntry keys[4];
    keys[0].Set(wxACCEL_CTRL, 'P', ID_TR_COPY_WINDOW);
    keys[1].Set(wxACCEL_CTRL | wxACCEL_ALT, 'P', ID_TR_SAVE_WINDOW);
    keys[2].Set(wxACCEL_CTRL, 'C', ID_TR_COPY);
    keys[3].Set(wxACCEL_CTRL, 'B', ID_TR_BW);
    // The count must equal the size of the keys array.
    SetAcceleratorTable(wxAcceleratorTable(4, keys));

    // Has to come before FillControls, which derives the selected number of steps from the set's
    // ring length.
    recorder_.set.SetRecordsToKeep(TimeRecKeepOfStepsIndex(std::clamp(settings.NumStepsIdx, 0, 3)));
    view_->ApplyPens(settings.ThickGrid != 0);
    view_->Attach(&recorder_.current, &recorder_.set);
    UpdateTitle();
    FillControls();
}

CThirdOctTimeRecDlg::~CThirdOctTimeRecDlg() = default;

wxMenu* CThirdOctTimeRecDlg::CreateFileMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_TR_OPEN, "&Open");
    menu->Append(ID_TR_SAVE, "&Save");
    menu->AppendSeparator();
    auto* exports = new wxMenu;
    exports->Append(ID_TR_EXPORT_TEXT, "Export &ASCII");
    exports->Append(ID_TR_EXPORT_CSV, "Export &CSV");
    // The parent menu takes ownership of the submenu, so only the outer menu is left to the
    // caller.
    menu->AppendSubMenu(exports, "&Export...");
    menu->AppendSeparator();
    menu->Append(ID_TR_FILE_INFO, "&File and user info");
    return menu;
}

wxMenu* CThirdOctTimeRecDlg::CreateEditMenu() {
    wxMenu* menu = NewEditMenu(ID_TR_COPY, ID_TR_BW, {});
    menu->AppendSeparator();
    menu->Append(ID_TR_GRAPH_PARAMS, "&Graph margins and colors");
    menu->AppendCheckItem(ID_TR_THICK_GRID, "Thick &Grid");
    menu->Check(ID_TR_THICK_GRID, GetTrOct3SplSettings()->ThickGrid != 0);
    return menu;
}

wxMenu* CThirdOctTimeRecDlg::CreateSetupMenu() { return NewDeviceMenu(ID_TR_AUDIO_DEVICES, ID_TR_CALIBRATE); }

// Most values come from the recorder, not the settings, so the controls show them after the
// constructor's clamping. Only the view mode and the loudness check box are read from the
// settings.
void CThirdOctTimeRecDlg::FillControls() {
    const TrOct3SplSettings& s = *GetTrOct3SplSettings();
    weighting_->SetSelection(ThirdOctMeter::IndexOfWeightingLetter(recorder_.weighting));
    timeWeighting_->SetSelection(recorder_.timeWeighting);
    rate_->SetSelection(recorder_.rate == 44100 ? 0 : 1);
    // ChangeValue, unlike SetValue, sends no text event.
    userTime_->ChangeValue(wxString::Format("%g", recorder_.userTime));
    diffuse_->SetValue(recorder_.diffuseField);
    showLoudness_->SetValue(s.ShowSpecLoudness != 0);
    viewMode_->SetSelection(std::clamp(s.ViewMode, 0, 2));
    step_->SetSelection(recorder_.stepIndex);
    steps_->SetSelection(TimeRecStepsIndexOfKeep(recorder_.set.RecordsToKeep()));
}

// The choices are taken over before the user time is checked, so a refusal still leaves them in
// the recorder; only userTime keeps its earlier value. A list without a selection reports -1,
// which std::max turns into row 0.
bool CThirdOctTimeRecDlg::ReadControls(bool reportRefusal) {
    recorder_.weighting = ThirdOctMeter::WeightingLetterOfIndex(std::max(weighting_->GetSelection(), 0));
    recorder_.timeWeighting = std::max(timeWeighting_->GetSelection(), 0);
    recorder_.rate = ThirdOctMeter::RateOfIndex(rate_->GetSelection());
    recorder_.diffuseField = diffuse_->GetValue();
    recorder_.stepIndex = std::max(step_->GetSelection(), 0);
    double seconds = 0;
    std::string message;
    // Accepts 1 to 10000 seconds.
    if (!ReadNumberEdit(userTime_->GetValue().utf8_string(), 1, 10000, &seconds, &message)) {
        if (reportRefusal) {
            ShowMessage(message, MessageKind::Warning);
            userTime_->SetFocus();
        }
        return false;
    }
    recorder_.userTime = seconds;
    return true;
}

// The order matters: the controls are read first because EngineConfig is built from the recorder's
// fields, and the recorder is started before the meter so that it is ready for the first block. A
// refused user time returns before the settings or the graph are touched. If the meter does not
// start, the settings and the recorder have already been changed.
bool CThirdOctTimeRecDlg::RecordReset() {
    if (!ReadControls(true))
        return false;
    TrOct3SplSettings* s = GetTrOct3SplSettings();
    s->AveragingMode = recorder_.timeWeighting;
    s->UserIntegrationTime = recorder_.userTime;
    recorder_.Start();
    view_->Redraw();
    if (!StartMeter(recorder_.EngineConfig()))
        return false;
    // The peak meter can be null, hence the test.
    if (PeakMeter())
        PeakMeter()->ResetPeakHold();
    return true;
}

void CThirdOctTimeRecDlg::OnMeterBlock(bool shortRead) {
    if (shortRead)
        ShowMessage("Bad samples have beed readed!");
    // Any channel setting other than 0 is taken as channel 1, so the calibration lookup sees only
    // these two.
    const int channel = Device().MicChannel == 0 ? 0 : 1;
    // A block with a short read is still processed. The result only says whether the graph is due;
    // the texts are refreshed for every block.
    const bool repaint = recorder_.OnBlock(MeterCalibrationOffset(Device(), channel, MeterLevelUnit::Spl));
    ShowTexts();
    if (repaint)
        view_->Redraw();  // five times a second
}

std::string CThirdOctTimeRecDlg::OverrunMessage() const { return kThirdOctMeterOverrunMessage; }

void CThirdOctTimeRecDlg::OnIdle() { view_->Redraw(); }

void CThirdOctTimeRecDlg::Stop() { StopMeter(); }

void CThirdOctTimeRecDlg::ShowTexts() {
    // The label takes its weighting and time letter from the set, not from the controls, so an
    // opened file is shown under its own settings.
    levelText_->SetText(wxString::FromUTF8(TimeRecLevelText(recorder_.set, recorder_.current)));
    loudnessText_->SetText(wxString::FromUTF8(TimeRecLoudnessText(recorder_.current)));
}

void CThirdOctTimeRecDlg::UpdateTitle() {
    // The added parenthesis closes the one in kTitlePrefix, giving "... Time Record
    // (Untitled.otr)" for a set not yet saved.
    SetTitle(wxString::FromUTF8(kTitlePrefix + PathFileName(recorder_.set.filePath) + ")"));
}

void CThirdOctTimeRecDlg::CloseAndStore(bool all) {
    // Stopped first, so that the values are stored with no run in progress.
    StopMeter();
    ReadControls(false);  // a refused user time keeps the last one taken
    TrOct3SplSettings* s = GetTrOct3SplSettings();
    s->Weighting = recorder_.weighting;
    s->SampleRate = recorder_.rate;
    s->AveragingMode = recorder_.timeWeighting;
    s->UserIntegrationTime = recorder_.userTime;
    s->DiffuseField = recorder_.diffuseField ? 1 : 0;
    s->ShowSpecLoudness = showLoudness_->GetValue() ? 1 : 0;
    s->ViewMode = std::max(viewMode_->GetSelection(), 0);
    // Without `all`, a changed time step is not stored. The number of steps is less affected,
    // since SetStepsIndex has already stored each change the user made.
    if (all) {
        s->StepTimeIdx = recorder_.stepIndex;
        s->NumStepsIdx = std::max(steps_->GetSelection(), 0);
    }
    // EndModal is valid only for a dialog shown with ShowModal. A modeless one is hidden, so the
    // object and its records live on and it can be shown again.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

bool CThirdOctTimeRecDlg::OpenFile(const std::string& path) {
    // Records of a running measurement would flow into the set just read.
    StopMeter();
    // A refused file leaves the records, title and graph as they were, but the running measurement
    // has already been stopped.
    if (!recorder_.set.Load(path))
        return false;
    // Must come before ShowTexts, which reads the recorder's current record.
    recorder_.ShowNewestRecord();
    UpdateTitle();
    view_->SetFileName(PathFileName(path));
    // The list shows the nearest row that is large enough: a file keeping 60 records selects "75",
    // while the set itself goes on keeping 60.
    steps_->SetSelection(TimeRecStepsIndexOfKeep(recorder_.set.RecordsToKeep()));
    ShowTexts();
    view_->Redraw();
    return true;
}

bool CThirdOctTimeRecDlg::SaveFile(const std::string& path) {
    if (!recorder_.set.Save(path))
        return false;
    // A successful Save has put the new path into the set, and the title is built from it.
    UpdateTitle();
    view_->SetFileName(PathFileName(path));
    return true;
}

bool CThirdOctTimeRecDlg::ExportText(const std::string& path) {
    // The check box selects the data: specific loudness when ticked, band levels otherwise.
    return recorder_.set.ExportText(path, showLoudness_->GetValue());
}

bool CThirdOctTimeRecDlg::ExportCsv(const std::string& path) {
    return recorder_.set.ExportCsv(path, showLoudness_->GetValue());
}

// Serves both the list's event and direct calls. Setting the selection from code sends no choice
// event, so this does not call itself again, and the clamp turns "no selection" (-1) into row 0.
void CThirdOctTimeRecDlg::SetViewMode(int mode) {
    const int m = std::clamp(mode, 0, 2);
    viewMode_->SetSelection(m);
    GetTrOct3SplSettings()->ViewMode = m;
    view_->SetViewMode(m);
}

void CThirdOctTimeRecDlg::SetStepsIndex(int index) {
    const int i = std::clamp(index, 0, 3);
    steps_->SetSelection(i);
    GetTrOct3SplSettings()->NumStepsIdx = i;
    // Empties the set even when the same row is picked again, so the records on show are gone
    // after this call.
    recorder_.set.SetRecordsToKeep(TimeRecKeepOfStepsIndex(i));
    view_->Redraw();
}

void CThirdOctTimeRecDlg::SetShowLoudness(bool on) {
    showLoudness_->SetValue(on);
    // Stored before ReloadSettings, because the view takes the flag from the settings.
    GetTrOct3SplSettings()->ShowSpecLoudness = on ? 1 : 0;
    view_->ReloadSettings();
}

void CThirdOctTimeRecDlg::ToggleThickGrid() {
    TrOct3SplSettings* s = GetTrOct3SplSettings();
    s->ThickGrid = s->ThickGrid ? 0 : 1;
    // The pens have to be replaced before the redraw, or the old grid width would be drawn once
    // more.
    view_->ApplyPens(s->ThickGrid != 0);
    view_->Redraw();
}

void CThirdOctTimeRecDlg::OpenGraphParams() {
    CThirdOctTimeRecViewParams params(this, view_);
    params.ShowModal();
    // The parameters may have switched the loudness curves.
    showLoudness_->SetValue(GetTrOct3SplSettings()->ShowSpecLoudness != 0);
    view_->Redraw();
}
