// audio/MeterDlgBase.cpp — the live level meters' dialog base.
#include "audio/MeterDlgBase.h"

#include "audio/AudioDevicesDlg.h"
#include "audio/CalibrationDlg.h"
#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "core/GraphColors.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "dsp/GeneratorSettings.h"
#include "dsp/SignalGenerator.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/SaveFileDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {
// A peak of 0 has no finite level in dB, so silence is raised to this floor: 20·log10(0.00001) =
// -100 dB, the same 100 dB that NewPeakRow gives its meter as range.
constexpr float kPeakFloor = 0.00001f;
}

// The engine is borrowed: the destructor does not delete it, so it must outlive the dialog. The
// bound events reach this window because StartMeter passes `this` to the recording. They are
// queued, so one can arrive after its recording was closed; OnBlockReady and OnOverrun therefore
// test running_ first.
CMeterDlgBase::CMeterDlgBase(wxWindow* parent, wxWindowID id, const wxString& title, CLevelMeterEngine* engine)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      device_(GetDeviceSettings()),
      engine_(engine) {
    Bind(wxEVT_SOUND_BLOCK_READY, [this](wxThreadEvent&) { OnBlockReady(); });
    Bind(wxEVT_SOUND_OVERRUN, [this](wxThreadEvent&) { OnOverrun(); });
    Bind(wxEVT_SOUND_SERVER_LOST, [this](wxThreadEvent&) { OnServerLost(); });
}

// The recording holds the addresses of leftRing_ and rightRing_. Members are destroyed after this
// body, so closing the input here ends the recording while the rings still exist.
CMeterDlgBase::~CMeterDlgBase() {
    if (running_)
        SoundCloseInputIfOpen();
}

// Creating the meter is optional: StartMeter and OnBlockReady test peakMeter_ for null. The last
// one created receives the levels, and its wx parent deletes it.
CPeakMeter* CMeterDlgBase::CreatePeakMeter(wxWindow* parent, wxWindowID id, double rangeDb) {
    peakMeter_ = new CPeakMeter(parent, id, wxDefaultPosition, wxSize(180, 40));
    peakMeter_->Setup(0.5, rangeDb, 0);
    return peakMeter_;
}

// The engine is configured before the rings start, so that the first block is already read with
// this configuration. running_ becomes true only once the recording has started.
bool CMeterDlgBase::StartMeter(const LevelMeterConfig& config) {
    engine_->Configure(config);
    // Closes whatever input is open, also one this dialog did not start. The 50 ms wait holds up
    // the GUI thread and falls away when nothing was open.
    if (SoundIsInputOpen()) {
        SoundCloseInput();
        wxMilliSleep(50);
    }
    running_ = false;
    if (SoundStartRingRecording(2, config.sampleRate, device_->PcmFormat, this, &leftRing_, &rightRing_, 0) != 1)
        return false;  // the engine has said why
    running_ = true;
    // The maxima belong to one run: OnBlockReady only ever raises them, so they are cleared at
    // each start and stay readable after a stop.
    maxLeftPeak_ = maxRightPeak_ = 0;
    if (peakMeter_)
        peakMeter_->ResetPeakHold();
    EnableSetupControls(false);
    return true;
}

// Both closes do nothing when nothing is open, so this may be called while idle. OnIdle then runs
// again, and an override has to bear repeated calls. running_ is cleared before it, so the
// override sees Running() false.
void CMeterDlgBase::StopMeter() {
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    running_ = false;
    EnableSetupControls(true);
    OnIdle();
}

// Locks in two ways: the stored ids let EnableSetupControls switch real controls at once, and the
// update handler covers menu commands, which have no window of their own. Name each id once, as a
// repeated call binds a further handler.
void CMeterDlgBase::LockWhileRunning(const std::vector<int>& ids) {
    for (int id : ids) {
        locked_.push_back(id);
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!running_); }, id);
    }
}

// FindWindow returns null for the ids of menu commands; those are skipped and left to the update
// handlers.
void CMeterDlgBase::EnableSetupControls(bool enable) {
    for (int id : locked_)
        if (wxWindow* control = FindWindow(id))
            control->Enable(enable);
}

void CMeterDlgBase::OnBlockReady() {
    if (!running_)
        return;  // a late message of a recording already closed
    // These two are the peaks of the latest block and drive the meter; the held peaks below feed
    // the run's maxima.
    const float left = std::max(SoundGetLeftPeak(), kPeakFloor);
    const float right = std::max(SoundGetRightPeak(), kPeakFloor);
    // The largest of every block, also of one followed by others before this message came.
    maxLeftPeak_ = std::max(maxLeftPeak_, std::max(SoundGetHeldLeftPeak(), kPeakFloor));
    maxRightPeak_ = std::max(maxRightPeak_, std::max(SoundGetHeldRightPeak(), kPeakFloor));
    if (peakMeter_)
        peakMeter_->SetLevels(left, right);
    // Reads from both rings. When nothing was processed, the derived meter hears nothing, though
    // the peaks above are already updated.
    const CLevelMeterEngine::BlockRead read = engine_->ReadBlock(leftRing_, rightRing_, device_->MicChannel);
    if (read.processed)
        OnMeterBlock(read.shortRead);
}

