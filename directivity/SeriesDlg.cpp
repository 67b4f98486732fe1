// directivity/SeriesDlg.cpp — the controls of the series recording and their commands.
#include "ui/DialogHelpers.h"
#include "directivity/SeriesDlg.h"

#include <chrono>
#include <filesystem>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessages.h"
#include "audio/SoundMessagesWx.h"
#include "core/MeterSettingsRecords.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "directivity/Et250Link.h"
#include "directivity/SeriesFrExport.h"
#include "ir/LastMeasurementPage.h"
#include "ir/MlsPage.h"
#include "ir/MlsPageSteps.h"
#include "ir/NoisePage.h"
#include "ir/NoisePageSteps.h"
#include "ir/PirFlowSamplesLost.h"
#include "ir/PirMeasSheet.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "ir/SweepPage.h"
#include "ir/SweepPageSteps.h"
#include "platform/AtomicFile.h"
#include "platform/UserMessages.h"
#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"
#include "ui/GraphImage.h"

namespace {

// Runs the dialog that records impulse responses over a series of turntable angles. The dialog is
// the host that series_ calls for moves, pauses, measuring and saving, and also the page view that
// a PirPageFlow reports to. Record reads the controls and starts series_; StartMeasurement builds
// a flow for the chosen generator, timer and sound events drive it, and ResultDelivered hands
// control back to series_. One generator number indexes both steps_ and results_. Closing stores
// the settings and stops the timers and streams.
constexpr int kNoise = 0;
constexpr int kSweep = 1;
constexpr int kMls = 2;

// The steady clock does not follow changes of the system time, so these cannot stretch or cut a
// pause. Only the difference of two readings has a meaning.
double SecondsNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string Text(const wxTextCtrl* edit) { return edit->GetValue().utf8_string(); }

// The outside driver runs while the dialog's window stays painted.
TurntableProgramRunner ModalRunner() {
    return [](const std::vector<std::string>& arguments, const std::string& folder) {
        return RunProgramAndWaitModal(arguments, folder, false);
    };
}

} // namespace

