// spl/DlgChLevels.cpp — the input channels level meter.
#include "spl/DlgChLevels.h"

#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "core/MeterSettingsRecords.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "dsp/GeneratorSettings.h"
#include "dsp/SignalGenerator.h"
#include "platform/UserMessages.h"
#include "room/StiWindowHelpers.h"
#include "spl/ChannelLevels.h"
#include "spl/ThirdOct2ChView.h"
#include "ui/DialogHelpers.h"
#include "ui/EditChecks.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

constexpr int kMenuButtons = 30341;  // ids of the menu buttons, which no command names
constexpr int kPinkNoise = 2;        // generator type
const char* const kFileFilter = "Third octave voltage levels(*.VL3)|*.VL3";

CStaticFontColor* LevelText(wxWindow* parent, wxWindowID id, const char* text) {
    auto* level = new CStaticFontColor(parent, id, text, wxDefaultPosition, wxSize(190, 30));
    level->SetFont(wxFont(wxFontInfo(16).Bold().FaceName("Arial")), CStaticFontColor::kCentre | CStaticFontColor::kVCentre);
    return level;
}

std::string FileNamePart(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CThirdOct2ChInfo::CThirdOct2ChInfo(wxWindow* parent, CThirdOct2ChData* record)
    : CMeterInfoDlg(parent, "File and User Info", ThirdOct2ChInfoText(*record), &record->userInfo) {}

CDlgChLevels::CDlgChLevels(wxWindow* parent)
    : CMeterDlgBase(parent, IDD_CH_LEVELS, "Level Meter and Third Octave Analyser (Untitled.VL3)", &engine_) {
    const TwoCh3OctSettings& settings = *Get2Ch3OctSettings();
    timeWeighting_ = std::clamp(settings.AveragingMode, 0, 3);
    userIntgTime_ = settings.UserIntegrationTime;
    weightIndex_ = WeightIndexOfLetter(settings.Weighting);
    rate_ = settings.SampleRate == 44100 ? 44100 : 48000;

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(CreateMenuButtonRow(this, kMenuButtons,
                                 {{"&File", [this] { return CreateFileMenu(); }},
                                  {"&Export...", [this] { return CreateExportMenu(); }},
                                  {"&Overlay", [this] { return CreateOverlayMenu(); }},
                                  {"&Edit", [this] { return CreateEditMenu(); }},
                                  {"&Setup", [this] { return CreateSetupMenu(); }}}),
             0, wxALL, 4);
    auto* main = new wxBoxSizer(wxHORIZONTAL);

    auto* left = new wxBoxSizer(wxVERTICAL);
    view_ = new CThirdOct2ChView(this, IDC_CHL_GRAPH);
    view_->SetMinSize(wxSize(560, 360));
    left->Add(view_, 1, wxEXPAND);
    wxBoxSizer* graphRow = NewGraphControlRow(
        IDC_CHL_TOP_SPIN, IDC_CHL_RANGE_SPIN, [this](int step) { view_->StepTop(step); },
        [this](int step) { view_->StepRange(step); },
        {{IDC_CHL_FIT, "Fit"}, {IDC_CHL_SET, "Set"}, {IDC_CHL_BW, "B/W"}, {IDC_CHL_COPY, "Copy"}});
    display_ = new wxChoice(this, IDC_CHL_DISPLAY);
    for (const char* name : kChDisplayModeNames) display_->Append(name);
    graphRow->Add(new wxStaticText(this, wxID_ANY, "1/3 octave display"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    graphRow->Add(display_);
    left->Add(graphRow, 0, wxTOP, 4);
    main->Add(left, 1, wxEXPAND | wxALL, 4);

    auto* right = new wxBoxSizer(wxVERTICAL);
    weighting_ = new wxChoice(this, IDC_CHL_WEIGHTING);
    for (const char* name : {"A", "C", "Z (Lin)"}) weighting_->Append(name);
    AddSetupRow(right, this, "Freq. weighting", weighting_);
    timeWeightingChoice_ = new wxChoice(this, IDC_CHL_TIME_WEIGHTING);
    for (const char* name : {"Slow", "Fast", "Impulse", "User def"}) timeWeightingChoice_->Append(name);
    AddSetupRow(right, this, "Time weighting", timeWeightingChoice_);
    userTime_ = new wxTextCtrl(this, IDC_CHL_USER_TIME, "", wxDefaultPosition, wxSize(70, -1));
    AddSetupRow(right, this, "User defined integr. time (s)", userTime_);
    rateChoice_ = new wxChoice(this, IDC_CHL_RATE);
    rateChoice_->Append("44100");
    rateChoice_->Append("48000");
    AddSetupRow(right, this, "Sampling rate (Hz)", rateChoice_);
    auto* levelBox = new wxStaticBoxSizer(wxVERTICAL, this, "Input RMS Level ");
    leftText_ = LevelText(levelBox->GetStaticBox(), IDC_CHL_LEFT_LEVEL, "Left Level");
    rightText_ = LevelText(levelBox->GetStaticBox(), IDC_CHL_RIGHT_LEVEL, "Right Level");
    levelBox->Add(leftText_, 0, wxEXPAND | wxALL, 2);
    levelBox->Add(rightText_, 0, wxEXPAND | wxALL, 2);
    right->Add(levelBox, 0, wxEXPAND | wxBOTTOM, 4);
    right->Add(NewPeakRow(IDC_CHL_PEAK), 0, wxEXPAND | wxBOTTOM, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_CHL_RECORD, "Record/Reset"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_CHL_STOP, "Stop"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_CHL_PINK, "Pink Noise"));
    right->Add(buttons, 0, wxTOP, 4);
    main->Add(right, 0, wxALL, 6);
    top->Add(main, 1, wxEXPAND);
    SetSizerAndFit(top);

    LockWhileRunning({IDC_CHL_WEIGHTING, IDC_CHL_RATE, IDC_CHL_USER_TIME, IDC_CHL_TIME_WEIGHTING, ID_CHL_CALIBRATE,
                      ID_CHL_AUDIO_DEVICES});
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RecordReset(); }, IDC_CHL_RECORD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Stop(); }, IDC_CHL_STOP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PinkNoise(); }, IDC_CHL_PINK);
    // The Enter key does nothing; Escape and the close box end the dialog.
    Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Cancel(); });
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        timeWeighting_ = std::max(timeWeightingChoice_->GetSelection(), 0);
        Get2Ch3OctSettings()->AveragingMode = timeWeighting_;
    }, IDC_CHL_TIME_WEIGHTING);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetDisplayMode(display_->GetSelection()); }, IDC_CHL_DISPLAY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ToggleThickGrid(); }, ID_CHL_THICK_GRID);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Check(Get2Ch3OctSettings()->ThickGrid != 0); }, ID_CHL_THICK_GRID);
    BindButtonAndMenu(IDC_CHL_BW, ID_CHL_BW, [this] { view_->ToggleBw(); });
    BindButtonAndMenu(IDC_CHL_COPY, ID_CHL_COPY, [this] { CopyGraph(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_->Fit(); }, IDC_CHL_FIT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CDlgChLevelsPar params(this, view_);
        params.ShowModal();
        display_->SetSelection(view_->Levels().DisplayMode());
        view_->RefreshCurves();
    }, IDC_CHL_SET);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string path = AskFile(false, "*.VL3", kFileFilter, "VL3");
        if (!path.empty()) OpenFile(path);
    }, ID_CHL_OPEN);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string path = AskFile(true, FileNamePart(record_.fileName), kFileFilter, "VL3");
        if (!path.empty()) SaveFile(path);
    }, ID_CHL_SAVE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string path = AskFile(true, "volt-level.txt", "Third octave voltage levels  (*.txt)|*.txt", "txt");
        if (!path.empty()) view_->ExportText(path);
    }, ID_CHL_EXPORT_TEXT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string path = AskFile(true, "volt-level.csv", "Third octave voltage levels (*.csv)|*.csv", "csv");
        if (!path.empty()) view_->ExportCsv(path);
    }, ID_CHL_EXPORT_CSV);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowInfo(); }, ID_CHL_INFO);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->AddOverlayFromCurrent(); }, ID_CHL_SET_OVERLAY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->DeleteAllOverlays(); }, ID_CHL_DELETE_ALL_OVERLAYS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->DeleteLastOverlay(); }, ID_CHL_DELETE_LAST_OVERLAY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string path = AskFile(false, "*.VL3", kFileFilter, "VL3");
        if (!path.empty()) LoadOverlay(path);
    }, ID_CHL_LOAD_OVERLAY);
    BindDeviceCommands(ID_CHL_AUDIO_DEVICES, ID_CHL_CALIBRATE);
    BindWindowImageKeys(this, ID_CHL_COPY_WINDOW, ID_CHL_SAVE_WINDOW);
    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'A', ID_CHL_SET_OVERLAY}, {wxACCEL_CTRL, 'C', ID_CHL_COPY},
                                 {wxACCEL_CTRL, 'B', ID_CHL_BW}};
    SetAcceleratorTable(wxAcceleratorTable(3, keys));

    // Initialisation.
    weighting_->SetSelection(weightIndex_);
    timeWeightingChoice_->SetSelection(timeWeighting_);
    userTime_->ChangeValue(wxString::Format("%g", userIntgTime_));
    rateChoice_->SetSelection(rate_ == 44100 ? 0 : 1);
    display_->SetSelection(std::clamp(settings.DisplayMode, 0, 4));
    view_->ApplyColors();
    view_->SetFileName(record_.fileName);
    view_->Attach(&record_);
}

