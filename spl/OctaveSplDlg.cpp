// spl/OctaveSplDlg.cpp — the octave SPL and noise rating meter.
#include "spl/OctaveSplDlg.h"

#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "platform/UserMessages.h"
#include "room/StiWindowHelpers.h"
#include "spl/MeterInfoDlg.h"
#include "spl/OctSplOvrMngDlg.h"
#include "spl/OctaveSplView.h"
#include "ui/DialogHelpers.h"
#include "ui/EditChecks.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

constexpr int kMenuButtons = 30331;  // ids of the menu buttons, which no command names
constexpr const char* kOc1Filter = "Octave SPL files(*.oc1)|*.oc1";

CStaticFontColor* BigText(wxWindow* parent, wxWindowID id, const char* text) {
    auto* label = new CStaticFontColor(parent, id, text, wxDefaultPosition, wxSize(190, 32));
    label->SetFont(wxFont(wxFontInfo(16).Bold().FaceName("Arial")), CStaticFontColor::kCentre | CStaticFontColor::kVCentre);
    return label;
}

}  // namespace

COctaveSplDlg::COctaveSplDlg(wxWindow* parent)
    : CMeterDlgBase(parent, IDD_OCTAVE_SPL, "Octave SPL (Untitled.oc1)", &meter_.engine) {
    const OctSplSettings& settings = *GetOctSplSettings();
    meter_.weighting = OctaveSplMeter::WeightingLetterOfIndex(OctaveSplMeter::IndexOfWeightingLetter(settings.Weighting));
    meter_.timeWeighting = std::clamp(settings.AveragingMode, 0, 3);
    meter_.userTime = std::clamp(double(settings.UserIntegrationTime), 1.0, 10000.0);
    meter_.scheme = std::clamp(settings.NoiseRatingType, 0, 5);
    meter_.rate = settings.SampleRate == 44100 ? 44100 : 48000;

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
    weighting_ = NewChoice(this, IDC_OCT_WEIGHTING, {"A", "C", "Z (Lin)"});
    AddSetupRow(right, this, "Freq. weighting", weighting_);
    timeWeighting_ = NewChoice(this, IDC_OCT_TIME_WEIGHTING, {"Slow", "Fast", "Impulse", "User def"});
    AddSetupRow(right, this, "Time weighting", timeWeighting_);
    rate_ = NewChoice(this, IDC_OCT_RATE, {"44100", "48000"});
    AddSetupRow(right, this, "Sampling rate (Hz)", rate_);
    userTime_ = new wxTextCtrl(this, IDC_OCT_USER_TIME, "", wxDefaultPosition, wxSize(70, -1));
    AddSetupRow(right, this, "User defined integr. time (s)", userTime_);
    ratingType_ = NewChoice(this, IDC_OCT_RATING_TYPE, {"None", "NR", "NC", "PNC", "RC", "NCB"});
    AddSetupRow(right, this, "Noise rating type", ratingType_);
    splText_ = BigText(this, IDC_OCT_SPL_TEXT, "SPL");
    right->Add(splText_, 0, wxEXPAND | wxBOTTOM, 4);
    ratingText_ = BigText(this, IDC_OCT_RATING_TEXT, "NR");
    right->Add(ratingText_, 0, wxEXPAND | wxBOTTOM, 4);
    right->Add(NewPeakRow(IDC_OCT_PEAK), 0, wxEXPAND | wxBOTTOM, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_OCT_RECORD, "Record/Reset"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_OCT_STOP, "Stop"), 0, wxRIGHT, 4);
    pinkNoise_ = new wxButton(this, IDC_OCT_PINK_NOISE, "Pink noise");
    buttons->Add(pinkNoise_, 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Close"));
    right->Add(buttons, 0, wxTOP, 4);
    main->Add(right, 0, wxALL, 6);
    top->Add(main, 1, wxEXPAND);
    SetSizerAndFit(top);

    LockWhileRunning({IDC_OCT_WEIGHTING, IDC_OCT_RATE, IDC_OCT_USER_TIME, IDC_OCT_TIME_WEIGHTING, ID_OCT_CALIBRATE,
                      ID_OCT_AUDIO_DEVICES});
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RecordReset(); }, IDC_OCT_RECORD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Stop(); }, IDC_OCT_STOP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartPinkNoise(); }, IDC_OCT_PINK_NOISE);
    // Enter does nothing; Escape, the close box and Close stop and close.
    Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseAndStore(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseAndStore(); });
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetScheme(ratingType_->GetSelection()); }, IDC_OCT_RATING_TYPE);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        ReadControls();
        GetOctSplSettings()->AveragingMode = meter_.timeWeighting;  // taken at the next Record/Reset
    }, IDC_OCT_TIME_WEIGHTING);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ReadControls(); }, IDC_OCT_WEIGHTING);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ToggleThickGrid(); }, ID_OCT_THICK_GRID);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Check(GetOctSplSettings()->ThickGrid != 0); }, ID_OCT_THICK_GRID);
    BindButtonAndMenu(IDC_OCT_BW, ID_OCT_BW, [this] { view_->ToggleBw(); });
    BindButtonAndMenu(IDC_OCT_COPY, ID_OCT_COPY, [this] { CopyGraph(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_->FitToData(); }, IDC_OCT_FIT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        COctSplViewParams params(this, view_);
        params.ShowModal();
        view_->Redraw();
    }, IDC_OCT_SET);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string path = AskFile(false, "*.oc1", kOc1Filter, "oc1");
        if (!path.empty())
            OpenFile(path);
    }, ID_OCT_OPEN);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string path = AskFile(true, PathFileName(meter_.data.path), kOc1Filter, "oc1");
        if (!path.empty())
            SaveFile(path);
    }, ID_OCT_SAVE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string path = AskFile(true, "oct-spl.txt", "Octave SPL data (*.txt)|*.txt", "txt");
        if (!path.empty())
            view_->ExportTextFile(path);
    }, ID_OCT_EXPORT_TEXT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string path = AskFile(true, "oct-spl.csv", "Octave SPL data (*.csv)|*.csv", "csv");
        if (!path.empty())
            view_->ExportCsvFile(path);
    }, ID_OCT_EXPORT_CSV);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        COctSplInfo info(this, &meter_.data);
        info.ShowModal();
    }, ID_OCT_FILE_INFO);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->AddOverlay(); }, ID_OCT_SET_OVERLAY);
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
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string path = AskFile(false, "*.oc1", kOc1Filter, "oc1");
        if (!path.empty())
            LoadOverlay(path);
    }, ID_OCT_LOAD_OVERLAY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { AverageWithOverlays(); }, ID_OCT_AVERAGE_OVERLAYS);
    BindDeviceCommands(ID_OCT_AUDIO_DEVICES, ID_OCT_CALIBRATE);
    BindWindowImageKeys(this, ID_OCT_COPY_WINDOW, ID_OCT_SAVE_WINDOW);
    SetGraphDialogKeys(ID_OCT_COPY_WINDOW, ID_OCT_SAVE_WINDOW, ID_OCT_COPY, ID_OCT_BW, ID_OCT_SET_OVERLAY,
                       ID_OCT_MANAGE_OVERLAYS);

    view_->UpdateOctavePens();
    view_->Attach(&meter_.data);
    view_->SetScheme(meter_.scheme);
    view_->SetCurrentFileName("Untitled.oc1");
    weighting_->SetSelection(OctaveSplMeter::IndexOfWeightingLetter(meter_.weighting));
    timeWeighting_->SetSelection(meter_.timeWeighting);
    rate_->SetSelection(meter_.rate == 44100 ? 0 : 1);
    userTime_->ChangeValue(wxString::Format("%g", meter_.userTime));
    ratingType_->SetSelection(meter_.scheme);
}

