// kelvo/MainFrame.h — Kelvo's main frame: menus, tool bar, status bar and dialog bars around
// the view of the current measurement mode, and the switch between the modes.
#pragma once

#include "audio/AveragedFrameCheck.h"
#include "ui/ViewHost.h"

#include <wx/docview.h>

#include <map>
#include <vector>

class SettingsStore;
class wxBoxSizer;
class wxPanel;
class wxToolBar;
class wxMenuBar;
class wxSpinEvent;
class wxThreadEvent;
class wxSysColourChangedEvent;

enum class BlockContinuation;

// Opens a dialog of another folder modally over `parent` for the frame's current `mode`;
// true when it was confirmed.
using FrameDialogOpener = bool (*)(wxWindow* parent, int mode);

class CMainFrame : public wxDocParentFrame, public IViewHost {
public:
    // Settings come from the application's store; `profile` replaces it (for a host other
    // than the application object).
    explicit CMainFrame(wxDocManager* manager, SettingsStore* profile = nullptr);
    ~CMainFrame() override;

    // The frame of the running program (nullptr before it exists).
    static CMainFrame* Get();

    int Mode = 32798;
    int AvgCounter = 0;
    int HasRun = 0;
    int BlockBusy = 0;
    int LongSettle = 1;
    float PeakLeft = 0;
    float PeakRight = 0;

    // Linear peaks (1.0 = digital full scale) into status panes 1 and 2.
    void ShowPeakLevels(float left, float right) override;
    void UpdatePirBar();
    // The inter-channel delay in ms into the active acquisition settings and bar 159's edit.
    void SetChannelDelay(float delayMs);
    // The analyser's settings in its mode, the frequency-response settings otherwise.
    struct AnalyzerSettings* GetActiveAnalyzerSettings() const;
    void UpdateAnalyzerBars();

    // Acquisition of the analyser and transfer-function modes: start a block capture with
    // its generator and settling wait; restart the views' averaging; start the generator.
    bool Run();
    void ResetAveraging();
    void StartGenerator();
    // Switches to mode `target` (a "Mode" command id). False when the mode's view could not
    // be created; the previous mode then stays complete: view, menu, bars and `Mode`.
    bool SwitchMode(int target);
    // "Save as PIR" once the path is chosen: the view's transfer function becomes the
    // document's impulse response, which is saved there and becomes the document's file.
    bool SaveAsPir(const wxString& path);
    // Closes the output and the input when they are open.
    static void CloseStreams();
    // What a close does before the window goes, which a termination signal also runs: the
    // streams stop and the placement goes into the settings store.
    void StopForExit();
    // The window's placement into the settings store, nothing stopped.
    void SavePlacement();

    // The dialogs of the Setup and Tools menus live in other folders; the program hands the
    // frame their openers before the frame is built. A command without one is disabled.
    static void SetDialogOpener(int commandId, FrameDialogOpener opener);
    // The menus a mode's view adds to its mode's menu bar (resource 130 or 144), after the
    // frame's own View menu.
    static void SetModeMenuAppender(int menuId, void (*appender)(wxMenuBar* bar));
    static bool HasDialogOpener(int commandId);
    static FrameDialogOpener DialogOpenerFor(int commandId);

    // Whether the mode's view is part of this build (only those are offered).
    static bool IsModeAvailable(int mode);

    // Views place their window into the frame's layout and take it out again.
    wxFrame* HostFrame() override { return this; }
    void AttachViewWindow(wxView* view, wxWindow* window) override;
    void DetachViewWindow(wxView* view) override;
    wxWindow* ViewWindow(wxView* view) const;

    // The dialog bar of that resource id, built on first use (hidden unless the current
    // mode shows it); nullptr for an id that is no bar.
    wxPanel* Bar(int dialogId);
    int ScreenDpi() const { return dpi_; }

private:
    AveragedFrameCheck averagedBlocks_;

