// tarvi/DisplaceView.cpp
#include "tarvi/DisplaceView.h"

#include "steppedsine/DisplaceViewModel.h"
#include "tarvi/DisplaceViewPar.h"
#include "steppedsine/TarviFormat.h"
#include "steppedsine/TarviSettings.h"

#include <algorithm>
#include <cmath>

namespace tarvi {

// Turns the shared displacement record and graph settings into a plot description for the base
// window, and turns mouse, key and dialog input into changes of the two. BuildPlot reads both
// afresh on each call, so a changed setting needs no more than a repaint. Drawing and cursor
// placement both take their axes from DisplaceAxesFromSettings, which keeps a click on the same
// scale as the curves. Colours and line widths are handed over together through UseTarviColors.
CDisplaceView::CDisplaceView(wxWindow* parent, wxWindowID id) : CVoltageStepGraphWindow(parent, id) {
    SetInitialSize(wxSize(480, 320));
    const DisplacementGraphSettings& g = *GetDisplacementGraphSettings();
    UseTarviColors(GetIsBWBkgColor() != 0, g.DisplacementThickLines != 0, g.DisplacementThickGrid != 0);
}

void CDisplaceView::Setup() {
    UseTarviColors(IsBwSet(), ThickLines(), ThickGrid());
    Redraw();
    Update();
}

void CDisplaceView::ApplySettings() { Refresh(); }

void CDisplaceView::FitVoltageRange() {
    if (FitDisplaceVoltageRange(GetDisplacementData(), *GetDisplacementGraphSettings()))
        ApplySettings();
}

void CDisplaceView::SetNormalColors() { UseTarviColors(false, ThickLines(), ThickGrid()); }
void CDisplaceView::SetBwColors() { UseTarviColors(true, ThickLines(), ThickGrid()); }

void CDisplaceView::ToggleBw() {
    // Neither colour setter asks for a repaint, hence the Redraw that follows.
    IsBwSet() ? SetNormalColors() : SetBwColors();
    Redraw();
}

void CDisplaceView::SetThickPen(bool on) {
    GetDisplacementGraphSettings()->DisplacementThickLines = on ? 1 : 0;
    // The new value goes in directly and the other two flags are read back, so changing one option
    // leaves the rest alone.
    UseTarviColors(IsBwSet(), on, ThickGrid());
    Redraw();
}

void CDisplaceView::SetThickGrid(bool on) {
    GetDisplacementGraphSettings()->DisplacementThickGrid = on ? 1 : 0;
    UseTarviColors(IsBwSet(), ThickLines(), on);
    Redraw();
}

VoltageStepPlot CDisplaceView::BuildPlot() const {
    const DisplacementData& record = GetDisplacementData();
    const DisplacementGraphSettings& g = *GetDisplacementGraphSettings();
    const DisplaceAxes axes = DisplaceAxesFromSettings(g);
    VoltageStepPlot plot;
    plot.xAxis = {axes.voltageLow, axes.voltageHigh, axes.logVoltage, 5, false};
    plot.yAxis = {axes.distortionLow, axes.distortionHigh, axes.logY, 10, false};
    plot.yTitle = "Distortion (%)";
    plot.xTitle = "Voltage (Vrms)";
    // The displacement scale shows only when there is a displacement to read on it.
    plot.hasRightAxis = record.displacementMeasured != 0;
    // Follows logY as well, so one option switches both vertical scales.
    plot.rightAxis = {axes.displacementLow, axes.displacementHigh, axes.logY, 10, false};
    if (plot.hasRightAxis)
        plot.topRightTitle = "Displacement (mm peak)";
    for (DisplaceCurve curve : DisplaceCurvesShown(record, g)) {
        VoltageStepPlotCurve c;
        // The enumerator's number serves as the colour index; the legend rows below pass the same
        // number.
        c.plotColor = static_cast<int>(curve);
        c.onRightAxis = curve == DisplaceCurve::Displacement;
        for (const DisplacePoint& p : DisplaceCurvePoints(record, curve, axes)) {
            c.x.push_back(p.x);
            c.y.push_back(p.y);
        }
        plot.curves.push_back(std::move(c));
    }
    // Keeps an empty record or an index out of range away from voltage[]: with count 5, indices 0
    // to 4 pass, while -1 and 5 skip cursor and readout.
    if (record.count > 0 && record.cursor >= 0 && record.cursor < record.count) {
        const double x = record.voltage[record.cursor];
        plot.hasCursor = !(axes.logVoltage && x <= 0);
        // On a log axis the cursor position is log10 of the voltage: 0.1 V gives -1, 10 V gives 1.
        // The floor of 1e-30 keeps the result finite for 0 V, where hasCursor is already false.
        plot.cursorX = axes.logVoltage ? std::log10(std::max(x, 1e-30)) : x;
        const DisplaceReadout readout = DisplaceCursorReadout(record, g);
        plot.readout = readout.first;
        plot.secondReadout = readout.second;
    }
    for (const DisplaceLegendRow& row : DisplaceLegend(record, g))
        plot.legend.push_back({row.text, -1, static_cast<int>(row.curve)});
    return plot;
}

bool CDisplaceView::CursorAtWorldX(double worldX) {
    const DisplaceAxes axes = DisplaceAxesFromSettings(*GetDisplacementGraphSettings());
    // A result of 0 counts as placed; only negative ones mean failure.
    return SetDisplaceCursorFromWorldX(GetDisplacementData(), worldX, axes.logVoltage) >= 0;
}

bool CDisplaceView::SetCursorFromX(int x) { return CursorAtWorldX(WorldXAtPixel(x)); }

bool CDisplaceView::MoveCursor(int direction) { return MoveDisplaceCursor(GetDisplacementData(), direction); }

void CDisplaceView::OpenSetup() {
    // Update calls the lambda while the dialog is still open; OK only closes it, so its repaint
    // follows ShowModal.
    CDisplaceViewPar dialog(this, [this] { ApplySettings(); });
    if (dialog.ShowModal() == wxID_OK)
        ApplySettings();
}

void CDisplaceView::CopyImage(const GraphCopyRequest& request) {
    CopyImage(request.title, request.sizeIndex, request.aspectCode, request.addFileNameAndDate, request.target);
}

std::string CDisplaceView::DocumentTitle() const { return FileNameFromPath(GetDisplacementData().path); }

}  // namespace tarvi
