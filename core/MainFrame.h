// core/MainFrame.h — Kelvo's main frame: menus, tool bar, status bar and dialog bars around
// the view of the current measurement mode, and the switch between the modes.
#pragma once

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

// A view that can turn its averaged transfer function into the document's impulse response
// (the frequency-response views), asked for when their mode is left for the impulse-response mode.
class IConvertToImpulseResponse {
public:
    virtual ~IConvertToImpulseResponse() = default;
    virtual void ConvertToImpulseResponse() = 0;
};

// What the frame's graph-style and pre-delay commands ask of the active view.
class IFrameGraphView {
public:
    virtual ~IFrameGraphView() = default;
    // Rebuild pens after a thick-line or thick-grid change.
    virtual void UpdateColors() = 0;
    virtual void UseBwColors() = 0;
    virtual void UseNormalColors() = 0;
    // The cursor and marker samples; false when the view shows no marker.
    virtual bool CursorAndMarker(int* cursor, int* marker) const = 0;
};

// What the frame's acquisition asks of the analyser and transfer-function views besides
// the graph-style operations: the side bar's steps and the graph setup. Averages restart
// on command 1070, which the frame posts to the view.
class IAnalyzerView {
public:
    virtual ~IAnalyzerView() = default;
    virtual void StepGraphTop(int delta) = 0;
    virtual void StepGraphRange(int delta) = 0;
    virtual void StepLowFrequency(int delta) = 0;
    virtual void StepHighFrequency(int delta) = 0;
    virtual void OnGraphSetup() = 0;
    // The view's own thick-line and thick-grid flags, set by the frame before UpdateColors.
    virtual void SetThickStyle(int thickLines, int thickGrid) = 0;
};

// Command the frame posts to the active view to restart its averaging.
inline constexpr int kCmdRestartAveraging = 1070;

// Opens a dialog of another folder modally over `parent` for the frame's current `mode`;
// true when it was confirmed.
using FrameDialogOpener = bool (*)(wxWindow* parent, int mode);

class CMainFrame : public wxDocParentFrame {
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
    void ShowPeakLevels(float left, float right);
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
    // The audio layer lies above this folder; it hands the frame the operation that closes
    // the output and the input when they are open.
    static void SetStreamCloser(void (*closer)());
    static void CloseStreams();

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
    void AttachViewWindow(wxView* view, wxWindow* window);
    void DetachViewWindow(wxView* view);
    wxWindow* ViewWindow(wxView* view) const;

    wxPanel* Bar(int dialogId) const;
    int ScreenDpi() const { return dpi_; }

private:
    void CreateToolBarForMode(int mode);
    void CreateStatusPanes();
    void CreateDialogBars();
    wxPanel* CreateAnalyzerBar();
    wxPanel* CreateFrBar();
    wxPanel* CreatePirBar();
    wxPanel* CreateGraphBar();
    wxPanel* CreatePirSideBar();
    void ShowBarsForMode(int mode);
    void SwitchMenu(int menuId);
    wxMenuBar* BuildMenuBar(int menuId);
    void RestorePlacement();
    void SavePlacement();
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
