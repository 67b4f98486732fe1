// spl/OctaveSplDlg.cpp — the octave SPL and noise rating meter.
#include "spl/OctaveSplDlg.h"

#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "room/StiWindowHelpers.h"
#include "spl/MeterInfoDlg.h"
#include "spl/OctSplOvrMngDlg.h"
#include "spl/OctaveSplView.h"
#include "ui/GraphImage.h"
#include "ui/DialogHelpers.h"

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

// Builds the meter window and joins its controls and menus to the meter, the graph view, the
// stored settings and the shared overlay set. The constructor reads the settings, creates the
// controls, binds the commands, and last hands the meter's record to the view and shows the
// current choices. Afterwards each command changes the meter, settings or overlays first and then
// refreshes the texts or the graph. The overridden methods are the steps that the base dialog
// leaves to this meter, such as starting a run and showing its results.
constexpr int kMenuButtons = 30331;  // ids of the menu buttons, which no command names
constexpr BandMeterFile kOc1File{"Octave SPL files(*.oc1)|*.oc1", "oc1", "Octave SPL"};
constexpr BandMeterIds kIds{IDC_OCT_WEIGHTING, IDC_OCT_TIME_WEIGHTING, IDC_OCT_RATE, IDC_OCT_USER_TIME,
                            IDC_OCT_RECORD, IDC_OCT_STOP, IDC_OCT_PINK_NOISE,
                            ID_OCT_OPEN, ID_OCT_SAVE, ID_OCT_LOAD_OVERLAY,
                            ID_OCT_AUDIO_DEVICES, ID_OCT_CALIBRATE};

// The parent window owns the label, so nothing here deletes it. The text passed in is a
// placeholder that ShowTexts later replaces, and the fixed size gives longer readings room.
CStaticFontColor* BigText(wxWindow* parent, wxWindowID id, const char* text) {
    auto* label = new CStaticFontColor(parent, id, text, wxDefaultPosition, wxSize(190, 32));
    label->SetFont(wxFont(wxFontInfo(16).Bold().FaceName("Arial")), CStaticFontColor::kCentre | CStaticFontColor::kVCentre);
    return label;
}

}  // namespace