CDlgChLevels::~CDlgChLevels() {
    if (Running()) SoundCloseOutputIfOpen();
}

wxMenu* CDlgChLevels::CreateFileMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_CHL_OPEN, "&Open");
    menu->Append(ID_CHL_SAVE, "&Save");
    menu->Append(ID_CHL_INFO, "&File and user info");
    return menu;
}

wxMenu* CDlgChLevels::CreateExportMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_CHL_EXPORT_TEXT, "Export &ASCII");
    menu->Append(ID_CHL_EXPORT_CSV, "Export &CSV");
    return menu;
}

wxMenu* CDlgChLevels::CreateOverlayMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_CHL_SET_OVERLAY, "&Set as overlay\tCtrl+A");
    menu->Append(ID_CHL_DELETE_ALL_OVERLAYS, "Delete &all overlays");
    menu->Append(ID_CHL_DELETE_LAST_OVERLAY, "Delete last &overlay");
    menu->Append(ID_CHL_LOAD_OVERLAY, "&Load as overlay");
    return menu;
}

wxMenu* CDlgChLevels::CreateEditMenu() { return NewEditMenu(ID_CHL_COPY, ID_CHL_BW, {{ID_CHL_THICK_GRID, "Thick &Grid"}}); }

wxMenu* CDlgChLevels::CreateSetupMenu() { return NewDeviceMenu(ID_CHL_AUDIO_DEVICES, ID_CHL_CALIBRATE); }

