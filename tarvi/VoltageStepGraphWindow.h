// tarvi/VoltageStepGraphWindow.h — the graph of the measurements against voltage or
// level: log or linear axes, the current curve and its overlays, a cursor line with its
// readout below the plot, a legend and the program mark. What it draws comes from the member
// (BuildPlot), so each measurement keeps its own record and model; clicks, drags and the
// arrow keys go back to the member as world x and steps.
#pragma once

#include "tarvi/TarviGraphTools.h"
#include "steppedsine/TarviSettings.h"
#include "ui/GraphWindow.h"

#include <string>
#include <vector>

struct VoltageStepPlotAxis {
    double low = 0, high = 1;  // in the axis unit (not logarithms)
    bool log = false;
    int linearDivisions = 5;
    bool labelSubGrid = false;  // a log axis labels its lines 2 and 5 when there is room
    // Room for those labels: a span of at most this factor, from at least this low value.
    double subGridLabelMaxSpan = 1000;
    double subGridLabelMinLow = 0;
    const char* labelFormat = nullptr;  // printf format of the labels; none: the adaptive format
    bool frequencyLabels = false;       // "20", "1k", ... instead
};
struct VoltageStepPlotCurve {
    std::vector<double> x, y;  // world coordinates (decimal logarithms on log axes)
    int colorIndex = -1;       // -1 the first plot colour, else the overlay colour index
    int plotColor = -1;        // 0..5: that plot colour instead, for graphs of several measures
    bool onRightAxis = false;  // y is on the right axis's scale
};
struct VoltageStepPlot {
    VoltageStepPlotAxis xAxis, yAxis;
    std::string yTitle, xTitle;
    std::string topRightTitle;  // above the plot at its right; none when empty
    std::vector<VoltageStepPlotCurve> curves;  // the current record first
    bool hasCursor = false;
    double cursorX = 0;  // world
    std::string readout;
    struct LegendRow {
        std::string text;
        int colorIndex = -1;
        int plotColor = -1;  // as the curve's
    };
    std::vector<LegendRow> legend;  // empty: no legend
    // A second measure against the same grid: its axis labelled on the right at the left
    // axis's grid lines, its title (topRightTitle) above the right end of the plot.
    bool hasRightAxis = false;
    VoltageStepPlotAxis rightAxis;
    std::string secondReadout;  // a second readout line below the first
    bool programMark = true;   // the vertical program name right of the plot
};

class CVoltageStepGraphWindow : public CGraphWindow {
public:
    explicit CVoltageStepGraphWindow(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Colours, pens and thickness from Tarvi's sets and the graph's own line options.
    void UseTarviColors(bool bw, bool thickLines, bool thickGrid);
    bool IsBwSet() const { return bw_; }
    const tarvi::TarviColors& ColorSet() const;

    // The plot rectangle of the last paint (for tests and mouse mapping).
    const wxRect& PlotRect() const { return plot_; }
    // World x of a pixel column on the current x axis.
    double WorldXAtPixel(int x) const;

    // A captioned copy of the graph: size index 0 the window's size, else the image size
    // table; target 0 clipboard, 1 file, 2 both.
    bool CopyImage(const std::string& title, int sizeIndex, int aspectCode, bool fileNameAndDate, int target);

protected:
    virtual VoltageStepPlot BuildPlot() const = 0;
    // The member moves its cursor; true when it moved (the graph then repaints).
    virtual bool CursorAtWorldX(double worldX) = 0;
    virtual bool MoveCursor(int direction) = 0;
    virtual void OpenSetup() {}

    void DrawGraph(wxDC& dc) override;
    void ChooseFonts(const wxRect& client, wxFont* normal, wxFont* large) const override;
    bool BoldCopyFonts(int) const override { return false; }
    std::vector<CopyHeaderName> CopyHeaderOverlays() const override { return {}; }
    bool TryBefore(wxEvent& event) override;

private:
    void LayoutPlot(wxDC& dc, const VoltageStepPlot& plot);
    void DrawYAxis(wxDC& dc, const VoltageStepPlot& plot);
    void DrawXAxis(wxDC& dc, const VoltageStepPlotAxis& axis);
    void DrawLegend(wxDC& dc, const VoltageStepPlot& plot);
    wxColour Word(int index) const;
    const wxPen& CurvePen(int colorIndex) const;
    const wxPen& CurvePen(int colorIndex, int plotColor) const;
    int PixelX(double worldX) const;
    int PixelY(double worldY) const;
    void OnLeft(wxMouseEvent& event);
    void OnDrag(wxMouseEvent& event);
    void OnUp(wxMouseEvent& event);
    bool OnKey(wxKeyEvent& event);  // true when the key was an arrow
    void OnRight(wxMouseEvent& event);

    tarvi::CGraphPens pens_;
    bool bw_ = false;
    wxRect plot_{0, 0, 1, 1};
    double xLow_ = 0, xHigh_ = 1, yLow_ = 0, yHigh_ = 1;  // world limits of the last paint
    double rightLow_ = 0, rightHigh_ = 1;                  // and of the right axis
};