// The controls must exist before the last block of the constructor, which uses view_ and
// ratingType_. The handlers capture this and look the members up when they run.
COctaveSplDlg::COctaveSplDlg(wxWindow* parent)
    : CSplBandMeterDlg(parent, IDD_OCTAVE_SPL, "Octave SPL (Untitled.oc1)", kIds, kOc1File) {
    const OctSplSettings& settings = *GetOctSplSettings();
    ReadChoices(settings);
    // The stored number is used as an index into the six entries of the rating list, so it is held
    // to 0..5: a stored 9 becomes 5 (NCB) and -1 becomes 0 (None).
    meter_.scheme = std::clamp(settings.NoiseRatingType, 0, 5);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(CreateMenuButtonRow(this, kMenuButtons,
                                 {{"&File", [this] { return CreateFileMenu(); }},
                                  {"&Edit", [this] { return CreateEditMenu(); }},
                                  {"&Overlays", [this] { return CreateOverlayMenu(); }},
                                  {"&Setup", [this] { return CreateSetupMenu(); }}}),
             0, wxALL, 4);
    auto* main = new wxBoxSizer(wxHORIZONTAL);

    auto* left = new wxBoxSizer(wxVERTICAL);
    view_ = new COctaveSplView(this, IDC_OCT_GRAPH);
    view_->SetMinSize(wxSize(560, 360));
    left->Add(view_, 1, wxEXPAND);
    wxBoxSizer* graphRow = NewGraphControlRow(
        IDC_OCT_TOP_SPIN, IDC_OCT_RANGE_SPIN, [this](int step) { view_->StepTop(step); },
        [this](int step) { view_->StepRange(step); },
        {{IDC_OCT_FIT, "Fit"}, {IDC_OCT_SET, "Set"}, {IDC_OCT_COPY, "Copy"}, {IDC_OCT_BW, "B/W"}, {IDC_OCT_OVERLAY, "Overlay"}});
    left->Add(graphRow, 0, wxTOP, 4);
    main->Add(left, 1, wxEXPAND | wxALL, 4);

    auto* right = new wxBoxSizer(wxVERTICAL);
    AddChoiceRows(right, false);
    // The position in this list is the scheme number itself: SetScheme and ReadOwnControls take
    // the selection as it is. Reordering the entries would change the meaning of stored settings.
    ratingType_ = NewChoice(this, IDC_OCT_RATING_TYPE, {"None", "NR", "NC", "PNC", "RC", "NCB"});
    AddSetupRow(right, this, "Noise rating type", ratingType_);
    splText_ = BigText(this, IDC_OCT_SPL_TEXT, "SPL");
    right->Add(splText_, 0, wxEXPAND | wxBOTTOM, 4);
    ratingText_ = BigText(this, IDC_OCT_RATING_TEXT, "NR");
    right->Add(ratingText_, 0, wxEXPAND | wxBOTTOM, 4);
    right->Add(NewPeakRow(IDC_OCT_PEAK), 0, wxEXPAND | wxBOTTOM, 6);
    right->Add(NewRunButtonRow("Pink noise", true), 0, wxTOP, 4);
    main->Add(right, 0, wxALL, 6);
    top->Add(main, 1, wxEXPAND);
    SetSizerAndFit(top);

    BindBandMeterCommands();
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetScheme(ratingType_->GetSelection()); }, IDC_OCT_RATING_TYPE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ToggleThickGrid(); }, ID_OCT_THICK_GRID);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Check(GetOctSplSettings()->ThickGrid != 0); }, ID_OCT_THICK_GRID);
    BindButtonAndMenu(IDC_OCT_BW, ID_OCT_BW, [this] { view_->ToggleBw(); });
    BindButtonAndMenu(IDC_OCT_COPY, ID_OCT_COPY, [this] { CopyGraph(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_->FitToData(); }, IDC_OCT_FIT);
    // The graph is redrawn however the dialog was closed, since its result is not looked at.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        COctSplViewParams params(this, view_);
        params.ShowModal();
        view_->Redraw();
    }, IDC_OCT_SET);
    BindExport(ID_OCT_EXPORT_TEXT, "oct-spl.txt", "Octave SPL data (*.txt)|*.txt", "txt",
               [this](const std::string& path) { view_->ExportTextFile(path); });
    BindExport(ID_OCT_EXPORT_CSV, "oct-spl.csv", "Octave SPL data (*.csv)|*.csv", "csv",
               [this](const std::string& path) { view_->ExportCsvFile(path); });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        COctSplInfo info(this, &meter_.data);
        info.ShowModal();
    }, ID_OCT_FILE_INFO);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->AddOverlay(); }, ID_OCT_SET_OVERLAY);
    // Held by value in both handlers below. It captures only this, so the copies stay valid after
    // the constructor has returned.
    auto manage = [this] {
        COctSplOvrMngDlg manager(this, view_);
        manager.ShowModal();
        view_->Redraw();
    };
    Bind(wxEVT_MENU, [manage](wxCommandEvent&) { manage(); }, ID_OCT_MANAGE_OVERLAYS);
    Bind(wxEVT_BUTTON, [manage](wxCommandEvent&) { manage(); }, IDC_OCT_OVERLAY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        DeleteAllOctSplOverlays();
        view_->Redraw();
    }, ID_OCT_DELETE_ALL_OVERLAYS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        DeleteLastOctSplOverlay();
        view_->Redraw();
    }, ID_OCT_DELETE_LAST_OVERLAY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { AverageWithOverlays(); }, ID_OCT_AVERAGE_OVERLAYS);
    BindWindowImageKeys(this, ID_OCT_COPY_WINDOW, ID_OCT_SAVE_WINDOW);
    SetGraphDialogKeys(ID_OCT_COPY_WINDOW, ID_OCT_SAVE_WINDOW, ID_OCT_COPY, ID_OCT_BW, ID_OCT_SET_OVERLAY,
                       ID_OCT_MANAGE_OVERLAYS);

    view_->UpdateOctavePens();
    // The view is given the address of the meter's own record, so the dialog and the graph work on
    // the same data and a Redraw is enough to show new levels.
    view_->Attach(&meter_.data);
    view_->SetScheme(meter_.scheme);
    view_->SetCurrentFileName("Untitled.oc1");
    ShowChoices();
    // Setting the selection from code sends no wxEVT_CHOICE, so the handler bound above does not
    // run and the settings are not written back here.
    ratingType_->SetSelection(meter_.scheme);
}

// A dialog destroyed in the middle of a run still gets the sound output closed. Without a run the
// output is left alone.
COctaveSplDlg::~COctaveSplDlg() {
    if (Running())
        SoundCloseOutputIfOpen();
}

wxMenu* COctaveSplDlg::CreateFileMenu() {
    return NewFileMenu(ID_OCT_OPEN, ID_OCT_SAVE, ID_OCT_EXPORT_TEXT, ID_OCT_EXPORT_CSV, ID_OCT_FILE_INFO);
}

