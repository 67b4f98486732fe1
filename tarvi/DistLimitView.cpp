// tarvi/DistLimitView.cpp
#include "tarvi/DistLimitView.h"

#include "tarvi/DistLimitPar.h"
#include "steppedsine/SweepOverlayList.h"

#include <wx/dc.h>

#include <algorithm>
#include <cmath>

// Turns the distortion-limited record and its overlays into a plot description for the common
// graph window. ApplySettings() converts the stored view settings into axes_, and BuildPlot()
// combines these with the records as they are at that moment. A changed setting therefore shows
// after ApplySettings(), while changed data needs just a repaint. The cursor position is kept in
// the record itself, not in the view.
CDistLimitView::CDistLimitView(wxWindow* parent, wxWindowID id)
    : CVoltageStepGraphWindow(parent, id), levelTitle_(DistLimitLevelTitle(tarvi::GetDeviceSettings()->UseMic != 0)) {
    ApplySettings();
}

void CDistLimitView::ApplySettings() {
    const tarvi::DLimitViewSettings& s = *tarvi::GetDLimitViewSettings();
    axes_ = DistLimitAxesFromSettings(s);
    UseTarviColors(tarvi::GetIsBWBkgColor() != 0, s.DLimitVievThickLines != 0, s.DLimitVievThickGrid != 0);
    Refresh();
}

VoltageStepPlot CDistLimitView::BuildPlot() const {
    const SplDistLimitData& r = GetSplDistLimitData();
    VoltageStepPlot plot;
    plot.xAxis.low = axes_.frequencyLow;
    plot.xAxis.high = axes_.frequencyHigh;
    plot.xAxis.log = true;
    plot.xAxis.frequencyLabels = true;
    // The lines at 2 and 5 times a decade carry labels too, on a plot at least 300 pixels
    // wide, from 1 Hz up, over at most a factor 20000.
    plot.xAxis.subGridLabelMaxSpan = 20000;
    plot.xAxis.subGridLabelMinLow = 1;
    plot.yAxis.low = axes_.levelLow;
    plot.yAxis.high = axes_.levelHigh;
    plot.yAxis.linearDivisions = 10;
    plot.yAxis.labelFormat = "%.2f";
    plot.yTitle = levelTitle_;
    plot.xTitle = "F(Hz)";
    plot.programMark = false;
    if (axes_.showExcitation) {
        plot.hasRightAxis = true;
        // Copies the finished level axis, so both scales share ten divisions and the label format;
        // only the range is then replaced. Setting up the left axis later would leave the two
        // different.
        plot.rightAxis = plot.yAxis;
        plot.rightAxis.low = axes_.excitationLow;
        plot.rightAxis.high = axes_.excitationHigh;
        plot.topRightTitle = "Excitation (dBV)";
    }
    auto add = [&plot](const DistLimitCurve& c, int colorIndex, int pen) {
        VoltageStepPlotCurve curve;
        curve.x = c.x;
        curve.y = c.y;
        curve.colorIndex = colorIndex;
        // A negative colorIndex marks the record's own curves, which take their pen number as
        // plotColor. Overlays get -1 there and are coloured by index.
        curve.plotColor = colorIndex < 0 ? pen : -1;
        plot.curves.push_back(std::move(curve));
    };
    add(DistLimitLevelCurve(r, axes_), -1, 0);
    add(DistLimitExcitationCurve(r, axes_), -1, 1);
    // Hidden overlays are skipped, and visible ones add their level curve without excitation. The
    // remainder keeps the colour within 15 entries: 17 becomes 2.
    for (const SplDistLimitData& o : GetSplDistLimitOverlays())
        if (o.visible)
            add(DistLimitLevelCurve(o, axes_), o.colorIndex % 15, 0);
    if (r.count > 0) {
        // The clamp keeps a cursor left outside the record within it; the count test above makes
        // count - 1 a valid index.
        const float f = r.frequency[std::clamp(r.cursor, 0, r.count - 1)];
        plot.hasCursor = f > 0;
        // The x axis is logarithmic, so 1000 Hz lies at 3. The floor keeps the logarithm finite
        // for a zero frequency, where hasCursor is already false.
        plot.cursorX = std::log10(std::max(f, 1e-30f));
        plot.readout = DistLimitCursorReadout(r, axes_.showExcitation);
    }
    return plot;
}

bool CDistLimitView::CursorAtWorldX(double worldX) { return SetDistLimitCursorFromWorldX(GetSplDistLimitData(), worldX); }

bool CDistLimitView::MoveCursor(int direction) { return MoveDistLimitCursor(GetSplDistLimitData(), direction); }

void CDistLimitView::AddOverlay() {
    AddSweepOverlay(GetSplDistLimitData(), GetSplDistLimitOverlays());
    Refresh();
}

bool CDistLimitView::ReplaceOverlay(int index) {
    const bool done = ReplaceSweepOverlay(GetSplDistLimitData(), GetSplDistLimitOverlays(), index);
    // Repaints whether or not the replacement succeeded; the caller learns the outcome from the
    // result.
    Refresh();
    return done;
}

void CDistLimitView::OpenSetup() {
    // The view is both parent and target, so Update can repaint it while the dialog is open. OK
    // leaves applying to the lines below.
    CDistLimitPar setup(this, this);
    if (setup.ShowModal() == wxID_OK)
        ApplySettings();
}

// The line under the graph holds the date alone, at the plot's right edge; then the title.
void CDistLimitView::DrawCaption(wxDC& dc, const GraphCopyRequest& request, std::time_t now, int graphHeight,
                                 int lineHeight) {
    // The font must be set before the date is measured, or its right alignment would use the wrong
    // width.
    dc.SetFont(NormalFont());
    dc.SetTextForeground(ToWxColour(LabelText()));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int y = graphHeight;
    if (request.addFileNameAndDate) {
        const wxString stamp = CopyDateText(now, CopyDateFormat());
        // With the right edge at 600 and a stamp 120 wide, the text starts at 480. A stamp wider
        // than the plot starts at the plot's left edge instead.
        dc.DrawText(stamp, std::max(PlotRect().x, PlotRect().GetRight() - dc.GetTextExtent(stamp).x), y);
        // The title moves down only if the date was drawn: with height 400 and lines of 16 it sits
        // at 416, otherwise at 400.
        y += lineHeight;
    }
    if (!request.title.empty())
        dc.DrawText(wxString::FromUTF8(request.title), PlotRect().x, y);
}
