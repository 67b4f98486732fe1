// The distortion-and-displacement graph in its dialog: a click and a drag place the cursor on
// the voltage under the mouse, the arrow keys move it within the points, the displacement is
// drawn against its own axis on the right (labelled only when measured), and Copy leaves a
// picture on the clipboard. A screenshot of the dialog is kept under artifacts/.
#include "steppedsine/VoltageSweepFixtures.h"

#include "tarvi/DisplaceDlg.h"
#include "tarvi/DisplaceView.h"
#include "steppedsine/TarviSettings.h"
#include "support/GuiWait.h"
#include "GraphDialogChecks.h"
#include "support/ModalDialogs.h"
#include "ui/GraphWindow.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/image.h>

#include <cmath>

namespace {

using namespace tarvi;

class DisplaceViewGui : public ::testing::Test {
protected:
    void SetUp() override {
        InitAllTarviSettings();
        DisplacementGraphSettings& g = *GetDisplacementGraphSettings();
        g.DisplacementLogXaxis = 0;
        g.DisplacementLogYaxis = 0;
        g.DisplacementVoltLow = 0;
        g.DisplacementVoltHigh = 1;
        g.DisplacementDistTop = 20;
        g.DisplacementDisplTop = 3;
        g.DisplacementShowD2D3 = 0;
        GetDisplacementData() = FixtureDisplacement();  // voltages 0.1, 0.2, 0.5, 1
    }
};

// Pixels in `area` of the image that differ from the colour at `background`.
int InkIn(const wxImage& image, const wxRect& area, const wxPoint& background) {
    const unsigned char r = image.GetRed(background.x, background.y), g = image.GetGreen(background.x, background.y),
                        b = image.GetBlue(background.x, background.y);
    int ink = 0;
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
            ink += image.GetRed(x, y) != r || image.GetGreen(x, y) != g || image.GetBlue(x, y) != b;
    return ink;
}

}  // namespace

TEST_F(DisplaceViewGui, ClicksDragsAndArrowKeysMoveTheCursorOverThePoints) {
    CDisplaceDlg dialog(nullptr);
    dialog.SetSize(900, 600);
    dialog.Show();
    dialog.Update();
    CDisplaceView& graph = *dialog.View();
    graph.RenderBitmap(wxSize(800, 400));  // lays the plot out as a paint would
    const wxRect plot = graph.PlotRect();
    ASSERT_GT(plot.width, 100);
    auto pixelOf = [&](double volts) { return plot.x + int(std::lround(volts * (plot.width - 1))); };
    DisplacementData& r = GetDisplacementData();

    EXPECT_TRUE(graph.SetCursorFromX(pixelOf(0.49)));
    EXPECT_EQ(r.cursor, 2);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(pixelOf(0.11), plot.y + plot.height / 2));
    down.SetLeftDown(true);
    graph.ProcessWindowEvent(down);
    EXPECT_EQ(r.cursor, 0);
    wxMouseEvent drag(wxEVT_MOTION);
    drag.SetPosition(wxPoint(pixelOf(0.19), plot.y + plot.height / 2));  // the first point at or above
    drag.SetLeftDown(true);
    graph.ProcessWindowEvent(drag);
    EXPECT_EQ(r.cursor, 1);
    wxMouseEvent up(wxEVT_LEFT_UP);
    graph.ProcessWindowEvent(up);
    wxMouseEvent outside(wxEVT_LEFT_DOWN);
    outside.SetPosition(wxPoint(plot.x - 5, plot.y + 5));
    graph.ProcessWindowEvent(outside);
    EXPECT_EQ(r.cursor, 1) << "a click beside the plot leaves the cursor";

    CheckArrowKeysStopAtTheEnds(graph, r.cursor, 3, 4, 5);
    dialog.Hide();
}

TEST_F(DisplaceViewGui, DisplacementIsDrawnAgainstItsOwnAxisAndCopied) {
    DisplacementData& r = GetDisplacementData();
    r.imdMeasured = 0;
    for (int i = 0; i < r.count; ++i) {
        r.thd[i] = 0.5f;           // near the bottom of the 20 % axis
        r.displacement[i] = 1.5f;  // half the 3 mm axis: mid-height, where 1.5 % would be low
    }
    CDisplaceDlg dialog(nullptr);
    dialog.SetSize(900, 600);
    dialog.Show();
    CDisplaceView& graph = *dialog.View();
    const wxSize size(800, 400);
    const wxImage withDisplacement = graph.RenderBitmap(size).ConvertToImage();
    const wxRect plot = graph.PlotRect();
    ASSERT_GT(plot.height, 100);

    // The displacement line, in its plot colour (the sixth), at mid-height of the plot.
    const ColorRef colour = tarvi::GetGraphColors()->word[TarviColors::kCurve + 5];
    const int x = plot.x + plot.width * 3 / 10, mid = plot.y + (plot.height - 1) / 2;
    bool found = false;
    for (int y = mid - 2; y <= mid + 2; ++y)
        found = found || (withDisplacement.GetRed(x, y) == RedOf(colour) &&
                          withDisplacement.GetGreen(x, y) == GreenOf(colour) &&
                          withDisplacement.GetBlue(x, y) == BlueOf(colour));
    EXPECT_TRUE(found) << "no displacement line at mid-height";

    // Its axis is labelled right of the plot, beside the lowest grid line (the program's mark
    // stands at the top there), and only while a displacement was measured.
    const wxRect labels(plot.GetRight() + 8, plot.GetBottom() - 8, 30, 8);
    const wxPoint background(2, 2);
    EXPECT_GT(InkIn(withDisplacement, labels, background), 0);
    r.displacementMeasured = 0;
    const wxImage without = graph.RenderBitmap(size).ConvertToImage();
    EXPECT_EQ(InkIn(without, labels, background), 0);

    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    GraphCopyRequest request;
    request.title = "woofer";
    request.addFileNameAndDate = true;
    request.target = 0;
    graph.CopyImage(request);
    ASSERT_TRUE(wxTheClipboard->Open());
    const bool picture = wxTheClipboard->IsSupported(wxDF_BITMAP);
    wxTheClipboard->Close();
    EXPECT_TRUE(picture);
    r.displacementMeasured = 1;
    r.imdMeasured = 1;
    dialog.SetSize(1000, 640);
    WaitUntilIdle();  // the controls paint themselves
    EXPECT_TRUE(SaveScreenshot(&dialog, "tarvi-displacement.png", KELVO_BINARY_DIR));
    dialog.Hide();
}