bool CDlgChLevels::ReadControls() {
    weightIndex_ = std::max(weighting_->GetSelection(), 0);
    timeWeighting_ = std::max(timeWeightingChoice_->GetSelection(), 0);
    rate_ = rateChoice_->GetSelection() == 0 ? 44100 : 48000;
    double seconds = 0;
    std::string message;
    if (!ReadNumberEdit(userTime_->GetValue().utf8_string(), 1, 10000, &seconds, &message)) {
        ShowMessage(message, MessageKind::Warning);
        userTime_->SetFocus();
        return false;
    }
    userIntgTime_ = seconds;
    return true;
}

void CDlgChLevels::StoreSettings(bool withDisplay) {
    TwoCh3OctSettings* s = Get2Ch3OctSettings();
    s->Weighting = WeightLetterOfIndex(weightIndex_);
    s->SampleRate = rate_;
    s->AveragingMode = timeWeighting_;
    s->UserIntegrationTime = userIntgTime_;
    if (withDisplay) s->DisplayMode = std::max(display_->GetSelection(), 0);
}

bool CDlgChLevels::RecordReset() {
    if (!ReadControls()) return false;
    if (SoundIsInputOpen()) {
        SoundCloseInput();
        wxMilliSleep(50);
    }
    Get2Ch3OctSettings()->AveragingMode = timeWeighting_;
    Get2Ch3OctSettings()->UserIntegrationTime = userIntgTime_;
    if (!StartMeter(ChannelLevelsConfig(rate_, WeightLetterOfIndex(weightIndex_), timeWeighting_, userIntgTime_)))
        return false;
    blockCount_ = 0;
    record_.intgTime = ChannelLevelsIntegrationTime(timeWeighting_, userIntgTime_);
    return true;
}

