// directivity/SeriesDlg.h — "Record Spatial IR Group": records one impulse response per
// angle with periodic noise, a sweep or an MLS, turning the table between them, and saves
// each as base_deg<angle>.pir. The steps live in SeriesRecording; the measurements are the
// measurement pages' own steps, driven here without their pages.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "directivity/SeriesRecording.h"
#include "ir/PirMeasResult.h"
#include "ir/PirPageFlow.h"

class CEt250Link;
class CPeakMeter;
class CPirView;
class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

class CDlgSpatialIrRec : public wxDialog, private SeriesHost, private PirPageView {
public:
    enum : int {
        kDialogId = 303,
        ID_DRIVER_TEXT = 1584,
        ID_DISABLE_DRIVER = 1604,
        ID_BROWSE_FOLDER = 1257,
        ID_FOLDER_TEXT = 1585,
        ID_BASE = 1586,
        ID_START = 1587,
        ID_STEP = 1523,
        ID_STOP = 1588,
        ID_ADD_OVERLAY = 1601,
        ID_SAVE_FRD = 1606,
        ID_OVERLAY_INFO = 1603,
        ID_TEST_SETUP = 1596,
        ID_GENERATOR = 1046,
        ID_MODE = 1599,
        ID_PAUSE = 1594,
        ID_PAUSE_ELAPSED = 1600,
        ID_GO_TO_ZERO = 1605,
        ID_SET_ZERO = 1622,
        ID_RECORD = 1589,
        ID_BREAK_STOP = 1590,
        ID_SAVED_NAME = 1595,
        ID_NEXT_TEXT = 1653,
        ID_METER = 1598,
    };
    inline static constexpr int kPauseTickMs = 20;

    // The measured response goes into `view`'s document; the table turns through `link`.
    CDlgSpatialIrRec(CPirView* view, CEt250Link& link);
    ~CDlgSpatialIrRec() override;

    const SeriesRecording& Series() const { return series_; }
    // Takes a chosen destination folder as the folder picker does after OK.
    void TakeFolder(const std::string& folder);

private:
    // The controls into the series' fields; false after refusing an edit.
    bool ReadControls();
    void StoreSettings();
    void CloseStreams();

    void OnRecord(wxCommandEvent& event);
    void OnBreakStop(wxCommandEvent& event);
    void OnBrowseFolder(wxCommandEvent& event);
    void OnTestSetup(wxCommandEvent& event);
    void OnGoToZero(wxCommandEvent& event);
    void OnSetZero(wxCommandEvent& event);
    void OnChoiceChanged(wxCommandEvent& event);
    void OnPauseTick(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);

    // SeriesHost.
    int MoveTurntable(int angle) override;
    void StartPause(int seconds) override;
    void StartMeasurement() override;
    bool SaveResponse(const std::string& path) override;
    void QueueNextRecord() override;
    void EnableControls(bool enable) override;
    void EnableRecord(bool enable) override;
    void ShowSavedName(const std::string& name) override;
    void ShowNextText(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    void ClearSeriesOverlays() override;
    void DropOverlayOption() override;
    bool ExportFrequencyResponse(const std::string& pirPath, bool saveFrd, bool addOverlay) override;

    // PirPageView: the flow of the running measurement.
    void CallBackAfter(int ms) override;
    void CancelCallBack() override;
    void ShowMeasuring(bool) override {}
    void ShowLevels(float left, float right) override;
    void ResetPeakHold() override;
    void ShowProgress(const std::string&) override {}
    void ResultDelivered() override;

    CPirView* view_;
    CEt250Link& link_;
    SeriesRecording series_;
    int generator_ = 0;

    // One result and one set of steps per generator (noise, sweep, MLS).
    std::array<PirMeasResult, 3> results_{};
    std::array<std::unique_ptr<PirPageSteps>, 3> steps_;
    std::unique_ptr<PirPageFlow> flow_;
    int lastRate_ = 0; // of the previous measurement; 0 before the first

    wxTimer waitTimer_;
    wxTimer pauseTimer_;
    double pauseStarted_ = 0;
    int pauseSeconds_ = 0;

    wxStaticText* driverText_ = nullptr;
    wxCheckBox* disableDriver_ = nullptr;
    wxCheckBox* addOverlay_ = nullptr;
    wxCheckBox* saveFrd_ = nullptr;
    wxStaticText* folderText_ = nullptr;
    wxTextCtrl* base_ = nullptr;
    wxTextCtrl* start_ = nullptr;
    wxTextCtrl* step_ = nullptr;
    wxTextCtrl* stop_ = nullptr;
    wxChoice* generatorChoice_ = nullptr;
    wxChoice* mode_ = nullptr;
    wxTextCtrl* pause_ = nullptr;
    wxStaticText* pauseElapsed_ = nullptr;
    wxStaticText* savedName_ = nullptr;
    wxStaticText* nextText_ = nullptr;
    CPeakMeter* meter_ = nullptr;
};

// Runs the dialog modally over the view with the process-wide turntable link.
void RunSpatialIrRecording(CPirView* view);
