// spl/DlgSPL.cpp — the integrating SPL meter.
#include "spl/DlgSPL.h"

#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "platform/UserMessages.h"
#include "platform/CLocaleText.h"
#include "room/StiWindowHelpers.h"
#include "spl/MeterInfoDlg.h"
#include "spl/SplHistory.h"
#include "spl/SplView.h"
#include "spl/SplViewParams.h"
#include "ui/GraphImage.h"
#include "ui/DialogHelpers.h"
#include "ui/EditChecks.h"
#include "ui/TextHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// Runs the dialog of the integrating sound level meter, in which the engine only delivers blocks
// and session_ does the measuring. RecordReset gathers the choices into a setup, prepares the
// session, starts the engine and then tells the session so; OnMeterBlock feeds it blocks and shows
// the results, and OnIdle finishes it. The history is one shared object, SplHistory(), used by the
// session, the graph, the files and the exports. CloseAndStore writes the choices to the settings,
// while Cancel leaves them out.
constexpr int kMenuButtons = 30411;  // ids of the menu buttons, which no command names
constexpr const char* kWeightings = "ACZ";
constexpr const char* kTimeWeightings = "SFI";
constexpr int kRates[3] = {44100, 48000, 96000};
// Runs parallel to kTextStarts and texts_. The Show methods use these positions as plain numbers
// (0 Leq, 1 one-second peak, 2 SPL, up to 6 for the time), so reordering one array means changing
// all of them.
const int kTextIds[7] = {IDC_SPL_LEQ_TEXT, IDC_SPL_PEAK1S_TEXT, IDC_SPL_LEVEL_TEXT, IDC_SPL_MAX_TEXT,
                         IDC_SPL_MIN_TEXT, IDC_SPL_PEAKMAX_TEXT, IDC_SPL_TIME_TEXT};
const char* const kTextStarts[7] = {"Leq", "Lpeak,1s", "SPL", "Lmax", "Lmin", "Lpeak,max", "Time:00:00:00"};
// Controls that ApplyGraphSettings disables when the graph is not displayed. The Set button is not
// among them, so the display parameters stay within reach in the other modes.
const int kGraphNavigation[7] = {IDC_SPL_TOP_SPIN, IDC_SPL_FIT, IDC_SPL_RANGE_SPIN, IDC_SPL_ZOOM_SPIN,
                                 IDC_SPL_ALL, IDC_SPL_MAX, IDC_SPL_SCROLL_SPIN};

// Turns a stored letter into an entry of the choice. A letter other than 'A' or 'C' selects entry
// 2, "Z (Lin)".
int WeightingIndex(int letter) { return letter == 'A' ? 0 : letter == 'C' ? 1 : 2; }
int TimeIndex(int letter) { return letter == 'S' ? 0 : letter == 'F' ? 1 : 2; }
// A stored rate that is not offered falls to the last entry: 22050 selects 96000.
int RateIndex(int rate) { return rate == 44100 ? 0 : rate == 48000 ? 1 : 2; }

wxChoice* Choice(wxWindow* parent, int id, std::initializer_list<const char*> items, int selection) {
    auto* choice = new wxChoice(parent, id);
    for (const char* item : items) choice->Append(item);
    choice->SetSelection(selection);
    return choice;
}

wxString Text(const std::string& s) { return wxString::FromUTF8(s); }

}  // namespace

