// spl/DlgChLevels.cpp — the input channels level meter.
#include "spl/DlgChLevels.h"

#include "audio/SoundEngine.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "room/StiWindowHelpers.h"
#include "spl/ChannelLevels.h"
#include "spl/ThirdOct2ChView.h"
#include "ui/GraphImage.h"
#include "ui/DialogHelpers.h"

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

// Builds the two-channel level meter dialog and ties its controls to the graph view, the settings
// and the measuring engine. A run begins in StartRun, which configures the engine from the four
// choice fields; TakeBlock then puts the engine's levels into record_, and ShowTexts and
// RedrawGraph present that record. Stored choices are read in the constructor before the controls
// exist and go back through StoreSettings, while the display mode and the grid flag are also
// written as soon as they change.
constexpr int kMenuButtons = 30341;  // ids of the menu buttons, which no command names
constexpr BandMeterFile kVl3File{"Third octave voltage levels(*.VL3)|*.VL3", "VL3", "Third octave voltage levels"};
// Entries are matched to BandMeterIds by position, so their order has to follow that struct.
constexpr BandMeterIds kIds{IDC_CHL_WEIGHTING, IDC_CHL_TIME_WEIGHTING, IDC_CHL_RATE, IDC_CHL_USER_TIME,
                            IDC_CHL_RECORD, IDC_CHL_STOP, IDC_CHL_PINK,
                            ID_CHL_OPEN, ID_CHL_SAVE, ID_CHL_LOAD_OVERLAY,
                            ID_CHL_AUDIO_DEVICES, ID_CHL_CALIBRATE};

// Both callers pass the static box as parent rather than the dialog, so that each text belongs to
// the frame drawn around it.
CStaticFontColor* LevelText(wxWindow* parent, wxWindowID id, const char* text) {
    auto* level = new CStaticFontColor(parent, id, text, wxDefaultPosition, wxSize(190, 30));
    level->SetFont(wxFont(wxFontInfo(16).Bold().FaceName("Arial")), CStaticFontColor::kCentre | CStaticFontColor::kVCentre);
    return level;
}

}  // namespace

// The summary text is built once, here, while the note goes in by address. The record therefore
// has to outlive the dialog.
CThirdOct2ChInfo::CThirdOct2ChInfo(wxWindow* parent, CThirdOct2ChData* record)
    : CMeterInfoDlg(parent, "File and User Info", ThirdOct2ChInfoText(*record), &record->userInfo) {}