// Unlike StopMeter this closes the input only, so an output that is playing goes on. The message
// comes last, when the meter is already idle and unlocked: block messages handled while it is
// shown return at once.
void CMeterDlgBase::OnOverrun() {
    if (!running_)
        return;
    // A server that shut down ends its stream with an overrun too: the computer is not slow.
    if (SoundStreamLost()) {
        OnServerLost();
        return;
    }
    SoundCloseInputIfOpen();
    running_ = false;
    EnableSetupControls(true);
    OnIdle();
    ShowMessage(OverrunMessage());
}

// Hands StopMeter over as the way to stop, so a lost server closes the output as well as the
// input.
void CMeterDlgBase::OnServerLost() {
    StopOnServerLost([this] { StopMeter(); });
}

// BeforeDeviceDialog is virtual and its base version is what stops the meter, so an override must
// stop it too. The settings pointer is fetched again afterwards instead of relying on the old one.
void CMeterDlgBase::OnAudioDevices() {
    BeforeDeviceDialog();
    ShowAudioDevicesDialog(this);
    device_ = GetDeviceSettings();
}

void CMeterDlgBase::OnCalibrate() {
    BeforeDeviceDialog();
    OpenCalibrateDlg(this);
    device_ = GetDeviceSettings();
}

// wxWidgets reads the text after the tab as the item's shortcut. The check items start unchecked;
// their state is for the derived meter to set.
wxMenu* CMeterDlgBase::NewEditMenu(int copyId, int bwId, std::initializer_list<std::pair<int, const char*>> checkItems) {
    auto* menu = new wxMenu;
    menu->Append(copyId, "&Copy\tCtrl+C");
    menu->Append(bwId, "&B/W background color\tCtrl+B ");
    for (const auto& [id, text] : checkItems)
        menu->AppendCheckItem(id, text);
    return menu;
}

wxMenu* CMeterDlgBase::NewDeviceMenu(int audioDevicesId, int calibrateId) {
    auto* menu = new wxMenu;
    menu->Append(audioDevicesId, "&Audio devices");
    menu->Append(calibrateId, "&Calibrate audio devices");
    return menu;
}

void CMeterDlgBase::BindDeviceCommands(int audioDevicesId, int calibrateId) {
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnAudioDevices(); }, audioDevicesId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCalibrate(); }, calibrateId);
}

// Each handler keeps its own copy of `action`. State captured by value would be separate for
// button and menu, so capture shared state by pointer or reference.
void CMeterDlgBase::BindButtonAndMenu(int buttonId, int menuId, std::function<void()> action) {
    if (buttonId != wxID_NONE)
        Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); }, buttonId);
    Bind(wxEVT_MENU, [action](wxCommandEvent&) { action(); }, menuId);
}

// With the option off, the up arrow steps Top by -1, which moves the curve up in its frame; with
// it on, by +1. The option is read at each click, so a change works without binding again. Range
// ignores it.
void CMeterDlgBase::BindTopRangeSpins(int topSpinId, int rangeSpinId, std::function<void(int)> stepTop,
                                      std::function<void(int)> stepRange) {
    Bind(wxEVT_SPIN_UP, [stepTop](wxSpinEvent&) { stepTop(GetTopMagnSpinMoveGraph() ? 1 : -1); }, topSpinId);
    Bind(wxEVT_SPIN_DOWN, [stepTop](wxSpinEvent&) { stepTop(GetTopMagnSpinMoveGraph() ? -1 : 1); }, topSpinId);
    Bind(wxEVT_SPIN_UP, [stepRange](wxSpinEvent&) { stepRange(1); }, rangeSpinId);
    Bind(wxEVT_SPIN_DOWN, [stepRange](wxSpinEvent&) { stepRange(-1); }, rangeSpinId);
}

wxMenu* CMeterDlgBase::NewFileMenu(int openId, int saveId, int exportTextId, int exportCsvId, int infoId) {
    auto* menu = new wxMenu;
    menu->Append(openId, "&Open");
    menu->Append(saveId, "&Save");
    menu->Append(exportTextId, "Export &ASCII");
    menu->Append(exportCsvId, "Export &CSV");
    menu->Append(infoId, "&File and user info");
    return menu;
}