// The base class gets the address of engine_ before that member is constructed, so it may only
// keep the pointer. The session and the view are both given the same SplHistory() object.
CDlgSPL::CDlgSPL(wxWindow* parent)
    : CMeterDlgBase(parent, IDD_SPL_METER, "Integrating SPL meter", &engine_), session_(&SplHistory()) {
    const SplMeterSettings& settings = *GetSplMeterSettings();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(CreateMenuButtonRow(this, kMenuButtons,
                                 {{"&File", [this] { return CreateFileMenu(); }},
                                  {"&Edit", [this] { return CreateEditMenu(); }},
                                  {"&Setup", [this] { return CreateSetupMenu(); }}}),
             0, wxALL, 4);
    auto* main = new wxBoxSizer(wxHORIZONTAL);

    auto* left = new wxBoxSizer(wxVERTICAL);
    view_ = new CSplView(this, IDC_SPL_GRAPH, &SplHistory());
    left->Add(view_, 1, wxEXPAND);
    auto* nav = new wxBoxSizer(wxHORIZONTAL);
    const struct {
        const char* label;
        int id;
    } spins[] = {{"Top", IDC_SPL_TOP_SPIN}, {"Range", IDC_SPL_RANGE_SPIN}, {"Scroll", IDC_SPL_SCROLL_SPIN},
                 {"Time zoom", IDC_SPL_ZOOM_SPIN}};
    for (const auto& s : spins) {
        nav->Add(new wxStaticText(this, wxID_ANY, s.label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
        nav->Add(new wxSpinButton(this, s.id, wxDefaultPosition, wxDefaultSize,
                                  s.id == IDC_SPL_SCROLL_SPIN ? wxSP_HORIZONTAL : wxSP_VERTICAL),
                 0, wxRIGHT, 6);
    }
    for (const auto& b : {std::pair{"Fit", IDC_SPL_FIT}, std::pair{"All", IDC_SPL_ALL}, std::pair{"Max", IDC_SPL_MAX},
                          std::pair{"Set", IDC_SPL_SET}})
        nav->Add(new wxButton(this, b.second, b.first, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0, wxRIGHT, 4);
    left->Add(nav, 0, wxTOP, 4);
    main->Add(left, 1, wxEXPAND | wxALL, 4);

    auto* right = new wxBoxSizer(wxVERTICAL);
    const wxFont bold(wxFontInfo(16).Bold().FaceName("Arial"));
    const wxFont normal(wxFontInfo(10).FaceName("Arial"));
    for (int i = 0; i < 7; ++i) {
        const bool big = i < 3;
        texts_[i] = new CStaticFontColor(this, kTextIds[i], kTextStarts[i], wxDefaultPosition, wxSize(230, big ? 30 : 20));
        texts_[i]->SetFont(big ? bold : normal, CStaticFontColor::kLeft | CStaticFontColor::kVCentre);
    }
    // The order on screen differs from the order in the array: the SPL line, index 2, stands above
    // the one-second peak, index 1.
    for (int i : {0, 2, 1, 3, 4, 5, 6}) right->Add(texts_[i], 0, wxEXPAND | wxBOTTOM, 2);
    auto* peakRow = new wxBoxSizer(wxHORIZONTAL);
    peakRow->Add(new wxStaticText(this, wxID_ANY, "Peak"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    peakRow->Add(CreatePeakMeter(this, IDC_SPL_PEAK, 100), 1, wxEXPAND);
    right->Add(peakRow, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
    // The peak meter can be set up only after CreatePeakMeter has made it.
    PeakMeter()->Setup(0, 100, 0);

    auto* choices = new wxFlexGridSizer(2, 4, 4);
    auto row = [&](const char* label, wxWindow* control) {
        choices->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        choices->Add(control);
    };
    weighting_ = Choice(this, IDC_SPL_WEIGHTING, {"A", "C", "Z (Lin)"}, WeightingIndex(settings.SplWeighting));
    row("SPL weighting", weighting_);
    timeWeighting_ = Choice(this, IDC_SPL_TIME_WEIGHTING, {"Slow", "Fast", "Impulse"}, TimeIndex(settings.IntegrationTime));
    row("Time weighting", timeWeighting_);
    leqWeighting_ = Choice(this, IDC_SPL_LEQ_WEIGHTING, {"A", "C", "Z (Lin)"}, WeightingIndex(settings.LeqWeighting));
    row("Leq weighting", leqWeighting_);
    rate_ = Choice(this, IDC_SPL_RATE, {"44100", "48000", "96000"}, RateIndex(settings.SampleRate));
    row("Sampling rate", rate_);
    auto* hms = new wxBoxSizer(wxHORIZONTAL);
    const int edits[3] = {IDC_SPL_HOURS, IDC_SPL_MINUTES, IDC_SPL_SECONDS};
    const int editSpins[3] = {IDC_SPL_HOURS_SPIN, IDC_SPL_MINUTES_SPIN, IDC_SPL_SECONDS_SPIN};
    const char* hmsLabels[3] = {"H", "M", "S"};
    // The boxes start from the member fields; the logging time is not taken from the settings.
    const int hmsStart[3] = {hours_, minutes_, seconds_};
    for (int i = 0; i < 3; ++i) {
        hms->Add(new wxStaticText(this, wxID_ANY, hmsLabels[i]), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
        hms_[i] = new wxTextCtrl(this, edits[i], wxString::Format("%d", hmsStart[i]), wxDefaultPosition, wxSize(44, -1));
        hms->Add(hms_[i], 0, wxALIGN_CENTER_VERTICAL);
        hms->Add(new wxSpinButton(this, editSpins[i], wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        // i is captured by value because the handlers run after the loop has ended.
        Bind(wxEVT_SPIN_UP, [this, i](wxSpinEvent&) { StepLoggingTime(i, 1); }, editSpins[i]);
        Bind(wxEVT_SPIN_DOWN, [this, i](wxSpinEvent&) { StepLoggingTime(i, -1); }, editSpins[i]);
    }
    right->Add(choices, 0, wxBOTTOM, 4);
    right->Add(new wxStaticText(this, wxID_ANY, "Logging time"), 0, wxBOTTOM, 2);
    right->Add(hms, 0, wxBOTTOM, 4);
    recordHistory_ = new wxCheckBox(this, IDC_SPL_RECORD_HISTORY, "Record SPL history");
    recordHistory_->SetValue(settings.MeterFlag != 0);
    right->Add(recordHistory_, 0, wxBOTTOM, 4);
    stopOnLogged_ = new wxCheckBox(this, IDC_SPL_STOP_ON_LOGGED, "Stop on reaching logging time");
    stopOnLogged_->SetValue(settings.StopOnLogged != 0);
    right->Add(stopOnLogged_, 0, wxBOTTOM, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_SPL_RECORD, "Record/Reset"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_SPL_STOP, "Stop"));
    right->Add(buttons, 0, wxTOP, 4);
    main->Add(right, 0, wxALL, 6);
    top->Add(main, 1, wxEXPAND);
    SetSizerAndFit(top);

    // The time weighting is left out on purpose of use: ShowLevels and ShowMinMax ask the chain
    // for the chosen one by letter, so it can be switched during a run. The SPL and Leq letters
    // are fixed when the session is prepared.
    LockWhileRunning({IDC_SPL_LEQ_WEIGHTING, IDC_SPL_WEIGHTING, IDC_SPL_HOURS, IDC_SPL_MINUTES, IDC_SPL_SECONDS,
                      IDC_SPL_RECORD_HISTORY, IDC_SPL_RATE, IDC_SPL_STOP_ON_LOGGED, ID_SPL_SAVE, ID_SPL_OPEN,
                      ID_SPL_CALIBRATE, ID_SPL_AUDIO_DEVICES, ID_SPL_EXPORT_1S, ID_SPL_EXPORT_100MS,
                      ID_SPL_EXPORT_100MS_CSV, ID_SPL_EXPORT_1S_CSV});

    // Every engine message carries the input's latest peak: an overload anywhere in a second
    // marks that second, whether or not a whole block was waiting.
    Bind(wxEVT_SOUND_BLOCK_READY, [this](wxThreadEvent& e) {
        // MicChannel 0 takes the left peak and any other value the right one.
        if (Running())
            session_.NoteInputPeak(Device().MicChannel == 0 ? SoundGetLeftPeak() : SoundGetRightPeak());
        // Lets the event go on to handlers bound earlier; without this it would end here.
        e.Skip();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RecordReset(); }, IDC_SPL_RECORD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Stop(); }, IDC_SPL_STOP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseAndStore(); });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE)
            Cancel();
        else if (e.GetKeyCode() != WXK_RETURN && e.GetKeyCode() != WXK_NUMPAD_ENTER)
            e.Skip();  // Enter does nothing here
    });
    // The SPL and Leq letters shown come from the chain, so of these three choices only the time
    // weighting alters the texts at once. The other two count from the next run that RecordReset
    // prepares.
    for (int id : {IDC_SPL_WEIGHTING, IDC_SPL_TIME_WEIGHTING, IDC_SPL_LEQ_WEIGHTING})
        Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
            ReadControls();
            ShowLevels();
            ShowMinMax();
        }, id);
    // This flag is stored at once because StoreChoices does not write it. It is therefore kept
    // even when the dialog is cancelled.
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        ReadControls();
        GetSplMeterSettings()->MeterFlag = recordHistory_->GetValue() ? 1 : 0;
    }, IDC_SPL_RECORD_HISTORY);
    // The action works on the view model first, and what it returns is then passed to Navigate.
    auto navigate = [this](int id, auto action) {
        Bind(wxEVT_BUTTON, [this, action](wxCommandEvent&) { view_->Navigate(action(view_->View())); }, id);
    };
    navigate(IDC_SPL_FIT, [](CSplViewModel& v) { return v.FitTop(); });
    navigate(IDC_SPL_ALL, [](CSplViewModel& v) { return v.ShowAll(); });
    navigate(IDC_SPL_MAX, [](CSplViewModel& v) { return v.ZoomCursorMarker(); });
    // upSign is the step for the up arrow, and down sends its opposite. For the scroll control,
    // with -1, up calls ScrollTime(-1) and down calls ScrollTime(1).
    auto spin = [this](int id, int upSign, auto action) {
        Bind(wxEVT_SPIN_UP, [this, upSign, action](wxSpinEvent&) { view_->Navigate(action(view_->View(), upSign)); }, id);
        Bind(wxEVT_SPIN_DOWN, [this, upSign, action](wxSpinEvent&) { view_->Navigate(action(view_->View(), -upSign)); }, id);
    };
    // The direction is asked once, while the dialog is being built, so a changed preference does
    // not reach a dialog that already exists.
    spin(IDC_SPL_TOP_SPIN, GetTopMagnSpinMoveGraph() ? -1 : 1, [](CSplViewModel& v, int s) { return v.StepTop(s); });
    spin(IDC_SPL_RANGE_SPIN, 1, [](CSplViewModel& v, int s) { return v.StepRange(s); });
    spin(IDC_SPL_SCROLL_SPIN, -1, [](CSplViewModel& v, int s) { return v.ScrollTime(s); });
    spin(IDC_SPL_ZOOM_SPIN, 1, [](CSplViewModel& v, int s) { return v.ZoomTime(s); });
    // The callback lets the parameters dialog apply its settings while it is still open; OK
    // applies them once more after it closes.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CSplViewParams params(this, [this] { ApplyGraphSettings(); });
        if (params.ShowModal() == wxID_OK)
            ApplyGraphSettings();
    }, IDC_SPL_SET);

    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string path = AskFile(false, "*.spl", "SPL history files (*.spl)|*.spl", "spl");
        if (!path.empty())
            OpenFile(path);
    }, ID_SPL_OPEN);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string& name = SplHistory().fileName;
        // Suggests the name without its folder: in "/data/a.spl" the last slash is at 5, so the
        // name starts at 6. With no slash find_last_of gives npos, and npos + 1 wraps to 0, which
        // keeps the whole name.
        const std::string path = AskFile(true, name.substr(name.find_last_of('/') + 1), "SPL history files (*.spl)|*.spl", "spl");
        if (!path.empty())
            SaveFile(path);
    }, ID_SPL_SAVE);
    const std::pair<int, SplLog> exports[] = {{ID_SPL_EXPORT_100MS, SplLog::FastText},   {ID_SPL_EXPORT_1S, SplLog::SecondText},
                                              {ID_SPL_EXPORT_10S, SplLog::TenSecondText}, {ID_SPL_EXPORT_100MS_CSV, SplLog::FastCsv},
                                              {ID_SPL_EXPORT_1S_CSV, SplLog::SecondCsv},  {ID_SPL_EXPORT_10S_CSV, SplLog::TenSecondCsv}};
    // log = log makes a copy of its own for each handler, since a structured binding cannot be
    // captured by its plain name in C++17.
    for (const auto& [id, log] : exports)
        Bind(wxEVT_MENU, [this, log = log](wxCommandEvent&) {
            // Checked before the file dialog opens, so no name is asked for when this log cannot
            // be exported.
            if (!CanExportSplLog(SplHistory(), log))
                return;
            const SplLogFile file = SplLogFileOf(log);
            const std::string path = AskFile(true, file.defaultName, file.filter, file.extension);
            if (!path.empty())
                Export(log, path);
        }, id);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (SplHistory().IsEmpty()) {
            ShowMessage("Load or record some data, first!");
            return;
        }
        CSplFileInfo info(this, &SplHistory());
        info.ShowModal();
    }, ID_SPL_STATISTICS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopyGraph(); }, ID_SPL_COPY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->ToggleBwColors(); }, ID_SPL_BW);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ToggleThick(false); }, ID_SPL_THICK_LINES);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ToggleThick(true); }, ID_SPL_THICK_GRID);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Check(GetSplMeterSettings()->ThickLine != 0); }, ID_SPL_THICK_LINES);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Check(GetSplMeterSettings()->ThickGrid != 0); }, ID_SPL_THICK_GRID);
    BindDeviceCommands(ID_SPL_AUDIO_DEVICES, ID_SPL_CALIBRATE);
    BindWindowImageKeys(this, ID_SPL_COPY_WINDOW, ID_SPL_SAVE_WINDOW);
    wxAcceleratorEntry keys[4];
    keys[0].Set(wxACCEL_CTRL, 'P', ID_SPL_COPY_WINDOW);
    keys[1].Set(wxACCEL_CTRL | wxACCEL_ALT, 'P', ID_SPL_SAVE_WINDOW);
    keys[2].Set(wxACCEL_CTRL, 'C', ID_SPL_COPY);
    keys[3].Set(wxACCEL_CTRL, 'B', ID_SPL_BW);
    SetAcceleratorTable(wxAcceleratorTable(4, keys));

    // Before a run the letters for the view are taken from the choices, as no setup has been
    // prepared by this dialog yet. The index functions gave each choice a selection from 0 to 2,
    // so no guard against -1 is needed here.
    ReadControls();
    SplDisplayLevels letters;
    letters.splLetter = kWeightings[weighting_->GetSelection()];
    letters.leqLetter = kWeightings[leqWeighting_->GetSelection()];
    view_->SetDisplayLevels(letters);
    // Has to follow the creation of the controls, because it looks them up by id to enable or
    // disable them.
    ApplyGraphSettings();
    SetTitleWith("SPL meter (%s)");
}