// engine_ and the four choice fields are members of this class and not yet constructed when their
// addresses go to the base class. The base constructor may keep these pointers but must not read
// through them.
CDlgChLevels::CDlgChLevels(wxWindow* parent)
    : CBandMeterDlg(parent, IDD_CH_LEVELS, "Level Meter and Third Octave Analyser (Untitled.VL3)", &engine_,
                    {&weighting_, &timeWeighting_, &userIntgTime_, &rate_}, kIds, kVl3File, true) {
    const TwoCh3OctSettings& settings = *Get2Ch3OctSettings();
    // By now the member initialisers have set 'A', 0, 10 and 48000, so it is only from here on
    // that stored choices can replace them. ShowChoices waits until the choice rows have been
    // added.
    ReadChoices(settings);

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
    // The names must stay in mode order, because the index of the selected entry is used directly
    // as the display mode.
    for (const char* name : kChDisplayModeNames) display_->Append(name);
    graphRow->Add(new wxStaticText(this, wxID_ANY, "1/3 octave display"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    graphRow->Add(display_);
    left->Add(graphRow, 0, wxTOP, 4);
    main->Add(left, 1, wxEXPAND | wxALL, 4);

    auto* right = new wxBoxSizer(wxVERTICAL);
    AddChoiceRows(right, true);
    auto* levelBox = new wxStaticBoxSizer(wxVERTICAL, this, "Input RMS Level ");
    leftText_ = LevelText(levelBox->GetStaticBox(), IDC_CHL_LEFT_LEVEL, "Left Level");
    rightText_ = LevelText(levelBox->GetStaticBox(), IDC_CHL_RIGHT_LEVEL, "Right Level");
    levelBox->Add(leftText_, 0, wxEXPAND | wxALL, 2);
    levelBox->Add(rightText_, 0, wxEXPAND | wxALL, 2);
    right->Add(levelBox, 0, wxEXPAND | wxBOTTOM, 4);
    right->Add(NewPeakRow(IDC_CHL_PEAK), 0, wxEXPAND | wxBOTTOM, 6);
    right->Add(NewRunButtonRow("Pink Noise", false), 0, wxTOP, 4);
    main->Add(right, 0, wxALL, 6);
    top->Add(main, 1, wxEXPAND);
    SetSizerAndFit(top);

    BindBandMeterCommands();
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetDisplayMode(display_->GetSelection()); }, IDC_CHL_DISPLAY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ToggleThickGrid(); }, ID_CHL_THICK_GRID);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Check(Get2Ch3OctSettings()->ThickGrid != 0); }, ID_CHL_THICK_GRID);
    BindButtonAndMenu(IDC_CHL_BW, ID_CHL_BW, [this] { view_->ToggleBw(); });
    BindButtonAndMenu(IDC_CHL_COPY, ID_CHL_COPY, [this] { CopyGraph(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_->Fit(); }, IDC_CHL_FIT);
    // The choice is set again from the view whatever button ended the dialog, so it agrees with
    // the mode the view is using.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CDlgChLevelsPar params(this, view_);
        params.ShowModal();
        display_->SetSelection(view_->Levels().DisplayMode());
        view_->RefreshCurves();
    }, IDC_CHL_SET);
    BindExport(ID_CHL_EXPORT_TEXT, "volt-level.txt", "Third octave voltage levels  (*.txt)|*.txt", "txt",
               [this](const std::string& path) { view_->ExportText(path); });
    BindExport(ID_CHL_EXPORT_CSV, "volt-level.csv", "Third octave voltage levels (*.csv)|*.csv", "csv",
               [this](const std::string& path) { view_->ExportCsv(path); });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowInfo(); }, ID_CHL_INFO);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->AddOverlayFromCurrent(); }, ID_CHL_SET_OVERLAY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->DeleteAllOverlays(); }, ID_CHL_DELETE_ALL_OVERLAYS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->DeleteLastOverlay(); }, ID_CHL_DELETE_LAST_OVERLAY);
    BindWindowImageKeys(this, ID_CHL_COPY_WINDOW, ID_CHL_SAVE_WINDOW);
    // The count given to wxAcceleratorTable below has to follow the length of this array.
    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'A', ID_CHL_SET_OVERLAY}, {wxACCEL_CTRL, 'C', ID_CHL_COPY},
                                 {wxACCEL_CTRL, 'B', ID_CHL_BW}};
    SetAcceleratorTable(wxAcceleratorTable(3, keys));

    ShowChoices();
    // A stored mode outside the list still selects an entry: 7 gives 4 and -1 gives 0.
    display_->SetSelection(std::clamp(settings.DisplayMode, 0, 4));
    view_->ApplyColors();
    view_->SetFileName(record_.fileName);
    // From here the view works on the live record. TakeBlock writes into record_ and RedrawGraph
    // only asks for a refresh, with no data passed along.
    view_->Attach(&record_);
}

// This body runs before the members and the base class are destroyed, so Running() can still be
// asked. Output that a run may have left open is closed; without a run it is not touched.
CDlgChLevels::~CDlgChLevels() {
    if (Running()) SoundCloseOutputIfOpen();
}

// Makes a new menu at each call and hands it to the caller. The commands are bound on the dialog,
// so the menu itself holds no handlers.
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

