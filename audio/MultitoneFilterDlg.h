// audio/MultitoneFilterDlg.h — "Filter for Multisine Generator ": loads the multitone's
// output filter curve from a file or a preset and shows it in a graph.
#pragma once

#include "audio/MultitoneFilterDlgModel.h"
#include "ui/GraphHostDialog.h"

#include <functional>
#include <string>

class CMultitoneFilter;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

// The curve's points joined in log frequency, optionally with the 200-point interpolated
// curve, a cursor on one point and its read-out.
class CMultitoneFilterGraph : public CGraphWindow {
public:
    CMultitoneFilterGraph(wxWindow* parent, wxWindowID id, CMultitoneFilter* filter);

    void SetRangeDb(int rangeDb) { rangeDb_ = rangeDb; }
    void SetShowInterpolated(bool on) { showInterpolated_ = on; }
    FilterGraphAxes Axes() const;
    // Puts the cursor on the first point at or above the frequency under plot offset x.
    void PlaceCursorAt(int x);
    void MoveCursor(bool forward);
    void ReleaseKey() { step_.KeyUp(); }

protected:
    void DrawAxes(wxDC& dc) override;
    void DrawCurve(wxDC& dc) override;
    void DrawCursorAndMarker(wxDC& dc) override;
    void DrawZoomLabel(wxDC&) override {}

private:
    void OnKey(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);

    CMultitoneFilter* filter_;
    int rangeDb_ = 50;
    bool showInterpolated_ = false;
    FilterCursorStep step_;
};

class CDlgMultitoneFilter : public CGraphHostDialog {
public:
    enum : int {
        kDialogId = 361,
        ID_MENU = 341,
        ID_GRAPH = 1056,
        ID_NAME = 1042,
        ID_LOAD = 1044,
        ID_IEC = 1499,
        ID_CTA = 1257,
        ID_RANGE = 1060,
        ID_VALUES = 1319,
        ID_COPY = 1148,
    };
    explicit CDlgMultitoneFilter(wxWindow* parent);

    bool OnInitDialog() override;
    // Where a curve file comes from; by default the open-file dialog; empty cancels.
    std::function<std::string()> AskFileName;

    void OnLoad();
    void OnPreset(bool iec);
    void OnRange();
    void OnValues();
    CMultitoneFilterGraph* FilterGraph() const { return graph_; }
    wxMenu* CreateGraphMenu() override;

private:
    void CurveChanged();
    void OnBwBackground(wxCommandEvent& event) override;

    CMultitoneFilterGraph* graph_ = nullptr;
    wxTextCtrl* name_ = nullptr;
    wxChoice* range_ = nullptr;
    wxCheckBox* values_ = nullptr;
};

void OpenMultitoneFilterDlg(wxWindow* parent);