// Finds the text by its control id through the parallel arrays. An id that is not one of the seven
// gives nullptr.
CStaticFontColor* CDlgSPL::LevelText(int id) const {
    for (int i = 0; i < 7; ++i)
        if (kTextIds[i] == id) return texts_[i];
    return nullptr;
}

wxMenu* CDlgSPL::CreateFileMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_SPL_OPEN, "&Open SPL history file");
    menu->Append(ID_SPL_SAVE, "&Save SPL history file");
    auto* exports = new wxMenu;
    exports->Append(ID_SPL_EXPORT_100MS, "&ASCII (100ms logged)");
    exports->Append(ID_SPL_EXPORT_1S, "A&SCII (1s  logged)");
    exports->Append(ID_SPL_EXPORT_10S, "ASC&II (10s logged max)");
    exports->Append(ID_SPL_EXPORT_100MS_CSV, "&CSV file (100ms logged)");
    exports->Append(ID_SPL_EXPORT_1S_CSV, "C&SV file (1s logged)");
    exports->Append(ID_SPL_EXPORT_10S_CSV, "CS&V file (10s logged max)");
    menu->AppendSubMenu(exports, "&Export..");
    menu->Append(ID_SPL_STATISTICS, "&File statistics and user info");
    return menu;
}

wxMenu* CDlgSPL::CreateEditMenu() {
    return NewEditMenu(ID_SPL_COPY, ID_SPL_BW, {{ID_SPL_THICK_LINES, "Thick &Lines"}, {ID_SPL_THICK_GRID, "Thick &Grid"}});
}

