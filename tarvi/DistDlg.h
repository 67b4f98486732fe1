// tarvi/DistDlg.h — "Distortion (%) vs. frequency": the harmonic distortion of the current
// record and of one overlay in percent against frequency, with range combos, curve choices,
// colour and pen options and the image copy. The numbers live in DistGraphModel.
#pragma once

#include "steppedsine/DistGraphModel.h"
#include "tarvi/TarviGraphTools.h"
#include "ui/GraphWindow.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxStaticBoxSizer;
class TarviDocData;

namespace tarvi {

class CDistGraph : public CGraphWindow {
public:
    CDistGraph(wxWindow* parent, DistGraphModel* model);
    ~CDistGraph() override;

    DistGraphModel& Dist() { return *dist_; }
    // Window, text and background colours from the set, pens rebuilt with solid grid lines;
    // the program-wide black-and-white choice is not changed.
    void SetNormalColors();
    void SetBwColors();
    bool IsBwSet() const { return bw_; }
    void SetThick(bool lines, bool grid);
    void RebuildPens();

    std::function<std::string()> Title;
    std::string DocumentTitle() const override { return Title ? Title() : std::string(); }
    // The first checked overlay, when one of its curves that the header names is shown.
    // The copy names the first checked overlay on its file line, "Ovr: " and the name, when
    // one of its THD, D2, D3 or D4 curves is shown.
    std::string CopyHeaderFileLineOverlay() const override;
    const char* CopyDateFormat() const override { return "%Y-%m-%d %H:%M:%S"; }

protected:
    void DrawGraph(wxDC& dc) override;
    void ComputeMargins(wxDC& dc) override;
    void ChooseFonts(const wxRect& client, wxFont* normal, wxFont* large) const override;
    bool BoldCopyFonts(int) const override { return false; }

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void DrawGrid(wxDC& dc, int cy);
    void DrawLegendAndMark(wxDC& dc, int cy);
    wxColour Word(int index) const;

    DistGraphModel* dist_;
    CGraphPens distPens_;
    bool bw_ = false;
    bool thickLines_ = false;
    bool thickGrid_ = false;
    bool painting_ = false;
    bool dragging_ = false;
};

class CDistDlg : public wxDialog {
public:
    // Computes the percentages of the current record and of the overlay drawn.
    CDistDlg(wxWindow* parent, TarviDocData* doc, const std::string& documentTitle);

    CDistGraph* Graph() { return graph_; }
    DistGraphModel& Model() { return model_; }

    void FitFrequency();
    void FitDistortion();
    void ToggleBw();

private:
    void BuildControls();
    void ShowRanges();
    void OnCurveCheck(int curve, bool on);
    void OnRangeChoice(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCopy();

    DistGraphModel model_;
    TarviDocData* doc_;
    CDistGraph* graph_ = nullptr;
    wxChoice* top_ = nullptr;
    wxChoice* bottom_ = nullptr;
    wxChoice* low_ = nullptr;
    wxChoice* high_ = nullptr;
    wxCheckBox* curves_[2 * kDistCurveCount] = {};
    wxCheckBox* thickPen_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
    wxStaticBoxSizer* overlayGroup_ = nullptr;
    int topIndex_ = 0, bottomIndex_ = 0, lowIndex_ = 0, highIndex_ = 0;
};

// Window ids of the dialog's controls, for the tests.
enum DistDlgIds : int {
    ID_DIST_GRAPH = 1051,
    ID_DIST_TOP = 1052,
    ID_DIST_BOTTOM = 1053,
    ID_DIST_FIT_DISTORTION = 1055,
    ID_DIST_LOW = 1056,
    ID_DIST_HIGH = 1057,
    ID_DIST_FIT_FREQUENCY = 1063,
    ID_DIST_COPY = 1043,
    ID_DIST_BW = 1136,
    ID_DIST_THICK_PEN = 1068,
    ID_DIST_THICK_GRID = 1070,
};
// The twelve curve boxes: THD, D2 .. D6+, then the overlay's.
inline constexpr int kDistCurveBoxIds[2 * kDistCurveCount] = {1069, 1074, 1080, 1081, 1093, 1101,
                                                              1079, 1082, 1083, 1084, 1100, 1102};

}  // namespace tarvi
