// ui/ViewHost.h — what a measurement view asks of the program's main frame, and what the frame
// asks of its views, so that views of any folder live in a frame that lies above them.
#pragma once

class wxFrame;
class wxView;
class wxWindow;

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

// The main frame as its views see it: a place for the view's window and the status bar's
// input levels.
class IViewHost {
public:
    virtual ~IViewHost() = default;
    // The frame window itself: the views' parent and their wxView frame.
    virtual wxFrame* HostFrame() = 0;
    // Views place their window into the frame's layout and take it out again.
    virtual void AttachViewWindow(wxView* view, wxWindow* window) = 0;
    virtual void DetachViewWindow(wxView* view) = 0;
    // Linear peaks (1.0 = digital full scale) into the status bar's level panes.
    virtual void ShowPeakLevels(float left, float right) = 0;
};

// The frame of the running program registers itself while it exists; nullptr before and after.
IViewHost* GetViewHost();
void SetViewHost(IViewHost* host);