wxMenu* COctaveSplDlg::CreateEditMenu() {
    wxMenu* menu = NewEditMenu(ID_OCT_COPY, ID_OCT_BW, {{ID_OCT_THICK_GRID, "&Thick grid"}});
    // Sets the tick for the menu just made; the wxEVT_UPDATE_UI handler bound in the constructor
    // keeps it in step with the setting after that.
    menu->Check(ID_OCT_THICK_GRID, GetOctSplSettings()->ThickGrid != 0);
    return menu;
}

wxMenu* COctaveSplDlg::CreateOverlayMenu() {
    return NewOverlayMenu(ID_OCT_SET_OVERLAY, ID_OCT_MANAGE_OVERLAYS, ID_OCT_DELETE_ALL_OVERLAYS,
                          ID_OCT_DELETE_LAST_OVERLAY, ID_OCT_LOAD_OVERLAY, ID_OCT_AVERAGE_OVERLAYS);
}

wxMenu* COctaveSplDlg::CreateSetupMenu() { return NewDeviceMenu(ID_OCT_AUDIO_DEVICES, ID_OCT_CALIBRATE); }

// GetSelection gives -1 when nothing is selected, which max turns into 0, the "None" scheme.
void COctaveSplDlg::ReadOwnControls() { meter_.scheme = std::max(ratingType_->GetSelection(), 0); }

// When only the time weighting is to be kept, the stored rating type stays as it was; in the other
// cases the meter's current scheme is written too.
void COctaveSplDlg::StoreSettings(Kept what) {
    OctSplSettings* s = GetOctSplSettings();
    KeepChoices(*s, what);
    if (what != Kept::TimeWeighting)
        s->NoiseRatingType = meter_.scheme;
}

// The meter is started before its engine configuration is asked for. If the engine does not start,
// the method returns before it sets the record's integration time or touches the peak hold.
bool COctaveSplDlg::StartRun() {
    meter_.Start();
    if (!StartMeter(meter_.EngineConfig()))
        return false;
    meter_.data.intgTime = meter_.IntegrationTime();
    // The peak meter may be absent, hence the test before the reset.
    if (PeakMeter())
        PeakMeter()->ResetPeakHold();
    return true;
}

// The meter's strings are taken as UTF-8 explicitly; a plain conversion to wxString would depend
// on the user's locale.
void COctaveSplDlg::ShowTexts() {
    splText_->SetText(wxString::FromUTF8(meter_.SplText()));
    ratingText_->SetText(wxString::FromUTF8(meter_.RatingText()));
}

void COctaveSplDlg::RedrawGraph() { view_->Redraw(); }

void COctaveSplDlg::SetGraphFileName(const std::string& name) { view_->SetCurrentFileName(name); }

// The result tells whether the file was loaded; the redraw happens either way.
bool COctaveSplDlg::LoadOverlay(const std::string& path) {
    const bool loaded = LoadOctSplOverlay(path);
    view_->Redraw();
    return loaded;
}

// With no visible overlay it returns false before the run is touched. Otherwise the order matters:
// the meter stops first so that live levels do not replace the average, and the overlays are
// deleted only after the view has used them. ShowTexts then brings the big readings into line with
// the averaged record.
bool COctaveSplDlg::AverageWithOverlays() {
    if (CountVisibleOctSplOverlays() == 0)
        return false;
    StopMeter();
    view_->AverageWithOverlays();
    DeleteAllOctSplOverlays();
    view_->Redraw();
    ShowTexts();
    return true;
}

// The argument is assigned after ReadControls, so it wins over whatever that call takes from the
// rating list. This matters when the method is called directly and the list still shows the old
// entry. SetScheme(7) puts 5 into the meter, the list, the settings and the view alike.
void COctaveSplDlg::SetScheme(int scheme) {
    ReadControls();
    meter_.scheme = std::clamp(scheme, 0, 5);
    ratingType_->SetSelection(meter_.scheme);
    GetOctSplSettings()->NoiseRatingType = meter_.scheme;
    ShowTexts();
    view_->SetScheme(meter_.scheme);
}

void COctaveSplDlg::ToggleThickGrid() {
    OctSplSettings* s = GetOctSplSettings();
    // Any nonzero setting counts as on and becomes 0; 0 becomes 1. The pens have to be updated
    // before the redraw that uses them.
    s->ThickGrid = s->ThickGrid ? 0 : 1;
    view_->UpdateOctavePens();
    view_->Redraw();
}

// The graph is copied inside the callback, because the request it needs arrives as the callback's
// argument.
void COctaveSplDlg::CopyGraph() {
    CopyGraphWithNote([this](const GraphCopyRequest& request) {
        view_->CopyToClipboard(request);
        view_->Redraw();
    });
}
