// spl/ThirdOctSplDlg.cpp — the third-octave SPL and loudness meter.
#include "spl/ThirdOctSplDlg.h"

#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "room/StiWindowHelpers.h"
#include "spl/ThirdOctSplInfo.h"
#include "spl/ThirdOctSplOvrMngDlg.h"
#include "spl/ThirdOctSplView.h"
#include "ui/GraphImage.h"
#include "ui/DialogHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

// Builds the window of the third-octave SPL and loudness meter and wires its controls, menus and
// keys to the graph view, the meter and the settings. The base dialog gets its ids and file
// description from the constants here; methods such as StartRun, ShowTexts and RedrawGraph add
// what belongs to this meter. The meter's record is the shared state: the meter writes it, the
// view draws it in place and the text fields show its levels and loudness. Settings flow into the
// meter and the controls in the constructor and back through StoreSettings.
constexpr int kMenuButtons = 30351;  // ids of the menu buttons, which no command names
constexpr BandMeterFile kOc3File{"Third octave SPL files(*.oc3)|*.oc3", "oc3", "Third octave SPL and Loudness"};
// Filled by position: the ids have to follow the order of the struct's members.
constexpr BandMeterIds kIds{IDC_TOS_WEIGHTING, IDC_TOS_TIME_WEIGHTING, IDC_TOS_RATE, IDC_TOS_USER_TIME,
                            IDC_TOS_RECORD, IDC_TOS_STOP, IDC_TOS_PINK_NOISE,
                            ID_TOS_OPEN, ID_TOS_SAVE, ID_TOS_LOAD_OVERLAY,
                            ID_TOS_AUDIO_DEVICES, ID_TOS_CALIBRATE};

// The width is fixed and the caller picks the height: 32 for the one-line level, 60 for the
// loudness text with its two lines.
CStaticFontColor* BigText(wxWindow* parent, wxWindowID id, const char* text, int height) {
    auto* label = new CStaticFontColor(parent, id, text, wxDefaultPosition, wxSize(190, height));
    label->SetFont(wxFont(wxFontInfo(16).Bold().FaceName("Arial")), CStaticFontColor::kCentre | CStaticFontColor::kVCentre);
    label->SetTextColor(wxColour(128, 6, 0));
    return label;
}

}  // namespace

