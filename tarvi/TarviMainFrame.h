// tarvi/TarviMainFrame.h — Tarvi's main frame: menus, tool bar, status bar with the
// input level panes, and the window placement kept in the settings.
#pragma once

#include "steppedsine/SteppedSineRun.h"

#include <wx/docview.h>

#include <memory>

class SettingsStore;
class wxThreadEvent;
class CTarviDoc;
class wxSpinEvent;
class wxToolBar;
class CHelpBook;

namespace tarvi {

class CTarviMeasureBar;

enum TarviMeasureCommand : int {
    ID_RUN = 32775,
    ID_STOP = 32776,
    ID_MEASUREMENTS = 32777,
    ID_DISTORTION_VS_AMPLITUDE = 32853,
    ID_PERCENT_DISTORTION = 32827,
    ID_APPLY_TO_ALL_GRAPHS = 32887,
    ID_COPY_FRAME = 32849,           // Ctrl+P
    ID_COPY_AND_SAVE_FRAME = 32878,  // Ctrl+Alt+P
};

class CMainFrame : public wxDocParentFrame {
public:
    // The placement is restored from and saved to `profile` ("MainFrmPos", "MainFrmMax").
    CMainFrame(wxDocManager* manager, SettingsStore* profile);
    ~CMainFrame() override;

    // The user manual "&User manual" opens: tarvi.htb beside the program.
    CHelpBook& HelpBook() { return *help_; }
    // What a close does before the window goes, which a termination signal also runs: the
    // streams stop and the placement goes into the settings store.
    void StopForExit();
    // The window's placement into the settings store, nothing stopped.
    void SavePlacement();

private:
    void CreateMenus();
    void CreateToolBarButtons();
    void BindDeviceDialogs();
    void CreateStatusPanes();
    void RestorePlacement();
    void OnFrCompensation(wxCommandEvent& event);
    void OnUpdateFrCompensation(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);
    // The graph bar takes the right edge and the view's canvas what is left.
    void LayoutClientArea(wxSizeEvent& event);
    void OnGraphBarSpin(wxSpinEvent& event);

    // The stepped-sine run and its controls.
    CTarviDoc* Document() const;
    void OnRun(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnMeasurements(wxCommandEvent& event);
    void OnDistortionVsAmplitude(wxCommandEvent& event);
    void OnPercentDistortion(wxCommandEvent& event);
    void OnApplyToAllGraphs(wxCommandEvent& event);
    void BindWindowCaptures();
    void OnUpdateIdle(wxUpdateUIEvent& event);
    void OnUpdateStop(wxUpdateUIEvent& event);
    void OnTimeRecord(wxCommandEvent& event);
    void OnUpdateTimeRecord(wxUpdateUIEvent& event);
    void OnEngineMessage(wxThreadEvent& event);
public:
    // The run the frame drives (the time-record window and tests read its last step).
    const SteppedSineRun& Run() const { return run_; }

private:
    SteppedSineRun run_;
    CTarviMeasureBar* measureBar_ = nullptr;

    SettingsStore* profile_;
    wxWindow* graphBar_ = nullptr;
    std::unique_ptr<CHelpBook> help_;
};

}  // namespace tarvi