wxMenu* CDlgSPL::CreateSetupMenu() { return NewDeviceMenu(ID_SPL_AUDIO_DEVICES, ID_SPL_CALIBRATE); }

// Reads the logging time into the three fields, with hours up to 240 and minutes and seconds up to
// 59. It stops at the first bad box, shows a warning and moves the focus there; boxes before it
// have already been taken over. An entry of 1.5 is within range but differs from its floor, 1, so
// it is refused as not being an integer.
bool CDlgSPL::ReadControls() {
    const int limits[3] = {240, 59, 59};
    int* fields[3] = {&hours_, &minutes_, &seconds_};
    for (int i = 0; i < 3; ++i) {
        double value = 0;
        std::string message;
        if (!ReadNumberEdit(hms_[i]->GetValue().utf8_string(), 0, limits[i], &value, &message) ||
            value != std::floor(value)) {
            ShowMessage(message.empty() ? "Please enter an integer." : message, MessageKind::Warning);
            hms_[i]->SetFocus();
            return false;
        }
        *fields[i] = int(value);
    }
    return true;
}

// Takes the sampling rate from the session, so session_.Prepare has to come first.
LevelMeterConfig CDlgSPL::EngineConfig() const {
    // The engine only takes the microphone channel's blocks from the ring; the meter's own
    // chain runs the A and C weightings side by side.
    LevelMeterConfig config;
    config.sampleRate = session_.Setup().sampleRate;
    config.channels = 1;
    config.dcBlocker = false;
    config.weighting = 'Z';
    config.weightings = {false, false, false, false};
    return config;
}

