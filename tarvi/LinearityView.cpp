// tarvi/LinearityView.cpp
#include "tarvi/LinearityView.h"

#include "tarvi/LinearityViewPar.h"
#include "steppedsine/SteppedRunCore.h"
#include "steppedsine/SweepOverlayList.h"
#include "steppedsine/TarviFormat.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the current linearity record and its overlays into a plot, and changes the cursor, axis
// range and overlay list behind it. The records are program-wide data, so the view class adds no
// state of its own. BuildPlot and CursorAtWorldX derive the axes from the graph settings through
// the same helper, so a position is interpreted on the scale that is drawn. Line widths and
// colours work differently: ApplySettings pushes them into the base window and has to run again
// after they change.
LinearityAxes CurrentAxes() { return LinearityAxesFromSettings(*tarvi::GetLinearityGraphSettings()); }

const char* ResponseTitle(const LinearityAxes& axes) {
    if (axes.relative)
        return axes.logLog ? "Response (V/V)" : "Response (dBV/V)";
    return axes.logLog ? "Response (Vrms)" : "Response (dBVrms)";
}

}  // namespace

CLinearityView::CLinearityView(wxWindow* parent, wxWindowID id) : CVoltageStepGraphWindow(parent, id) {
    ApplySettings();
}

void CLinearityView::ApplySettings() {
    const tarvi::LinearityGraphSettings& s = *tarvi::GetLinearityGraphSettings();
    UseTarviColors(tarvi::GetIsBWBkgColor() != 0, s.LinearityThickLines != 0, s.LinearityThickGrid != 0);
    Refresh();
}

VoltageStepPlot CLinearityView::BuildPlot() const {
    const LinearityTarviData& r = GetLinearityTarviData();
    const std::vector<LinearityTarviData>& overlays = GetLinearityOverlays();
    const LinearityAxes axes = CurrentAxes();
    VoltageStepPlot plot;
    plot.xAxis = {axes.xLow, axes.xHigh, axes.logLog, 5, false};
    plot.yAxis = {axes.yLow, axes.yHigh, axes.logLog, 10, false};
    plot.yTitle = ResponseTitle(axes);
    plot.xTitle = axes.logLog ? "Excitation (Vrms)" : "Excitation (dBVrms)";
    plot.topRightTitle = "Linearity test";
    auto curveOf = [&](const LinearityTarviData& d, int colorIndex) {
        VoltageStepPlotCurve c;
        c.colorIndex = colorIndex;
        for (const VoltageStepPoint& p : LinearityCurve(d, axes)) {
            c.x.push_back(p.x);
            c.y.push_back(p.y);
        }
        return c;
    };
    // Index -1 sets the current record apart from the overlays, whose colour indices wrap at 15:
    // an overlay with index 17 is drawn with colour 2.
    plot.curves.push_back(curveOf(r, -1));
    for (const LinearityTarviData& o : overlays)
        if (o.visible)
            plot.curves.push_back(curveOf(o, o.colorIndex % 15));
    if (r.count > 0) {
        // The stored cursor may lie past the data, so it is held to the last usable point: count
        // 50 and cursor 80 give 49. The test for count above 0 keeps the upper bound from becoming
        // -1.
        const int i = std::clamp(r.cursor, 0, std::min(r.count, kSweepMaxPoints) - 1);
        const float x = r.excitation[i];
        // A log axis has no place for zero or negative volts, so the cursor is hidden there, and
        // the 1e-30 floor keeps log10 finite. An excitation of 0.1 V gives cursorX -1.
        plot.hasCursor = !(axes.logLog && x <= 0);
        plot.cursorX = axes.logLog ? std::log10(std::max(x, 1e-30f)) : SweepAmplitudeDb(x);
        plot.readout = LinearityCursorReadout(r, axes);
    }
    for (const VoltageStepLegendRow& row : SweepLegend(r, overlays))
        plot.legend.push_back({row.text, row.colorIndex});
    return plot;
}

bool CLinearityView::CursorAtWorldX(double worldX) {
    return SetLinearityCursorFromWorldX(GetLinearityTarviData(), worldX, CurrentAxes()) >= 0;
}

bool CLinearityView::MoveCursor(int direction) {
    LinearityTarviData& r = GetLinearityTarviData();
    return MoveSweepCursor(r.cursor, r.count, direction);
}

void CLinearityView::FitExcitationRange() {
    if (FitLinearityExcitationRange(GetLinearityTarviData(), *tarvi::GetLinearityGraphSettings()))
        Refresh();
}

void CLinearityView::AddOverlay() {
    AddSweepOverlay(GetLinearityTarviData(), GetLinearityOverlays());
    Refresh();
}

bool CLinearityView::ReplaceOverlay(int index) {
    const bool done = ReplaceSweepOverlay(GetLinearityTarviData(), GetLinearityOverlays(), index);
    Refresh();
    return done;
}

std::string CLinearityView::DocumentTitle() const { return tarvi::FileNameFromPath(GetLinearityTarviData().path); }

void CLinearityView::OpenSetup() {
    CLinearityViewPar setup(this, this);
    if (setup.ShowModal() == wxID_OK)
        ApplySettings();
}