    void CreateToolBarForMode(int mode);
    void CreateStatusPanes();
    void CreateDialogBars();
    wxPanel* CreateAnalyzerBar();
    wxPanel* CreateFrBar();
    wxPanel* CreatePirBar();
    wxPanel* CreateGraphBar();
    wxPanel* CreatePirSideBar();
    wxPanel** BarSlot(int dialogId);
    wxPanel* MakeBar(int dialogId);
    void ShowBarsForMode(int mode);
    void SwitchMenu(int menuId);
    wxMenuBar* BuildMenuBar(int menuId);
    void RestorePlacement();
    SettingsStore* Profile() const;
    wxView* ActiveView() const;

    void BindCommands();
    IFrameGraphView* GraphView() const;
    void OnDialogCommand(wxCommandEvent& event);
    void OnUpdateDialogCommand(wxUpdateUIEvent& event);
    void OnThickLines(wxCommandEvent& event);
    void OnThickGrid(wxCommandEvent& event);
    void OnUpdateThickLines(wxUpdateUIEvent& event);
    void OnUpdateThickGrid(wxUpdateUIEvent& event);
    void OnApplyToAllGraphs(wxCommandEvent& event);
    void OnColors(wxCommandEvent& event);
    void OnUse64bitFft(wxCommandEvent& event);
    void OnUpdateUse64bitFft(wxUpdateUIEvent& event);
    void OnCopyFrame(wxCommandEvent& event);
    void OnSaveAsPir(wxCommandEvent& event);
    void OnSystemColorsChanged(wxSysColourChangedEvent& event);
    void OnCopyFrameToFile(wxCommandEvent& event);
    void OnPirFftLength(wxCommandEvent& event);
    void OnPirWindow(wxCommandEvent& event);
    void OnSignalWindow(wxCommandEvent& event);
    void OnPreDelayText(wxCommandEvent& event);
    void OnPreDelayZero(wxCommandEvent& event);
    void OnPreDelayGet(wxCommandEvent& event);
    void RestyleView();
    // The thick-line and thick-grid flags of the current mode's graph record.
    void ModeThickFlags(int** thickLines, int** thickGrid) const;
    static void AppendModeMenus(int menuId, wxMenuBar* bar);
    void BindAcquisition();
    IAnalyzerView* AnalyzerView() const;
    class CRtaDoc* Document() const;
    void OnBlockReady(wxThreadEvent& event);
    // The next block's capture after one was taken (or left out): the same stream re-armed, a
    // new noise realisation on new streams, or the streams closed once the average is complete.
    void ContinueCapture(BlockContinuation next);
    // Whether a run is averaging blocks: samples lost under one spoil that block, not the run.
    bool AveragingBlocks() const;
    void OnRecorderRun(wxCommandEvent& event);
    void OnRecorderStop(wxCommandEvent& event);
    void OnGeneratorRun(wxCommandEvent& event);
    void OnGeneratorStop(wxCommandEvent& event);
    void OnResetButton(wxCommandEvent& event);
    void OnSideBarSpin(wxSpinEvent& event);
    void OnGraphSetup(wxCommandEvent& event);
    void OnAcquisitionChoice(wxCommandEvent& event);
    void OnDelayText(wxCommandEvent& event);
    void OnGeneratorSetup();
    // Closes the running streams, applies `change`, and starts again what ran before.
    template <typename Change>
    void RestartWith(Change change);
    void FocusView();

    void OnClose(wxCloseEvent& event);
    void OnModeCommand(wxCommandEvent& event);
    void OnUpdateModeCommand(wxUpdateUIEvent& event);
    void OnSizeOrMove(wxEvent& event);

    SettingsStore* profile_ = nullptr;
    int dpi_ = 96;
    wxBoxSizer* topBars_ = nullptr;
    wxBoxSizer* viewRow_ = nullptr;
    wxPanel* analyzerBar_ = nullptr;
    wxPanel* frBar_ = nullptr;
    wxPanel* pirBar_ = nullptr;
    wxPanel* pirSideBar_ = nullptr;
    wxPanel* graphBar_ = nullptr;
    wxRect normalRect_;
    struct PlacedView {
        wxView* view;
        wxWindow* window;
    };
    std::vector<PlacedView> viewWindows_;

    wxDECLARE_CLASS(CMainFrame);
    wxDECLARE_EVENT_TABLE();
};