// Ctrl+A is given twice, in this label and in the constructor's accelerator table; change both
// together.
wxMenu* CDlgChLevels::CreateOverlayMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_CHL_SET_OVERLAY, "&Set as overlay\tCtrl+A");
    menu->Append(ID_CHL_DELETE_ALL_OVERLAYS, "Delete &all overlays");
    menu->Append(ID_CHL_DELETE_LAST_OVERLAY, "Delete last &overlay");
    menu->Append(ID_CHL_LOAD_OVERLAY, "&Load as overlay");
    return menu;
}

// The tick on "Thick Grid" comes from the wxEVT_UPDATE_UI handler bound in the constructor, not
// from here.
wxMenu* CDlgChLevels::CreateEditMenu() { return NewEditMenu(ID_CHL_COPY, ID_CHL_BW, {{ID_CHL_THICK_GRID, "Thick &Grid"}}); }

wxMenu* CDlgChLevels::CreateSetupMenu() { return NewDeviceMenu(ID_CHL_AUDIO_DEVICES, ID_CHL_CALIBRATE); }

// The display mode is written only for Kept::All. With nothing selected GetSelection gives -1,
// which max turns into mode 0.
void CDlgChLevels::StoreSettings(Kept what) {
    TwoCh3OctSettings* s = Get2Ch3OctSettings();
    KeepChoices(*s, what);
    if (what == Kept::All) s->DisplayMode = std::max(display_->GetSelection(), 0);
}

// The record gets its integration time only after the meter has started, so a failed start leaves
// the record's old value in place. With kChFast it becomes 0.125; with kChUser and a user time of
// 10 it becomes 10.
bool CDlgChLevels::StartRun() {
    if (!StartMeter(ChannelLevelsConfig(rate_, weighting_, timeWeighting_, userIntgTime_))) return false;
    record_.intgTime = ChannelLevelsIntegrationTime(timeWeighting_, userIntgTime_);
    return true;
}

// Input 0 is left and input 1 is right, in the order TakeChannelLevels expects. The calibration
// offsets are looked up for each block rather than kept from the start of the run.
void CDlgChLevels::TakeBlock() {
    TakeChannelLevels(Engine(), timeWeighting_, MeterCalibrationOffset(Device(), 0, MeterLevelUnit::Volts),
                      MeterCalibrationOffset(Device(), 1, MeterLevelUnit::Volts), &record_);
}

// Both texts are made from the record and not from the engine, so a loaded record can be shown the
// same way as a measured one.
void CDlgChLevels::ShowTexts() {
    leftText_->SetText(wxString::FromUTF8(ChannelLevelText(record_, 0)));
    rightText_->SetText(wxString::FromUTF8(ChannelLevelText(record_, 1)));
}

void CDlgChLevels::RedrawGraph() { view_->RefreshCurves(); }

void CDlgChLevels::SetGraphFileName(const std::string& name) { view_->SetFileName(name); }

bool CDlgChLevels::LoadOverlay(const std::string& path) { return view_->LoadOverlay(path); }

// Out-of-range modes are pulled to the nearest end, so 6 becomes 4. SetSelection sends no choice
// event, so the handler that calls this is not entered again. The setting is written before
// ApplyGraphSettings, which gets no argument and so cannot be told the mode directly.
void CDlgChLevels::SetDisplayMode(int mode) {
    mode = std::clamp(mode, 0, 4);
    display_->SetSelection(mode);
    Get2Ch3OctSettings()->DisplayMode = mode;
    view_->ApplyGraphSettings();
}

// Any non-zero flag counts as on and becomes 0. The flag changes first, then the view renews its
// colours, and only then does it redraw.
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

// CopyGraphWithNote supplies the request. The callback renders the copy from it and then redraws
// the graph in the window.
void CDlgChLevels::CopyGraph() {
    CopyGraphWithNote([this](const GraphCopyRequest& request) {
        view_->CopyToClipboard(request);
        view_->Redraw();
    });
}
