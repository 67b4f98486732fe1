// dunx/DunxMainFrame.h — Dunx's main frame: menus, tool bar, the measurement and
// graph-range bars, status bar with the input peak panes, the window placement kept in the
// settings, and the measurement commands with the engine's messages they receive.
#pragma once

#include "impedance/DunxMeasurement.h"

#include <wx/docview.h>

class CDunxDoc;
class CDunxView;
class wxSpinEvent;
class wxThreadEvent;

class SettingsStore;

namespace dunx {

class CMeasureBar;
class CRangeBar;

class CMainFrame : public wxDocParentFrame {
public:
    // The placement is restored from and saved to `profile` ("MainFrmPos", "MainFrmMax").
    CMainFrame(wxDocManager* manager, SettingsStore* profile);

    // Linear peaks (1.0 = digital full scale) into the "L" and "R" panes.
    void ShowPeakLevels(float left, float right);

    enum Command : int {
        ID_RECORD_START = 32772,
        ID_RECORD_STOP = 32774,
        ID_CALIBRATE = 32802,
        ID_AUDIO_DEVICES = 32771,
        ID_GENERATOR_MONITOR = 32791,
        ID_COPY_WINDOW = 40001,
        ID_COPY_AND_SAVE_WINDOW = 40015,
    };
    DunxMeasurement& Measurement() { return measurement_; }
    // True while a stepped-sine run goes on or the input is open.
    bool MeasurementActive() const;
    // What a close does before the window goes, which a termination signal also runs: the
    // streams stop and the placement goes into the settings store.
    void StopForExit();
    // The window's placement into the settings store, nothing stopped.
    void SavePlacement();

private:
    void CreateMenus();
    void CreateStatusPanes();
    void RestorePlacement();
    void OnClose(wxCloseEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);

    void CreateToolBarButtons();
    void LayoutClientArea(wxSizeEvent& event);
    CDunxDoc* Document() const;
    CDunxView* View() const;
    void SetRunning(bool running);
    void ClearDocumentForMeasurement();
    void ResetAveraging();
    void OnStart(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnUpdateStart(wxUpdateUIEvent& event);
    void OnUpdateStop(wxUpdateUIEvent& event);
    void OnUpdateWhileIdle(wxUpdateUIEvent& event);
    void OnCalibrate(wxCommandEvent& event);
    void OnAudioDevices(wxCommandEvent& event);
    void OnGeneratorMonitor(wxCommandEvent& event);
    void RestartGenerator();
    void OnEngineMessage(wxThreadEvent& event);
    void OnGeneratorType(wxCommandEvent& event);
    void OnAveragingType(wxCommandEvent& event);
    void OnAveragingReset(wxCommandEvent& event);
    void OnFrequencySpin(wxSpinEvent& event);
    void OnRangeSpin(wxSpinEvent& event);

    SettingsStore* profile_;
    DunxMeasurement measurement_;
    CMeasureBar* measureBar_ = nullptr;
    CRangeBar* rangeBar_ = nullptr;
};

}  // namespace dunx
