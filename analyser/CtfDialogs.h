// analyser/CtfDialogs.h — the transfer-function graph setup (dialog 134) and the
// cross-correlation delay estimation (dialog 248) with its graph.
#pragma once

#include "analyser/CtfModel.h"
#include "analyser/TfCrossCorrModel.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/window.h>

#include <ctime>
#include <functional>
#include <string>

class CCtfView;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;
class wxToggleButton;
struct GraphCopyRequest;

// The view side of the graph setup: what the dialog starts from and where "&Update" goes.
// The single-channel view gives its own.
struct CtfGraphSetupTarget {
    std::function<CtfGraphSetupValues()> Current;
    std::function<void(const CtfGraphSetupValues&)> ApplyNow; // "&Update": applied and redrawn at once
    std::function<float()> FittedTop;
    std::function<void(float* low, float* high)> ViewAll;
    std::function<CtfGraphSetupValues()> Defaults;
};

// The graph setup of a transfer-function view's model: restyleNow rebuilds the pens and
// repaints at once; the defaults record (alive as long as the program) gives "&Default".
CtfGraphSetupTarget GraphSetupTargetFor(TfViewModel* model, std::function<void()> restyleNow,
                                        const FrViewSettings& defaults);

class CCtfViewPar : public wxDialog {
public:
    enum : int {
        kDialogId = 134,
        IDC_HIGH = 1049,
        IDC_LOW = 1047,
        IDC_TOP = 1045,
        IDC_RANGE = 1043,
        IDC_AXIS = 1021,
        IDC_SMOOTHING = 1023,
        IDC_UNITS = 1323,
        IDC_THICK_LINES = 1320,
        IDC_THICK_GRID = 1629,
        IDC_FIT = 1097,
        IDC_VIEW_ALL = 1052,
        IDC_DEFAULT = 1054,
        IDC_UPDATE = 1057,
    };
    CCtfViewPar(wxWindow* parent, CCtfView* view);
    CCtfViewPar(wxWindow* parent, CtfGraphSetupTarget target);

    CtfGraphSetupValues Values; // after OK: what the view takes

private:
    void Build();
    void ShowValues();
    // Reads and checks the edits; false (with the refusal shown) when one is out of range.
    bool ReadValues();
    void OnButton(wxCommandEvent& event);

    CtfGraphSetupTarget target_;
    wxTextCtrl* high_ = nullptr;
    wxTextCtrl* low_ = nullptr;
    wxTextCtrl* top_ = nullptr;
    wxTextCtrl* range_ = nullptr;
    wxChoice* axis_ = nullptr;
    wxChoice* smoothing_ = nullptr;
    wxChoice* units_ = nullptr;
    wxCheckBox* thickLines_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
};

// The correlation graph ("CorrCtrlClass"): draws a TfCrossCorrModel and forwards keys and mouse.
class CCrCorrGraph : public wxWindow {
public:
    CCrCorrGraph(wxWindow* parent, int id, TfCrossCorrModel* model);
    void Redraw();
    void SetBw(bool bw) { bw_ = bw; }
    bool Bw() const { return bw_; }
    int ThickLines = 0;
    int ThickGrid = 0;
    // The plot rectangle of the last layout.
    wxRect Plot() const { return plot_; }
    void Draw(wxDC& dc, const wxSize& size);
    // Plot rectangle and the model's plot size from the client size.
    void Relayout();

    // The read-out line of the last drawing: the cursor's text from the plot's left edge,
    // the gate's (empty without a marker) from the middle of the line.
    struct Readout {
        std::string cursorText;
        int cursorX = 0;
        std::string gateText;
        int gateX = 0;
    };
    const Readout& LastReadout() const { return readout_; }

private:
    void OnPaint(wxPaintEvent&);
    void OnSize(wxSizeEvent&);
    void OnKey(wxKeyEvent& e);
    void OnLeftDown(wxMouseEvent& e);
    void OnRightDown(wxMouseEvent& e);
    void OnMotion(wxMouseEvent& e);
    void OnUp(wxMouseEvent& e);

    TfCrossCorrModel* model_;
    wxRect plot_;
    int drag_ = 0; // 0 none, 1 cursor, 2 scroll, 3 offset, 4 marker
    int dragX_ = 0;
    int dragY_ = 0;
    bool bw_ = false;
    Readout readout_;
};

class CDlgCrossCorr : public wxDialog {
public:
    enum : int {
        kDialogId = 248,
        IDC_GRAPH = 1151,
        IDC_ACCEPT = 1389,
        IDC_DELAY = 1390,
        IDC_GAIN_SPIN = 1312,
        IDC_GAIN_MAX = 1083,
        IDC_GAIN_MIN = 1084,
        IDC_ZOOM_SPIN = 1085,
        IDC_ZOOM_MAX = 1087,
        IDC_ZOOM_MIN = 1088,
        IDC_SCROLL_SPIN = 1086,
        ID_EXPORT = 165,
        ID_COPY = 57634,
        ID_BW = 37545,
        ID_THICK_LINES = 37689,
        ID_THICK_GRID = 37878,
        ID_COPY_WINDOW = 37736,
        ID_COPY_WINDOW_SAVE = 37866,
    };
    // G: the averaged cross spectrum (n floats, packed); the correlation goes to r (n floats).
    CDlgCrossCorr(wxWindow* parent, const float* G, int n, int fs, float* r);
    CDlgCrossCorr(wxWindow* parent, CCtfView* view);

    bool Accepted = false;
    float AcceptedDelayMs = 0;
    TfCrossCorrModel& Model() { return model_; }
    CCrCorrGraph* Graph() { return graph_; }
    // Writes "xcorr.txt" to a chosen path; "Cant create file" when it cannot be created.
    bool ExportTo(const std::string& path);
    void OnAccept(wxCommandEvent&);

    // "&Copy": the graph at its window size with the copy dialog's date and title lines,
    // made at `now`; CopyGraph hands it to the request's targets.
    wxBitmap MakeCopyBitmap(const GraphCopyRequest& request, std::time_t now);
    void CopyGraph(const GraphCopyRequest& request);
    // How an image goes to a file; by default the save dialog.
    std::function<void(const wxBitmap&)> SaveImage;

    // The check mark of "Thick &Lines" (37689) or "Thick &Grid" (37878) as it shows.
    bool IsChecked(int command) const;

private:
    void OnCommand(wxCommandEvent& event);
    // The check marks follow the graph's flags.
    void UpdateChecks();

    TfCrossCorrModel model_;
    CCrCorrGraph* graph_ = nullptr;
    wxToggleButton* thickLinesCheck_ = nullptr;
    wxToggleButton* thickGridCheck_ = nullptr;
};
