// tarvi/DistVStepView.cpp
#include "tarvi/DistVStepView.h"

#include "tarvi/DistVStepViewPar.h"
#include "steppedsine/DistortionOverlayList.h"
#include "steppedsine/TarviFormat.h"

#include <algorithm>
#include <cmath>

// Draws the distortion record and its overlays against voltage and moves the record's cursor.
// ApplySettings copies the graph settings into axes_, and BuildPlot turns the record, the overlays
// and axes_ into the plot. The cursor is kept in the shared record, not in the view. After a
// change to the graph settings ApplySettings has to run, or the old axes stay in use.
CDistVStepView::CDistVStepView(wxWindow* parent, wxWindowID id) : CVoltageStepGraphWindow(parent, id) {
    ApplySettings();
}

void CDistVStepView::ApplySettings() {
    const tarvi::VStepDistGraphSettings& s = *tarvi::GetVStepDistGraphSettings();
    axes_ = VoltageStepAxesFromSettings(s);
    UseTarviColors(tarvi::GetIsBWBkgColor() != 0, s.VStepDistThickLines != 0, s.VStepDistThickGrid != 0);
    Refresh();
}

VoltageStepPlot CDistVStepView::BuildPlot() const {
    const DistortionTarviData& r = GetDistortionTarviData();
    const std::vector<DistortionTarviData>& overlays = GetDistortionOverlays();
    // Read from the settings at each build, unlike the axes, which are the copy in axes_.
    const bool measured = tarvi::GetVStepDistGraphSettings()->VStepDistXmeasured != 0;
    VoltageStepPlot plot;
    plot.xAxis = {axes_.voltageLow, axes_.voltageHigh, axes_.logVoltage, 5, false};
    plot.yAxis = {axes_.distortionLow, axes_.distortionHigh, axes_.logDistortion, 10, false};
    plot.yTitle = "Distortion (%)";
    plot.xTitle = "Voltage (Vrms)";
    auto curveOf = [&](const DistortionTarviData& d, int colorIndex) {
        VoltageStepPlotCurve c;
        c.colorIndex = colorIndex;
        for (const VoltageStepPoint& p : VoltageStepCurve(d, axes_, measured)) {
            c.x.push_back(p.x);
            c.y.push_back(p.y);
        }
        return c;
    };
    plot.curves.push_back(curveOf(r, -1));
    // A hidden overlay adds no curve. Colour indexes wrap at 15, so 17 draws with colour 2.
    for (const DistortionTarviData& o : overlays)
        if (o.visible)
            plot.curves.push_back(curveOf(o, o.colorIndex % 15));
    // An empty record gets neither cursor nor readout. The clamp keeps a cursor beyond the data on
    // the last point: 12 in a record of 10 points reads point 9.
    if (r.count > 0) {
        const int i = std::clamp(r.cursor, 0, r.count - 1);
        const double x = VoltageStepXValues(r, measured)[i];
        // Zero or less has no place on a logarithmic axis, so the cursor is hidden there and the
        // max merely keeps log10 finite. At 10 V cursorX is 1 on a logarithmic axis and 10 on a
        // linear one.
        plot.hasCursor = !(axes_.logVoltage && x <= 0);
        plot.cursorX = axes_.logVoltage ? std::log10(std::max(x, 1e-30)) : x;
        plot.readout = VoltageStepCursorReadout(r, measured);
    }
    for (const VoltageStepLegendRow& row : VoltageStepLegend(r, overlays))
        plot.legend.push_back({row.text, row.colorIndex});
    return plot;
}

bool CDistVStepView::CursorAtWorldX(double worldX) {
    const bool measured = tarvi::GetVStepDistGraphSettings()->VStepDistXmeasured != 0;
    // Takes the same two switches as BuildPlot, so that worldX is read on the scale the plot was
    // drawn with. A negative result counts as no cursor set.
    return SetVoltageStepCursorFromWorldX(GetDistortionTarviData(), worldX, axes_.logVoltage, measured) >= 0;
}

void CDistVStepView::SetCursorFromX(int x) {
    if (CursorAtWorldX(WorldXAtPixel(x)))
        Redraw();
}

bool CDistVStepView::MoveCursor(int direction) { return MoveVoltageStepCursor(GetDistortionTarviData(), direction); }

void CDistVStepView::FitVoltageRange() {
    // The fit works on the settings themselves, so axes_ must be reloaded when it reports true.
    if (FitVoltageStepRange(GetDistortionTarviData(), *tarvi::GetVStepDistGraphSettings()))
        ApplySettings();
}

void CDistVStepView::AddOverlay() {
    AddDistortionOverlay(GetDistortionTarviData(), GetDistortionOverlays());
    Refresh();
}

bool CDistVStepView::ReplaceOverlay(int index) {
    const bool done = ReplaceDistortionOverlay(GetDistortionTarviData(), GetDistortionOverlays(), index);
    Refresh();
    return done;
}

std::string CDistVStepView::DocumentTitle() const { return tarvi::FileNameFromPath(GetDistortionTarviData().path); }

void CDistVStepView::OpenSetup() {
    CDistVStepViewPar setup(this, this);
    // OK has already stored the fields; only the reload of the axes is left to do here.
    if (setup.ShowModal() == wxID_OK)
        ApplySettings();
}