wxMenu* CMeterDlgBase::NewOverlayMenu(int setId, int manageId, int deleteAllId, int deleteLastId, int loadId,
                                      int averageId) {
    auto* menu = new wxMenu;
    menu->Append(setId, "&Set as overlay\tCtrl+A");
    menu->Append(manageId, "&Manage overlays\tCtrl+M");
    menu->Append(deleteAllId, "Delete &all overlays");
    menu->Append(deleteLastId, "Delete last &overlay");
    menu->Append(loadId, "&Load as overlay");
    menu->Append(averageId, "&Average with overlays");
    return menu;
}

// Popup menus only show their shortcuts; this table makes the keys work. It replaces any table set
// earlier, so a meter with further keys must put them all into one table.
void CMeterDlgBase::SetGraphDialogKeys(int copyWindowId, int saveWindowId, int copyId, int bwId, int setOverlayId,
                                       int manageId) {
    wxAcceleratorEntry keys[6];
    keys[0].Set(wxACCEL_CTRL, 'P', copyWindowId);
    keys[1].Set(wxACCEL_CTRL | wxACCEL_ALT, 'P', saveWindowId);
    keys[2].Set(wxACCEL_CTRL, 'C', copyId);
    keys[3].Set(wxACCEL_CTRL, 'B', bwId);
    keys[4].Set(wxACCEL_CTRL, 'A', setOverlayId);
    keys[5].Set(wxACCEL_CTRL, 'M', manageId);
    SetAcceleratorTable(wxAcceleratorTable(6, keys));
}

// Writes into the shared generator settings and does not put the old values back. The noise plays
// on the output that StopMeter closes, so stopping the meter ends it.
bool CMeterDlgBase::PlayPinkNoise(int rate) {
    constexpr int kPinkNoise = 2;  // the generator's continuous pink noise
    GeneratorSettings* g = GetGeneratorSettings();
    g->NumChannels = 2;
    g->SampleRate = rate;
    g->BytesPerSample = device_->PcmFormat;
    return GenerateSignal(g, GetGeneratorWorkBuffer(), kPinkNoise, 0) != 0;
}

// EndModal is valid only inside ShowModal. Hide keeps the dialog alive and does not stop a
// recording.
void CMeterDlgBase::EndMeterDialog() {
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

// The label has proportion 1 and takes the spare width, which pushes the controls of all rows to
// the right edge.
void CMeterDlgBase::AddSetupRow(wxSizer* sizer, wxWindow* parent, const char* label, wxWindow* control) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(control, 0);
    sizer->Add(row, 0, wxEXPAND | wxBOTTOM, 4);
}

wxChoice* CMeterDlgBase::NewChoice(wxWindow* parent, wxWindowID id, std::initializer_list<const char*> items) {
    auto* choice = new wxChoice(parent, id);
    for (const char* item : items) choice->Append(item);
    return choice;
}

wxBoxSizer* CMeterDlgBase::NewPeakRow(wxWindowID peakMeterId) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Peak"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(CreatePeakMeter(this, peakMeterId, 100), 1, wxEXPAND);
    row->Add(new wxStaticText(this, wxID_ANY, "dBFS"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    return row;
}

wxBoxSizer* CMeterDlgBase::NewGraphControlRow(int topSpinId, int rangeSpinId, std::function<void(int)> stepTop,
                                              std::function<void(int)> stepRange,
                                              std::initializer_list<std::pair<int, const char*>> buttons) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The list's type is deduced from the first entry, the one that names std::pair; the second is
    // converted to it.
    for (auto [label, id] : {std::pair{"Top", topSpinId}, {"Range", rangeSpinId}}) {
        row->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
        row->Add(new wxSpinButton(this, id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL), 0, wxRIGHT, 6);
    }
    for (const auto& [id, label] : buttons)
        row->Add(new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0, wxRIGHT, 4);
    // Binding goes by id. The functions are moved away here and must not be used below this line.
    BindTopRangeSpins(topSpinId, rangeSpinId, std::move(stepTop), std::move(stepRange));
    return row;
}

// The request is handed over while the note dialog still exists, so `copy` should finish with it
// before returning.
void CMeterDlgBase::CopyGraphWithNote(const std::function<void(const GraphCopyRequest&)>& copy) {
    CUserInpStr dialog(this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    copy(dialog.Request());
}

// Names go in and paths come out as UTF-8. `extension` matters for saving only.
std::string CMeterDlgBase::AskFile(bool save, const std::string& name, const char* filter, const char* extension) {
    if (save)
        return AskSaveFilePath(this, "Save As", wxString::FromUTF8(name), extension, filter);
    wxFileDialog dialog(this, "Open", "", wxString::FromUTF8(name), filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath().utf8_string() : std::string();
}