// Serves both as start and as reset. If a history is being recorded, the session restarts in place
// and the engine keeps running with the same setup. In every other case the setup is built anew
// from the controls and the meter is started again. A bad logging time ends the call before
// anything is changed in the run.
void CDlgSPL::RecordReset() {
    if (!ReadControls())
        return;
    if (Running() && session_.RecordHistory() && SplHistory().active) {
        session_.Restart(std::time(nullptr));
        PeakMeter()->ResetPeakHold();
        return;
    }
    SplMeterSetup setup;
    // With nothing selected GetSelection gives -1; max turns that into entry 0, so the arrays are
    // never indexed below their start.
    setup.sampleRate = kRates[std::max(rate_->GetSelection(), 0)];
    setup.splLetter = kWeightings[std::max(weighting_->GetSelection(), 0)];
    setup.leqLetter = kWeightings[std::max(leqWeighting_->GetSelection(), 0)];
    // The logging time in seconds: 1 h 2 min 3 s gives (60 + 2) * 60 + 3 = 3723.
    setup.loggingTime = (hours_ * 60.0 + minutes_) * 60 + seconds_;
    setup.recordHistory = recordHistory_->GetValue();
    setup.stopOnLogged = stopOnLogged_->GetValue();
    // A run still going here uses the old setup, so it ends before the session is prepared with
    // the new one.
    if (Running())
        StopMeter();
    // A failed preparation does not end the call: the user is told, the history box is cleared,
    // and the meter still starts. SetValue sends no event, so the stored history flag stays as it
    // was.
    if (!session_.Prepare(setup)) {
        ShowMessage(kSplNoHistoryMemoryMessage);
        recordHistory_->SetValue(false);
    }
    view_->SetDisplayLevels(session_.Display());
    if (!StartMeter(EngineConfig())) {
        // Undoes the session's side when the engine does not start. Started is reached only with a
        // running meter, and the start time is taken at that point.
        session_.StartFailed();
        view_->Refresh(false);
        return;
    }
    session_.Started(std::time(nullptr));
    ShowLevels();
    ShowMinMax();
}