void CDlgChLevels::OnMeterBlock(bool shortRead) {
    if (shortRead) ShowMessage("Bad samples have beed readed!");
    TakeChannelLevels(Engine(), timeWeighting_, MeterCalibrationOffset(Device(), 0, MeterLevelUnit::Volts),
                      MeterCalibrationOffset(Device(), 1, MeterLevelUnit::Volts), &record_);
    ShowLevels();
    ++blockCount_;
    if (blockCount_ % 2 == 1) view_->RefreshCurves();  // five times a second
}

void CDlgChLevels::ShowLevels() {
    leftText_->SetText(wxString::FromUTF8(ChannelLevelText(record_, 0)));
    rightText_->SetText(wxString::FromUTF8(ChannelLevelText(record_, 1)));
}

void CDlgChLevels::OnIdle() {
    FindWindow(IDC_CHL_PINK)->Enable();
    view_->RefreshCurves();
}

void CDlgChLevels::BeforeDeviceDialog() { StopMeter(); }

void CDlgChLevels::Stop() { StopMeter(); }

void CDlgChLevels::Cancel() {
    StopMeter();
    ReadControls();
    StoreSettings(true);
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void CDlgChLevels::PinkNoise() {
    rate_ = rateChoice_->GetSelection() == 0 ? 44100 : 48000;
    GeneratorSettings* g = GetGeneratorSettings();
    g->NumChannels = 2;
    g->SampleRate = rate_;
    g->BytesPerSample = Device().PcmFormat;
    if (GenerateSignal(g, GetGeneratorWorkBuffer(), kPinkNoise, 0)) FindWindow(IDC_CHL_PINK)->Disable();
}

bool CDlgChLevels::OpenFile(const std::string& path) {
    if (!record_.Load(path)) return false;  // the title and graph keep the file they had
    UpdateTitle();
    ShowLevels();
    view_->SetFileName(FileNamePart(record_.fileName));
    view_->RefreshCurves();
    return true;
}

bool CDlgChLevels::SaveFile(const std::string& path) {
    if (!record_.Save(path)) return false;
    UpdateTitle();
    view_->SetFileName(FileNamePart(record_.fileName));
    return true;
}

bool CDlgChLevels::LoadOverlay(const std::string& path) { return view_->LoadOverlay(path); }

void CDlgChLevels::SetDisplayMode(int mode) {
    mode = std::clamp(mode, 0, 4);
    display_->SetSelection(mode);
    Get2Ch3OctSettings()->DisplayMode = mode;
    view_->ApplyGraphSettings();
}

void CDlgChLevels::ToggleThickGrid() {
    TwoCh3OctSettings* s = Get2Ch3OctSettings();
    s->ThickGrid = s->ThickGrid ? 0 : 1;
    view_->ApplyColors();
    view_->Redraw();
}

void CDlgChLevels::ShowInfo() {
    CThirdOct2ChInfo info(this, &record_);
    info.ShowModal();
}

void CDlgChLevels::UpdateTitle() {
    SetTitle(wxString::FromUTF8("Third octave voltage levels (" + FileNamePart(record_.fileName) + ")"));
}

void CDlgChLevels::CopyGraph() {
    CopyGraphWithNote([this](const GraphCopyRequest& request) {
        view_->CopyToClipboard(request);
        view_->Redraw();
    });
}