COctaveSplDlg::~COctaveSplDlg() {
    if (Running())
        SoundCloseOutputIfOpen();
}

wxMenu* COctaveSplDlg::CreateFileMenu() {
    return NewFileMenu(ID_OCT_OPEN, ID_OCT_SAVE, ID_OCT_EXPORT_TEXT, ID_OCT_EXPORT_CSV, ID_OCT_FILE_INFO);
}

wxMenu* COctaveSplDlg::CreateEditMenu() {
    wxMenu* menu = NewEditMenu(ID_OCT_COPY, ID_OCT_BW, {{ID_OCT_THICK_GRID, "&Thick grid"}});
    menu->Check(ID_OCT_THICK_GRID, GetOctSplSettings()->ThickGrid != 0);
    return menu;
}

wxMenu* COctaveSplDlg::CreateOverlayMenu() {
    return NewOverlayMenu(ID_OCT_SET_OVERLAY, ID_OCT_MANAGE_OVERLAYS, ID_OCT_DELETE_ALL_OVERLAYS,
                          ID_OCT_DELETE_LAST_OVERLAY, ID_OCT_LOAD_OVERLAY, ID_OCT_AVERAGE_OVERLAYS);
}

wxMenu* COctaveSplDlg::CreateSetupMenu() { return NewDeviceMenu(ID_OCT_AUDIO_DEVICES, ID_OCT_CALIBRATE); }