// Handles one block: the session measures it with the current calibration, then the texts are
// renewed from the session. A short read is reported, but the block is still processed.
void CDlgSPL::OnMeterBlock(bool shortRead) {
    if (session_.AutoStopDue())
        StopMeter();  // this block still goes through; nothing more is stored
    if (shortRead)
        ShowMessage("Bad samples have beed readed!");
    const bool repaint = session_.ProcessBlock(Engine().BlockSamples(), session_.BlockLength(), SplCalibration(Device()));
    // The view gets new levels for each block, but it is repainted below only when ProcessBlock
    // asks for it.
    view_->SetDisplayLevels(session_.Display());
    ShowLevels();
    ShowMinMax();
    ShowElapsed();
    if (repaint)
        view_->Refresh(false);
}

// The weighting letters come from the chain, so a label names what was really measured even if the
// choice has been changed since. With 'A', 'F' and 65.25 the third text reads "LAF 65.25 dB". The
// time letter comes from the choice, as the chain can be asked for each of the three.
void CDlgSPL::ShowLevels() {
    const SplMeterLevels& l = session_.Chain().Levels();
    const int spl = session_.Chain().SplLetter();
    texts_[0]->SetText(Text(CFormat("L%ceq %.2f dB", session_.Chain().LeqLetter(), double(l.leq))));
    texts_[1]->SetText(Text(CFormat("LCpk %.2f dB", double(l.peakSecond))));
    const int time = kTimeWeightings[std::max(timeWeighting_->GetSelection(), 0)];
    texts_[2]->SetText(Text(CFormat("L%c%c %.2f dB", spl, time, double(session_.Chain().TimeWeighted(time)))));
}