// Settings are read into the meter first, the controls are built next and get their values at the
// end, from the meter and the settings.
CThirdOctSplDlg::CThirdOctSplDlg(wxWindow* parent)
    : CSplBandMeterDlg(parent, IDD_THIRD_OCT_SPL, "Third Octave SPL and Loudness (Untitled.oc3)", kIds, kOc3File) {
    const Oct3SplSettings& settings = *GetOct3SplSettings();
    ReadChoices(settings);
    meter_.diffuseField = settings.DiffuseField != 0 ? 1 : 0;

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(CreateMenuButtonRow(this, kMenuButtons,
                                 {{"&File", [this] { return CreateFileMenu(); }},
                                  {"&Edit", [this] { return CreateEditMenu(); }},
                                  {"&Overlays", [this] { return CreateOverlayMenu(); }},
                                  {"&Setup", [this] { return CreateSetupMenu(); }}}),
             0, wxALL, 4);
    auto* main = new wxBoxSizer(wxHORIZONTAL);

    auto* left = new wxBoxSizer(wxVERTICAL);
    view_ = new CThirdOctSplView(this, IDC_TOS_GRAPH);
    view_->SetMinSize(wxSize(640, 380));
    left->Add(view_, 1, wxEXPAND);
    left->Add(NewGraphControlRow(
                  IDC_TOS_TOP_SPIN, IDC_TOS_RANGE_SPIN, [this](int step) { view_->StepTop(step); },
                  [this](int step) { view_->StepRange(step); },
                  {{IDC_TOS_FIT, "Fit"}, {IDC_TOS_SET, "Set"}, {IDC_TOS_COPY, "Copy"}, {IDC_TOS_BW, "B/W"},
                   {IDC_TOS_OVERLAY, "Overlay"}}),
              0, wxTOP, 4);
    main->Add(left, 1, wxEXPAND | wxALL, 4);

    auto* right = new wxBoxSizer(wxVERTICAL);
    AddChoiceRows(right, false);
    diffuse_ = new wxCheckBox(this, IDC_TOS_DIFFUSE, "Diffuse field");
    right->Add(diffuse_, 0, wxBOTTOM, 4);
    showSpecific_ = new wxCheckBox(this, IDC_TOS_SHOW_SPECIFIC, "Show Specific Loudness ");
    right->Add(showSpecific_, 0, wxBOTTOM, 6);
    splText_ = BigText(this, IDC_TOS_SPL_TEXT, "SPL", 32);
    right->Add(splText_, 0, wxEXPAND | wxBOTTOM, 4);
    loudnessText_ = BigText(this, IDC_TOS_LOUDNESS_TEXT, "Sone", 60);
    right->Add(loudnessText_, 0, wxEXPAND | wxBOTTOM, 4);
    right->Add(NewPeakRow(IDC_TOS_PEAK), 0, wxEXPAND | wxBOTTOM, 6);
    PeakMeter()->Setup(0, 100, 0);  // the hold marks stay until the next start
    right->Add(NewRunButtonRow("Pink Noise", true), 0, wxTOP, 4);
    main->Add(right, 0, wxALL, 6);
    top->Add(main, 1, wxEXPAND);
    SetSizerAndFit(top);

    BindBandMeterCommands();
    // Diffuse field feeds the loudness stored with the blocks, so it is locked during a run; the
    // specific-loudness box concerns the display alone and is left out of the list.
    LockWhileRunning({IDC_TOS_DIFFUSE});
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetShowSpecific(showSpecific_->GetValue()); }, IDC_TOS_SHOW_SPECIFIC);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ToggleThickGrid(); }, ID_TOS_THICK_GRID);
    // Takes the tick from the settings rather than from the click, so it matches the flag
    // ToggleThickGrid stored.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Check(GetOct3SplSettings()->ThickGrid != 0); }, ID_TOS_THICK_GRID);
    BindButtonAndMenu(IDC_TOS_BW, ID_TOS_BW, [this] { view_->ToggleBw(); });
    BindButtonAndMenu(IDC_TOS_COPY, ID_TOS_COPY, [this] { CopyGraph(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_->Fit(); }, IDC_TOS_FIT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CThirdOctSplViewParams params(this, view_);
        params.ShowModal();
        // Read back from the settings after the setup dialog closes, by whichever button, so the
        // box matches the flag.
        showSpecific_->SetValue(GetOct3SplSettings()->ShowSpecLoudness != 0);
        view_->Redraw();
    }, IDC_TOS_SET);
    BindExport(ID_TOS_EXPORT_TEXT, "third-oct-spl.txt", "Third Octave SPL data (*.txt)|*.txt", "txt",
               [this](const std::string& path) { view_->ExportText(path); });
    BindExport(ID_TOS_EXPORT_CSV, "third-oct-spl.csv", "Third octave SPL data (*.csv)|*.csv", "csv",
               [this](const std::string& path) { view_->ExportCsv(path); });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        CThirdOctSplInfo info(this, &meter_.data);
        info.ShowModal();
    }, ID_TOS_FILE_INFO);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->AddOverlayFromRecord(); }, ID_TOS_SET_OVERLAY);
    // One lambda serves the menu item and the button; the handlers keep copies, since the local is
    // gone once the constructor returns.
    auto manage = [this] {
        CThirdOctSplOvrMngDlg manager(this, view_, &meter_.data);
        manager.ShowModal();
        view_->Redraw();
    };
    Bind(wxEVT_MENU, [manage](wxCommandEvent&) { manage(); }, ID_TOS_MANAGE_OVERLAYS);
    Bind(wxEVT_BUTTON, [manage](wxCommandEvent&) { manage(); }, IDC_TOS_OVERLAY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->DeleteAllOverlays(); }, ID_TOS_DELETE_ALL_OVERLAYS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->DeleteLastOverlay(); }, ID_TOS_DELETE_LAST_OVERLAY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { AverageWithOverlays(); }, ID_TOS_AVERAGE_OVERLAYS);
    BindWindowImageKeys(this, ID_TOS_COPY_WINDOW, ID_TOS_SAVE_WINDOW);
    SetGraphDialogKeys(ID_TOS_COPY_WINDOW, ID_TOS_SAVE_WINDOW, ID_TOS_COPY, ID_TOS_BW, ID_TOS_SET_OVERLAY,
                       ID_TOS_MANAGE_OVERLAYS);

    view_->UpdatePens();
    // The view is given the record's address once; later blocks are written into the same record,
    // so RedrawGraph needs no new Attach.
    view_->Attach(&meter_.data);
    view_->SetCurrentFileName("Untitled.oc3");
    ShowChoices();
    diffuse_->SetValue(meter_.diffuseField != 0);
    showSpecific_->SetValue(settings.ShowSpecLoudness != 0);
}

// The output is closed here when the dialog goes away in mid-run; without a run it is left alone.
CThirdOctSplDlg::~CThirdOctSplDlg() {
    if (Running())
        SoundCloseOutputIfOpen();
}