void COctaveSplDlg::ReadControls() {
    meter_.weighting = OctaveSplMeter::WeightingLetterOfIndex(std::max(weighting_->GetSelection(), 0));
    meter_.timeWeighting = std::max(timeWeighting_->GetSelection(), 0);
    meter_.rate = OctaveSplMeter::RateOfIndex(rate_->GetSelection());
    meter_.scheme = std::max(ratingType_->GetSelection(), 0);
}

void COctaveSplDlg::RecordReset() {
    ReadControls();
    double seconds = 0;
    std::string message;
    if (!ReadNumberEdit(userTime_->GetValue().utf8_string(), 1, 10000, &seconds, &message)) {
        ShowMessage(message, MessageKind::Warning);
        userTime_->SetFocus();
        return;
    }
    meter_.userTime = seconds;
    OctSplSettings* s = GetOctSplSettings();
    s->AveragingMode = meter_.timeWeighting;
    s->NoiseRatingType = meter_.scheme;
    s->UserIntegrationTime = float(meter_.userTime);
    meter_.Start();
    if (!StartMeter(meter_.EngineConfig()))
        return;
    blockCount_ = 0;
    meter_.data.intgTime = meter_.IntegrationTime();
    if (PeakMeter())
        PeakMeter()->ResetPeakHold();
}

void COctaveSplDlg::OnMeterBlock(bool shortRead) {
    if (shortRead)
        ShowMessage("Bad samples have beed readed!");
    const int channel = Device().MicChannel == 0 ? 0 : 1;
    meter_.StoreBlockLevels(MeterCalibrationOffset(Device(), channel, MeterLevelUnit::Spl));
    ShowTexts();
    ++blockCount_;
    if (blockCount_ % 2 == 1)
        view_->Redraw();  // five times a second
}

void COctaveSplDlg::ShowTexts() {
    splText_->SetText(wxString::FromUTF8(meter_.SplText()));
    ratingText_->SetText(wxString::FromUTF8(meter_.RatingText()));
}

void COctaveSplDlg::OnIdle() {
    pinkNoise_->Enable(true);
    view_->Redraw();
}

void COctaveSplDlg::Stop() { StopMeter(); }

void COctaveSplDlg::StoreSettings() {
    ReadControls();
    OctSplSettings* s = GetOctSplSettings();
    s->Weighting = meter_.weighting;
    s->SampleRate = meter_.rate;
    s->AveragingMode = meter_.timeWeighting;
    double seconds = 0;
    std::string message;
    if (ReadNumberEdit(userTime_->GetValue().utf8_string(), 1, 10000, &seconds, &message))
        meter_.userTime = seconds;
    s->UserIntegrationTime = float(meter_.userTime);
    s->NoiseRatingType = meter_.scheme;
}

void COctaveSplDlg::CloseAndStore() {
    StopMeter();
    StoreSettings();
    EndMeterDialog();
}

bool COctaveSplDlg::OpenFile(const std::string& path) {
    if (!meter_.data.Load(path))
        return false;
    UpdateTitle();
    ShowTexts();
    view_->SetCurrentFileName(PathFileName(path));
    view_->Redraw();
    return true;
}

bool COctaveSplDlg::SaveFile(const std::string& path) {
    if (!meter_.data.Save(path))
        return false;
    UpdateTitle();
    view_->SetCurrentFileName(PathFileName(path));
    return true;
}

bool COctaveSplDlg::LoadOverlay(const std::string& path) {
    const bool loaded = LoadOctSplOverlay(path);
    view_->Redraw();
    return loaded;
}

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

void COctaveSplDlg::SetScheme(int scheme) {
    ReadControls();
    meter_.scheme = std::clamp(scheme, 0, 5);
    ratingType_->SetSelection(meter_.scheme);
    GetOctSplSettings()->NoiseRatingType = meter_.scheme;
    ShowTexts();
    view_->SetScheme(meter_.scheme);
}

void COctaveSplDlg::StartPinkNoise() {
    ReadControls();
    if (PlayPinkNoise(meter_.rate))
        pinkNoise_->Enable(false);  // until Stop
}

void COctaveSplDlg::ToggleThickGrid() {
    OctSplSettings* s = GetOctSplSettings();
    s->ThickGrid = s->ThickGrid ? 0 : 1;
    view_->UpdateOctavePens();
    view_->Redraw();
}

void COctaveSplDlg::UpdateTitle() {
    SetTitle(wxString::FromUTF8("Octave SPL (" + PathFileName(meter_.data.path) + ")"));
}

void COctaveSplDlg::CopyGraph() {
    CopyGraphWithNote([this](const GraphCopyRequest& request) {
        view_->CopyToClipboard(request);
        view_->Redraw();
    });
}