// Fills series_ from the stored settings first, because the edits take their initial text from it.
// The view may be null: the dialog then has no parent, and SaveResponse and
// ExportFrequencyResponse return false.
CDlgSpatialIrRec::CDlgSpatialIrRec(CPirView* view, CEt250Link& link)
    : wxDialog(view ? view->Canvas() : nullptr, kDialogId, "Record Spatial IR Group"), view_(view), link_(link),
      series_(static_cast<SeriesHost&>(*this)) {
    const SpatialRecordingSettings* settings = GetSpatialRecordingSettings();
    const TurntableSettings* turntable = GetTurntableSettings();
    series_.Folder = settings->DestinationDir;
    series_.Base = settings->FileBaseName;
    series_.Start = settings->FirstCount;
    // AngleValue holds the stop angle and SecondValue the step. StoreSettings writes them back in
    // the same pairing, so the two places must change together.
    series_.Stop = settings->AngleValue;
    series_.Step = settings->SecondValue;
    series_.PauseSeconds = settings->PauseTime;
    // A stored mode or generator outside the known values falls back to manual stepping or
    // periodic noise. generator_ must stay within 0 to 2, as it is used as an array index.
    series_.Mode = settings->AutoMode == kSeriesAutomatic ? kSeriesAutomatic : kSeriesManual;
    generator_ = settings->GenType >= kNoise && settings->GenType <= kMls ? settings->GenType : kNoise;
    series_.Driver.DriverType = turntable->DriverType;
    series_.Driver.DriverPath = turntable->DriverProgramPath;
    series_.Driver.DriverFolder = DriverFolderOf(turntable->DriverProgramPath);

    // Noise and MLS both take the generator work buffer, the sweep the excitation buffer. The
    // buffers are set before the steps below are built on these results.
    results_[kNoise].ResultSamples = GetGeneratorWorkBuffer();
    results_[kSweep].ResultSamples = GetExcitationBuffer();
    results_[kMls].ResultSamples = GetGeneratorWorkBuffer();
    steps_[kNoise] = std::make_unique<NoisePageSteps>(results_[kNoise], this);
    steps_[kSweep] = std::make_unique<SweepPageSteps>(results_[kSweep], this);
    steps_[kMls] = std::make_unique<MlsPageSteps>(results_[kMls], GetRightRecordBuffer(), this);

    auto* top = new wxBoxSizer(wxVERTICAL);
    // The paths and names are shortened in the middle when long, never squeezed.
    auto* driverRow = new wxBoxSizer(wxHORIZONTAL);
    driverRow->Add(new wxStaticText(this, wxID_ANY, "Turntable driver:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    driverText_ = new wxStaticText(this, ID_DRIVER_TEXT, "", wxDefaultPosition, wxSize(360, -1), wxST_ELLIPSIZE_MIDDLE);
    driverRow->Add(driverText_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    disableDriver_ = new wxCheckBox(this, ID_DISABLE_DRIVER, "Disable Driver Program");
    driverRow->Add(disableDriver_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    top->Add(driverRow, 0, wxEXPAND);

    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    folderRow->Add(new wxButton(this, ID_BROWSE_FOLDER, "<<", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0, wxALL, 4);
    folderText_ = new wxStaticText(this, ID_FOLDER_TEXT, "", wxDefaultPosition, wxSize(420, -1), wxST_ELLIPSIZE_MIDDLE);
    folderRow->Add(folderText_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    top->Add(folderRow, 0, wxEXPAND);

    auto* grid = new wxFlexGridSizer(2, wxSize(6, 4));
    // One call adds a label and an edit, which is one row of the two-column grid, so the order of
    // the calls is the order on screen.
    auto addEdit = [&](int id, const char* label, const std::string& value) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* edit = new wxTextCtrl(this, id, wxString::FromUTF8(value));
        grid->Add(edit, 0, wxEXPAND);
        return edit;
    };
    base_ = addEdit(ID_BASE, "Filename base_hor/_ver:", series_.Base);
    start_ = addEdit(ID_START, "Start", std::to_string(series_.Start));
    step_ = addEdit(ID_STEP, "Step", std::to_string(series_.Step));
    stop_ = addEdit(ID_STOP, "Stop", std::to_string(series_.Stop));
    grid->Add(new wxStaticText(this, wxID_ANY, "Generator"), 0, wxALIGN_CENTER_VERTICAL);
    // The entries must keep the order of kNoise, kSweep and kMls, because the selection index
    // becomes generator_ unchanged.
    const wxString generators[] = {"Periodic Noise", "Swept Sine", "MLS "};
    generatorChoice_ = new wxChoice(this, ID_GENERATOR, wxDefaultPosition, wxDefaultSize, 3, generators);
    generatorChoice_->SetSelection(generator_);
    grid->Add(generatorChoice_);
    grid->Add(new wxStaticText(this, wxID_ANY, "Stepping mode"), 0, wxALIGN_CENTER_VERTICAL);
    // The mode value doubles as the selection index, here and in ReadControls, so the order must
    // agree with kSeriesManual and kSeriesAutomatic.
    const wxString modes[] = {"Manual", "Automatic"};
    mode_ = new wxChoice(this, ID_MODE, wxDefaultPosition, wxDefaultSize, 2, modes);
    mode_->SetSelection(series_.Mode);
    grid->Add(mode_);
    pause_ = addEdit(ID_PAUSE, "Pause time (s)", std::to_string(series_.PauseSeconds));
    grid->Add(new wxStaticText(this, wxID_ANY, "Elapsed"), 0, wxALIGN_CENTER_VERTICAL);
    pauseElapsed_ = new wxStaticText(this, ID_PAUSE_ELAPSED, "0s");
    grid->Add(pauseElapsed_);
    top->Add(grid, 0, wxALL, 6);

    auto* frRow = new wxBoxSizer(wxHORIZONTAL);
    addOverlay_ = new wxCheckBox(this, ID_ADD_OVERLAY, "Add FR overlay");
    saveFrd_ = new wxCheckBox(this, ID_SAVE_FRD, "Save FRD");
    frRow->Add(addOverlay_, 0, wxALL, 4);
    frRow->Add(saveFrd_, 0, wxALL, 4);
    frRow->Add(new wxStaticText(this, ID_OVERLAY_INFO, "Add FR overlays using current\nFFT size, Delay,\nCursor and Marker position."),
               0, wxALL, 4);
    top->Add(frRow);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_TEST_SETUP, "Test/Setup"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, ID_GO_TO_ZERO, "Go to Zero"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, ID_SET_ZERO, "Set as Zero"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, ID_RECORD, "Record"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, ID_BREAK_STOP, "Break/Stop"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Close"), 0, wxALL, 4);
    top->Add(buttons);

    savedName_ = new wxStaticText(this, ID_SAVED_NAME, "", wxDefaultPosition, wxSize(360, -1), wxST_ELLIPSIZE_MIDDLE);
    top->Add(savedName_, 0, wxALL, 4);
    nextText_ = new wxStaticText(this, ID_NEXT_TEXT, kSeriesStartText);
    nextText_->SetFont(wxFont(20, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    nextText_->SetInitialSize(wxSize(360, -1));  // as high as the large font needs
    nextText_->SetForegroundColour(wxColour(0, 0, 192));
    top->Add(nextText_, 0, wxALL, 4);
    meter_ = new CPeakMeter(this, ID_METER, wxDefaultPosition, wxSize(360, 40));
    meter_->Setup(0, 90, 0);
    top->Add(meter_, 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(top);

    // The link stays open from its first good open to the program's end.
    if (series_.Driver.DriverType == kTurntableNetworkDriver) {
        // A link that is already open counts as success and is not opened again. A failed open
        // changes only the label; the dialog still comes up.
        const int code = link_.IsOpen() ? kEt250Ok
                                        : link_.Open(turntable->ComputerAddress, turntable->TurntableAddress,
                                                     turntable->Port);
        driverText_->SetLabel(code == kEt250Ok ? "ET250 : Successful OpenDriver command." : "ET250 internal driver ");
    } else {
        // With an error_code a failed lookup gives false instead of an exception, so a missing
        // driver program leaves the label empty.
        std::error_code error;
        if (std::filesystem::is_regular_file(series_.Driver.DriverPath, error))
            driverText_->SetLabel(wxString::FromUTF8(series_.Driver.DriverPath));
    }
    std::error_code error;
    // Only the label depends on the folder being there; series_.Folder keeps the stored path
    // either way.
    if (!series_.Folder.empty() && std::filesystem::is_directory(series_.Folder, error))
        folderText_->SetLabel(wxString::FromUTF8(series_.Folder));

    // SetOwner gives each timer its own generated id, so it has to come before the Bind calls that
    // read GetId.
    waitTimer_.SetOwner(this);
    pauseTimer_.SetOwner(this);
    // flow_ is null until the first measurement, so this handler and the sound handlers test it
    // before they pass an event on.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { if (flow_) flow_->OnWaitOver(); }, waitTimer_.GetId());
    Bind(wxEVT_TIMER, &CDlgSpatialIrRec::OnPauseTick, this, pauseTimer_.GetId());
    Bind(wxEVT_BUTTON, &CDlgSpatialIrRec::OnRecord, this, ID_RECORD);
    Bind(wxEVT_BUTTON, &CDlgSpatialIrRec::OnBreakStop, this, ID_BREAK_STOP);
    Bind(wxEVT_BUTTON, &CDlgSpatialIrRec::OnBrowseFolder, this, ID_BROWSE_FOLDER);
    Bind(wxEVT_BUTTON, &CDlgSpatialIrRec::OnTestSetup, this, ID_TEST_SETUP);
    Bind(wxEVT_BUTTON, &CDlgSpatialIrRec::OnGoToZero, this, ID_GO_TO_ZERO);
    Bind(wxEVT_BUTTON, &CDlgSpatialIrRec::OnSetZero, this, ID_SET_ZERO);
    // Close() raises wxEVT_CLOSE_WINDOW, so the button ends in OnClose as the window's own close
    // box does, and the settings are stored.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); }, wxID_CANCEL);
    Bind(wxEVT_CHOICE, &CDlgSpatialIrRec::OnChoiceChanged, this, ID_GENERATOR);
    Bind(wxEVT_CHOICE, &CDlgSpatialIrRec::OnChoiceChanged, this, ID_MODE);
    Bind(wxEVT_CLOSE_WINDOW, &CDlgSpatialIrRec::OnClose, this);
    Bind(wxEVT_SOUND_BLOCK_READY, [this](wxThreadEvent&) { if (flow_) flow_->OnBlock(); });
    Bind(wxEVT_SOUND_FINISHED, [this](wxThreadEvent&) { if (flow_) flow_->OnFinished(); });
    Bind(wxEVT_SOUND_PEAKS, [this](wxThreadEvent&) {
        if (flow_)
            flow_->OnPeaks(SoundGetLeftPeak(), SoundGetRightPeak(), SoundGetHeldLeftPeak(), SoundGetHeldRightPeak());
    });
    // A server gone or samples lost under a step end the series as Break/Stop does: the step
    // in progress is not saved, the steps saved before stay. A step that samples lost spoiled
    // once is measured again at its angle first.
    StopRunsOnStreamTrouble(
        *this, [this] { return flow_ && flow_->Measuring(); },
        [this] {
            // OnBreakStop does not look at its event, so a bare one is enough to take the button's
            // path.
            wxCommandEvent stop(wxEVT_BUTTON, ID_BREAK_STOP);
            OnBreakStop(stop);
        },
        [this] { return MeasureAgainIfSpoiled(flow_.get()); });
    // Enter does not close the dialog: a series runs for a long time. Esc is Cancel.
    SetDefaultItem(nullptr);
    EscapeClosesDialog(this);
}

CDlgSpatialIrRec::~CDlgSpatialIrRec() {
    waitTimer_.Stop();
    pauseTimer_.Stop();
    // The engine writes into the steps' buffers while it measures for them.
    if (flow_ && flow_->Measuring())
        flow_->Cancel();
    SoundUnregisterWindow(this);
}

// The folder reaches series_ at once, but the stored settings only when the dialog closes.
void CDlgSpatialIrRec::TakeFolder(const std::string& folder) {
    series_.Folder = folder;
    folderText_->SetLabel(wxString::FromUTF8(folder));
}

// Reads Start, Step, Stop and Pause in that order straight into series_, and stops at the first
// refused number. A Step of 200 exceeds 180: the new Start is then already taken, while Stop, the
// pause, the base name, the mode and the generator keep their former values.
bool CDlgSpatialIrRec::ReadControls() {
    struct Edit {
        wxTextCtrl* edit;
        int low, high;
        int* value;
    };
    for (const Edit& e : {Edit{start_, -360, 360, &series_.Start}, Edit{step_, -180, 180, &series_.Step},
                          Edit{stop_, -360, 360, &series_.Stop}, Edit{pause_, 0, 100, &series_.PauseSeconds}}) {
        std::string message;
        if (!ReadIntegerEdit(Text(e.edit), e.low, e.high, e.value, &message)) {
            RefuseEdit(e.edit, message);
            return false;
        }
    }
    series_.Base = Text(base_);
    series_.DisableDriver = disableDriver_->GetValue();
    series_.AddOverlay = addOverlay_->GetValue();
    series_.SaveFrd = saveFrd_->GetValue();
    series_.Mode = mode_->GetSelection() == kSeriesAutomatic ? kSeriesAutomatic : kSeriesManual;
    // With no entry selected GetSelection gives -1, which must not become an array index.
    generator_ = generatorChoice_->GetSelection() < 0 ? kNoise : generatorChoice_->GetSelection();
    return true;
}

// Stores the members, not the controls, so ReadControls has to run first if the latest edits are
// to be kept.
void CDlgSpatialIrRec::StoreSettings() {
    SpatialRecordingSettings* settings = GetSpatialRecordingSettings();
    settings->DestinationDir = series_.Folder;
    settings->FileBaseName = series_.Base;
    settings->FirstCount = series_.Start;
    settings->AngleValue = series_.Stop;
    settings->SecondValue = series_.Step;
    settings->PauseTime = series_.PauseSeconds;
    settings->GenType = generator_;
    settings->AutoMode = series_.Mode;
}

// Shared by break, a changed choice and closing. The measurement is cancelled before the streams
// are closed, so that the flow is not left measuring on closed ones. It can be called with no flow
// or with nothing open.
void CDlgSpatialIrRec::CloseStreams() {
    waitTimer_.Stop();
    pauseTimer_.Stop();
    if (flow_ && flow_->Measuring())
        flow_->Cancel();
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
}

// Serves the button and also the steps that QueueNextRecord asks for, so the controls are read
// again each time and an edit made between steps counts. A refused number ends here without a call
// to series_.
void CDlgSpatialIrRec::OnRecord(wxCommandEvent&) {
    if (!ReadControls())
        return;
    meter_->ResetPeakHold();
    series_.Record();
}

void CDlgSpatialIrRec::OnBreakStop(wxCommandEvent&) {
    // Stopped before anything else, so that a pending pause cannot continue the series through
    // PauseOver after the break.
    pauseTimer_.Stop();
    pauseElapsed_->SetLabel("0s");
    // What was measured so far is not saved: the response belongs to no finished step.
    if (flow_ && flow_->Measuring())
        flow_->Cancel();
    series_.BreakStop();
    CloseStreams();
}

void CDlgSpatialIrRec::OnBrowseFolder(wxCommandEvent&) {
    wxDirDialog dialog(this, "Destination folder", wxString::FromUTF8(series_.Folder), wxDD_DEFAULT_STYLE);
    if (dialog.ShowModal() == wxID_OK)
        TakeFolder(dialog.GetPath().utf8_string());
}

void CDlgSpatialIrRec::OnTestSetup(wxCommandEvent&) {
    CPirMeasSheet sheet("Impulse response measurement / Signal recording", this, generator_);
    // The pages are children of the sheet's book control, which deletes them, so they are not
    // deleted here.
    auto* noise = new CNoisePage(sheet.GetBookCtrl());
    auto* sweep = new CSweepPage(sheet.GetBookCtrl());
    auto* mls = new CMlsPage(sheet.GetBookCtrl());
    // The pages are added in the order of kNoise, kSweep and kMls, so the active page's index is
    // the generator number that is checked and remembered below.
    sheet.AddPage(noise, "Periodic Noise");
    sheet.AddPage(sweep, "Sweep");
    sheet.AddPage(mls, "MLS");
    if (sheet.ShowModal() != wxID_OK)
        return;
    if (sheet.ActivePageIndex >= kNoise && sheet.ActivePageIndex <= kMls)
        LastMeasurementPage() = sheet.ActivePageIndex;
    // The result belongs to the active page, so it must be handed over before the sheet goes out
    // of scope. An unfinished measurement leaves the view unchanged.
    if (sheet.ActivePage && sheet.ActivePage->ResultReady == 1 && view_)
        view_->TakeMeasurement(sheet.ActivePage->ResultHeader, sheet.ActivePage->ResultSamples,
                               sheet.ActivePage->MaxLeftPeak, sheet.ActivePage->MaxRightPeak);
}

void CDlgSpatialIrRec::OnGoToZero(wxCommandEvent&) {
    if (!ReadControls() || series_.DisableDriver)
        return;
    // Locked during the move, so that these buttons cannot start a second move or a recording
    // while the driver runs.
    EnableControls(false);
    // With the network driver a failed move brings two messages: the reason from MoveTurntable,
    // then this general one.
    if (MoveTurntable(0) != 0)
        ShowMessage(kSeriesMoveFailedMessage);
    EnableControls(true);
}

void CDlgSpatialIrRec::OnSetZero(wxCommandEvent&) {
    if (!ReadControls())
        return;
    const int code = SetTurntableZero(series_.Driver, link_, ModalRunner());
    // The failure is explained here for any driver type, since this call does not pass through
    // MoveTurntable.
    if (code != 0)
        ShowMessage(TurntableFailureText(code));
}

// Gives up a running series when the generator or the stepping mode changes. The result of
// ReadControls is not used, so a refused number does not hold back the reset; OnRecord reads the
// controls again before anything starts.
void CDlgSpatialIrRec::OnChoiceChanged(wxCommandEvent&) {
    ReadControls();
    CloseStreams();
    series_.Reset();
    meter_->SetLevels(1e-5f, 1e-5f);
    EnableControls(true);
}

// The elapsed time comes from the clock and not from counted ticks, so delayed ticks do not add
// up. With a pause of 5 s, a tick at 4.9 s updates the text, and the first one at or after 5.0 s
// ends the pause.
void CDlgSpatialIrRec::OnPauseTick(wxTimerEvent&) {
    const double elapsed = SecondsNow() - pauseStarted_;
    if (elapsed < pauseSeconds_) {
        pauseElapsed_->SetLabel(SeriesPauseText(elapsed));
        return;
    }
    // The timer repeats, so it is stopped before PauseOver; stopping it afterwards would also end
    // a pause started inside that call.
    pauseTimer_.Stop();
    pauseElapsed_->SetLabel("0s");
    series_.PauseOver();
}

// A refused number does not keep the dialog open: what was read up to it is stored, with the
// former values for the rest.
void CDlgSpatialIrRec::OnClose(wxCloseEvent&) {
    ReadControls();
    StoreSettings();
    CloseStreams();
    // EndModal is valid only for a dialog shown with ShowModal; otherwise the window is hidden and
    // stays alive.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

// Returns 0 for success. For drivers other than the network one a failure code goes back without a
// message, so the caller has to report it.
int CDlgSpatialIrRec::MoveTurntable(int angle) {
    const int code = MoveTurntableTo(series_.Driver, angle, link_, ModalRunner());
    // The move's own reason first; the series then says that it stopped.
    if (code != 0 && series_.Driver.DriverType == kTurntableNetworkDriver)
        ShowMessage(TurntableFailureText(code));
    return code;
}

// A timer keeps the dialog painted and its buttons alive while it waits.
void CDlgSpatialIrRec::StartPause(int seconds) {
    // OnPauseTick needs both the length and the start time, so they are set before the timer runs.
    // Even a pause of 0 s ends at the first tick, not inside this call.
    pauseSeconds_ = seconds;
    pauseStarted_ = SecondsNow();
    pauseElapsed_->SetLabel(SeriesPauseText(0));
    pauseTimer_.Start(kPauseTickMs);
}

void CDlgSpatialIrRec::StartMeasurement() {
    // The static_casts below rely on the constructor having put the matching type at each index of
    // steps_.
    PirPageSteps& steps = *steps_[static_cast<std::size_t>(generator_)];
    // A single copy serves the rate comparison, the recorder and lastRate_, so all three see the
    // same rate.
    const PirMeasurementSettings live = *GetPirMeasurementSettings();
    // Each step reads the settings afresh, so a change made in Test/Setup counts from the next
    // step on; the converters get the long settling wait only when the rate changed.
    const bool rateChanged = live.SampleRate != lastRate_;
    if (generator_ == kNoise) {
        auto& recorder = static_cast<NoisePageSteps&>(steps).Recorder;
        recorder.Settings = live;
        recorder.FirstRecordWait = rateChanged ? 1 : 0;
    } else if (generator_ == kSweep) {
        auto& recorder = static_cast<SweepPageSteps&>(steps).Recorder;
        recorder.Settings = live;
        recorder.FirstRecordWait = rateChanged ? 1 : 0;
    } else {
        auto& recorder = static_cast<MlsPageSteps&>(steps).Recorder;
        recorder.Settings = live;
        recorder.FirstRecordWait = rateChanged ? 1 : 0;
    }
    // Updated after the comparison. Steps at 48000, 48000 and 96000 Hz give the second a
    // FirstRecordWait of 0 and the third 1.
    lastRate_ = live.SampleRate;
    // Cleared so that SaveResponse cannot take an earlier result for this step's if this one
    // delivers nothing.
    results_[static_cast<std::size_t>(generator_)].ResultReady = 0;
    // The assignment destroys the previous flow, so it must not happen while a method of that flow
    // is still running.
    flow_ = std::make_unique<PirPageFlow>(steps, static_cast<PirPageView&>(*this));
    flow_->Record();
}

// Hands the response to the view first and then writes the view's document, so the view has the
// new response even when the file cannot be written. It returns false without a view, without a
// finished result or after a failed write; only the last shows a message.
bool CDlgSpatialIrRec::SaveResponse(const std::string& path) {
    const PirMeasResult& result = results_[static_cast<std::size_t>(generator_)];
    if (!view_ || result.ResultReady != 1)
        return false;
    view_->TakeMeasurement(result.ResultHeader, result.ResultSamples, result.MaxLeftPeak, result.MaxRightPeak);
    CRtaDoc* doc = view_->Document();
    const bool saved = WriteFileAtomically(std::filesystem::path(path),
                                           [doc](std::ostream& out) { return doc->WriteRecord(out); });
    if (!saved) {
        ShowMessage("Can't create the file");
        return false;
    }
    // Done only after a successful write: the document takes the new name, tells its views and
    // counts as unmodified.
    doc->SetFilename(wxString::FromUTF8(path), true);
    doc->Modify(false);
    return true;
}

// Posts the next step to the event loop instead of calling OnRecord, so that the callbacks of the
// current flow can return first. A direct call from ResultDelivered could replace flow_ while that
// flow is still on the call stack.
void CDlgSpatialIrRec::QueueNextRecord() {
    CallAfter([this] {
        // The event is handed to the dialog itself, so it is handled even while the Record button
        // is disabled.
        wxCommandEvent record(wxEVT_BUTTON, ID_RECORD);
        record.SetEventObject(FindWindow(ID_RECORD));
        ProcessWindowEvent(record);
    });
}

// Break/Stop and Close are not in the list, so a running series can still be ended.
void CDlgSpatialIrRec::EnableControls(bool enable) {
    for (int id : {int(ID_BROWSE_FOLDER), int(ID_TEST_SETUP), int(ID_RECORD), int(ID_DISABLE_DRIVER),
                   int(ID_GO_TO_ZERO), int(ID_SET_ZERO), int(ID_GENERATOR)})
        if (wxWindow* w = FindWindow(id))
            w->Enable(enable);
}

void CDlgSpatialIrRec::EnableRecord(bool enable) { FindWindow(ID_RECORD)->Enable(enable); }

void CDlgSpatialIrRec::ShowSavedName(const std::string& name) { savedName_->SetLabel(wxString::FromUTF8(name)); }

void CDlgSpatialIrRec::ShowNextText(const std::string& text) { nextText_->SetLabel(wxString::FromUTF8(text)); }

// The leading :: selects the free function; without it the method would call itself endlessly.
void CDlgSpatialIrRec::ShowMessage(const std::string& text) { ::ShowMessage(text); }

// Empties the whole magnitude and phase overlay array, including overlays that did not come from
// this series.
void CDlgSpatialIrRec::ClearSeriesOverlays() {
    if (FrOverlayArray* overlays = GetFrOverlayArray(kFrMagnitudePhase))
        overlays->clear();
}

// Clears the check box only; ReadControls carries the change into series_.AddOverlay.
void CDlgSpatialIrRec::DropOverlayOption() { addOverlay_->SetValue(false); }

// Returns true only when an overlay was added, so false after saving just the FRD is no failure.
// The response is computed from the view's document, which must already hold the step, as it does
// after SaveResponse.
bool CDlgSpatialIrRec::ExportFrequencyResponse(const std::string& pirPath, bool saveFrd, bool addOverlay) {
    CRtaDoc* doc = view_ ? view_->Document() : nullptr;
    if (!doc)
        return false;
    int cursor = 0;
    int marker = -1;
    // Makes -1 certain when the view has no pair to give, whatever the call wrote into marker.
    if (!view_->CursorAndMarker(&cursor, &marker))
        marker = -1;
    FrResponse response;
    int gateLength = 0;
    PirAnalysisSettings* analysis = GetPirAnalysisSettings();
    const FrViewSettings* window = GetFrViewSettings();
    if (!SeriesFrequencyResponse(doc->Header, doc->Samples, cursor, marker, *analysis, window->Smoothing,
                                 window->LevelUnits, &response, &gateLength))
        return false;
    // Written to the shared analysis settings, so an export changes them beyond this dialog. A
    // failed analysis has already returned and leaves them alone.
    analysis->GateLength = gateLength;
    const std::filesystem::path path(pirPath);
    if (saveFrd) {
        std::filesystem::path frd = path;
        // replace_extension alters the path it is called on, hence the copy: step.pir gives
        // step.FRD in the same folder.
        WriteSeriesFrd(frd.replace_extension(".FRD").string(), response); // an unwritable file is passed over
    }
    if (!addOverlay)
        return false;
    FrOverlayArray* overlays = GetFrOverlayArray(kFrMagnitudePhase);
    // The count before the addition is passed, so the first overlay of an empty array gets 0. Its
    // name is the file name without folder and extension.
    overlays->push_back(SeriesOverlay(response, path.stem().string(), static_cast<int>(overlays->size()), gateLength));
    return true;
}

// Fires once and reaches OnWaitOver of the flow through the constructor's binding. A further call
// restarts a wait still running.
void CDlgSpatialIrRec::CallBackAfter(int ms) { waitTimer_.StartOnce(ms); }

void CDlgSpatialIrRec::CancelCallBack() { waitTimer_.Stop(); }

void CDlgSpatialIrRec::ShowLevels(float left, float right) { meter_->SetLevels(left, right); }

void CDlgSpatialIrRec::ResetPeakHold() { meter_->ResetPeakHold(); }

// The flow ends its step here, and series_ decides what follows.
void CDlgSpatialIrRec::ResultDelivered() { series_.Measured(); }

// The dialog lives for one ShowModal call, while the link is held outside it and can serve the
// next dialog.
void RunSpatialIrRecording(CPirView* view) {
    CDlgSpatialIrRec dialog(view, GetEt250Link());
    dialog.ShowModal();
}