wxMenu* CThirdOctSplDlg::CreateFileMenu() {
    return NewFileMenu(ID_TOS_OPEN, ID_TOS_SAVE, ID_TOS_EXPORT_TEXT, ID_TOS_EXPORT_CSV, ID_TOS_FILE_INFO);
}

wxMenu* CThirdOctSplDlg::CreateEditMenu() {
    wxMenu* menu = NewEditMenu(ID_TOS_COPY, ID_TOS_BW, {{ID_TOS_THICK_GRID, "Thick &Grid"}});
    menu->Check(ID_TOS_THICK_GRID, GetOct3SplSettings()->ThickGrid != 0);
    return menu;
}

wxMenu* CThirdOctSplDlg::CreateOverlayMenu() {
    return NewOverlayMenu(ID_TOS_SET_OVERLAY, ID_TOS_MANAGE_OVERLAYS, ID_TOS_DELETE_ALL_OVERLAYS,
                          ID_TOS_DELETE_LAST_OVERLAY, ID_TOS_LOAD_OVERLAY, ID_TOS_AVERAGE_OVERLAYS);
}

wxMenu* CThirdOctSplDlg::CreateSetupMenu() { return NewDeviceMenu(ID_TOS_AUDIO_DEVICES, ID_TOS_CALIBRATE); }

// Kept as 1 or 0, the form StoreSettings copies into the settings and UpdateLoudness takes.
void CThirdOctSplDlg::ReadOwnControls() { meter_.diffuseField = diffuse_->GetValue() ? 1 : 0; }

// KeepChoices runs for whichever kind of store is asked for; the diffuse-field and
// specific-loudness flags are written just when the whole set is kept.
void CThirdOctSplDlg::StoreSettings(Kept what) {
    Oct3SplSettings* s = GetOct3SplSettings();
    KeepChoices(*s, what);
    if (what != Kept::All)
        return;
    s->DiffuseField = meter_.diffuseField;
    s->ShowSpecLoudness = showSpecific_->GetValue() ? 1 : 0;
}

// Start comes first: it configures the engine and puts the time constant into the record, where
// SplText picks its letter from it. StartMeter then gets the same configuration, and its result is
// passed on.
bool CThirdOctSplDlg::StartRun() {
    meter_.Start();
    return StartMeter(meter_.EngineConfig());
}

void CThirdOctSplDlg::ShowTexts() {
    splText_->SetText(wxString::FromUTF8(meter_.SplText()));
    loudnessText_->SetText(wxString::FromUTF8(meter_.LoudnessText()));
}

void CThirdOctSplDlg::RedrawGraph() { view_->Redraw(); }

void CThirdOctSplDlg::SetGraphFileName(const std::string& name) { view_->SetCurrentFileName(name); }

bool CThirdOctSplDlg::LoadOverlay(const std::string& path) { return view_->LoadOverlay(path); }

// Averages the measured levels with the shown overlays. With none shown it returns false before
// touching a run in progress; after that point the run stays stopped even when the averaging
// fails.
bool CThirdOctSplDlg::AverageWithOverlays() {
    if (GetThirdOctSplOverlays().CountShown() == 0)
        return false;
    // A block arriving later would overwrite the averaged levels through StoreBlockLevels.
    StopMeter();
    // Brings the diffuse-field choice up to date before the loudness is computed with it.
    ReadControls();
    const bool averaged = view_->AverageWithOverlays();
    if (averaged) {
        // The levels are a new measurement: its loudness follows them, and the overlays
        // that went into it are used up.
        view_->DeleteAllOverlays();
        meter_.data.UpdateLoudness(meter_.diffuseField);
        view_->Redraw();
    }
    ShowTexts();
    return averaged;
}

// Sets the box as well as the flag, so that a caller other than the box keeps the two alike.
// wxCheckBox::SetValue sends no event, so the box's handler doesn't run again.
void CThirdOctSplDlg::SetShowSpecific(bool show) {
    showSpecific_->SetValue(show);
    GetOct3SplSettings()->ShowSpecLoudness = show ? 1 : 0;
    view_->RefreshFromSettings();
}

void CThirdOctSplDlg::ToggleThickGrid() {
    Oct3SplSettings* s = GetOct3SplSettings();
    // Stored before UpdatePens, which gets no argument and so has to find the new flag in the
    // settings.
    s->ThickGrid = s->ThickGrid ? 0 : 1;
    view_->UpdatePens();
    view_->Redraw();
}

void CThirdOctSplDlg::CopyGraph() {
    CopyGraphWithNote([this](const GraphCopyRequest& request) {
        view_->CopyToClipboard(request);
        view_->Redraw();
    });
}