// The maximum and minimum are asked for by time letter as well, so switching between Slow, Fast
// and Impulse shows the other pair at once.
void CDlgSPL::ShowMinMax() {
    const int time = kTimeWeightings[std::max(timeWeighting_->GetSelection(), 0)];
    const int spl = session_.Chain().SplLetter();
    texts_[5]->SetText(Text(CFormat("LCpk,max  %.2f dB", double(session_.Chain().Levels().peakMax))));
    texts_[3]->SetText(Text(CFormat("L%cmax  %.2f dB", spl, double(session_.Chain().TimeWeightedMax(time)))));
    texts_[4]->SetText(Text(CFormat("L%cmin  %.2f dB", spl, double(session_.Chain().TimeWeightedMin(time)))));
}

// An elapsed time of 3723 seconds is shown as "Time: 1:02:03"; the hours are not padded.
void CDlgSPL::ShowElapsed() {
    int h = 0, m = 0, s = 0;
    SecondsToHms(session_.Elapsed(), &h, &m, &s);
    texts_[6]->SetText(Text(CFormat("Time: %d:%02d:%02d", h, m, s)));
}

// The session is finished before the repaint is requested, so the graph is drawn from its final
// state.
void CDlgSPL::OnIdle() {
    session_.Finished();
    view_->Refresh(false);
}

void CDlgSPL::Stop() { StopMeter(); }

// Stores letters and the rate itself, not list positions, which the index functions turn back when
// the dialog is next built: entry 2 is stored as 'Z', and 'Z' selects entry 2. The logging time is
// not stored.
void CDlgSPL::StoreChoices() {
    SplMeterSettings* s = GetSplMeterSettings();
    s->SplWeighting = kWeightings[std::max(weighting_->GetSelection(), 0)];
    s->LeqWeighting = kWeightings[std::max(leqWeighting_->GetSelection(), 0)];
    s->IntegrationTime = kTimeWeightings[std::max(timeWeighting_->GetSelection(), 0)];
    s->SampleRate = kRates[std::max(rate_->GetSelection(), 0)];
    s->StopOnLogged = stopOnLogged_->GetValue() ? 1 : 0;
}

// The meter stops before the choices are stored. A bad logging time is reported by ReadControls
// but does not keep the dialog open. If the dialog is not modal it is only hidden, so the object
// and its fields live on.
void CDlgSPL::CloseAndStore() {
    StopMeter();
    ReadControls();
    StoreChoices();
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

// Skips StoreChoices, but settings that handlers wrote directly, such as the history flag and the
// thick lines, stay changed.
void CDlgSPL::Cancel() {
    StopMeter();
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

// The format needs exactly one %s, which receives the file name without its folder.
void CDlgSPL::SetTitleWith(const char* format) {
    const std::string& name = SplHistory().fileName;
    SetTitle(Text(CFormat(format, name.substr(name.find_last_of('/') + 1).c_str())));
}

// When loading fails, the title and the graph are not renewed. On success the view needs only a
// redraw, since it already refers to the shared history.
bool CDlgSPL::OpenFile(const std::string& path) {
    if (!SplHistory().Load(path))
        return false;
    SetTitleWith("SPL meter (%s)");
    view_->Redraw();
    return true;
}

// The new title is made from the history's own fileName after the save, not from the path passed
// in.
bool CDlgSPL::SaveFile(const std::string& path) {
    if (!SplHistory().Save(path))
        return false;
    SetTitleWith("Integrating SPL meter (%s)");
    return true;
}

bool CDlgSPL::Export(SplLog log, const std::string& path) { return ExportSplLog(SplHistory(), log, path); }

// The view takes over the settings first. The navigation controls are then enabled only for
// display mode 0, and an id without a window is passed over.
void CDlgSPL::ApplyGraphSettings() {
    view_->LoadSettings();
    const bool graph = GetSplMeterSettings()->DisplayMode == 0;
    for (int id : kGraphNavigation)
        if (wxWindow* control = FindWindow(id))
            control->Enable(graph);
    view_->Refresh(false);
}

// Hours stop at 0 and 240, while minutes and seconds wrap: 59 up gives 0, and 0 down gives 59. A
// wrap carries nothing into the next field. ChangeValue writes the box without sending a text
// event.
void CDlgSPL::StepLoggingTime(int field, int delta) {
    int* fields[3] = {&hours_, &minutes_, &seconds_};
    int v = *fields[field] + delta;
    if (field == 0)
        v = std::clamp(v, 0, 240);
    else
        v = v > 59 ? 0 : v < 0 ? 59 : v;
    *fields[field] = v;
    hms_[field]->ChangeValue(wxString::Format("%d", v));
}

void CDlgSPL::CopyGraph() {
    CopyGraphWithNote([this](const GraphCopyRequest& request) {
        view_->CopyToClipboard(request);
        view_->Redraw();
    });
}

// flag refers to the setting itself, so the new value is in place before the pens are rebuilt. The
// menu ticks read the same settings.
void CDlgSPL::ToggleThick(bool grid) {
    SplMeterSettings* s = GetSplMeterSettings();
    int& flag = grid ? s->ThickGrid : s->ThickLine;
    flag = flag ? 0 : 1;
    view_->RebuildPens();
    view_->Redraw();
}
