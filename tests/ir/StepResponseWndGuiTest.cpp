// The step-response window opened over a document and driven through its controls while
// modal: caption, the computed response, the offset, gain and zoom column, the overlay
// drawn under the response, Home, the zoom kept for the next window and a failed export.
#include "ir/StepResponseWnd.h"
#include "ir/TimeRecordWnd.h"
#include "ui/GraphDrawing.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include "GraphWindowTestSupport.h"

#include <limits>

namespace {

class StepWindow : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        GetPirAnalysisSettings()->StepSamplesPerPixel = 1;
        GetPirAnalysisSettings()->StepPixelsPerSample = 1;
        SetUpDocument("woofer.pir", 8192, 250);
        doc.Samples[100] = 0.05f; // before the cursor: left out of the sum
        doc.Samples[300] = 0.5f;
        doc.Samples[301] = 0.25f;
        StepOverlay::Free();
    }
    void TearDown() override {
        RecordWindowTest::TearDown();
        StepOverlay::Free();
    }
};

}  // namespace

TEST_F(StepWindow, OpensOverTheDocumentAndRunsItsControls) {
    CStepViewDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Step response (woofer.pir)");
        CStepView* view = dialog.View();
        EXPECT_EQ(view->GetId(), IDC_STEP_GRAPH);
        StepGraphModel& m = view->Step();
        ASSERT_EQ(m.Count(), 8192);
        EXPECT_EQ(m.Step()[299], 0.0f);
        EXPECT_FLOAT_EQ(m.Step()[300], 0.5f);
        EXPECT_FLOAT_EQ(m.Step()[8191], 0.75f);
        EXPECT_EQ(m.FirstSample(), 1); // 300 before the step's peak at 301

        Click(dialog, IDC_TG_GAIN_MAX);
        EXPECT_EQ(m.VerticalScale(), 1);
        Click(dialog, IDC_TG_GAIN_MIN);
        EXPECT_EQ(m.VerticalScale(), 512);
        Spin(dialog, IDC_TG_GAIN_SPIN, true);
        EXPECT_EQ(m.VerticalScale(), 256);
        Spin(dialog, IDC_TG_OFFSET_SPIN, false);
        EXPECT_GT(m.VerticalOffset(), 0);
        Click(dialog, IDC_TG_OFFSET_NULL);
        EXPECT_EQ(m.VerticalOffset(), 0);
        Spin(dialog, IDC_TG_ZOOM_SPIN, true);
        EXPECT_EQ(m.PixelsPerSample(), 2);
        Spin(dialog, IDC_TG_SCROLL_SPIN, true);
        EXPECT_EQ(m.FirstSample(), 41);
        Click(dialog, IDC_TG_ZOOM_MIN);
        EXPECT_EQ(m.FirstSample(), 0);
        EXPECT_EQ(m.SamplesPerPixel(), 8192 / m.PlotWidth());

        Key(*view, WXK_HOME, false);
        EXPECT_EQ(m.Cursor(), 300);
    });
}

TEST_F(StepWindow, OverlayIsDrawnUnderTheResponse) {
    CStepViewDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        CStepView* view = dialog.View();
        StepGraphModel& m = view->Step();
        Command(dialog, ID_STEP_SET_OVERLAY);
        ASSERT_EQ(StepOverlay::Count(), 8192);
        EXPECT_EQ(StepOverlay::SampleRate(), 48000);
        // Make the overlay differ from the response: half of it.
        std::vector<float> half(m.Step());
        for (float& v : half)
            v *= 0.5f;
        StepOverlay::Assign(half.data(), static_cast<int>(half.size()), 48000);

        const wxImage image = view->RenderBitmap(view->GetClientSize()).ConvertToImage();
        const IntRect& p = m.Plot();
        const int middle = p.top + m.PlotHeight() / 2;
        const int x = p.left + m.PixelOfSample(500); // after the step, on its plateau
        const wxColour overlay = ToWxColour(GetGraphColors()->overlay[0]);
        const wxColour plot1 = ToWxColour(GetGraphColors()->plot1);
        EXPECT_TRUE(Near(image, x, middle + m.CurveY(0.375f), overlay));
        EXPECT_TRUE(Near(image, x, middle + m.CurveY(0.75f), plot1));

        Command(dialog, ID_STEP_DELETE_OVERLAY);
        EXPECT_EQ(StepOverlay::Count(), 0);
        const wxImage without = view->RenderBitmap(view->GetClientSize()).ConvertToImage();
        EXPECT_FALSE(Near(without, x, middle + m.CurveY(0.375f), overlay));
    });
}

// A response holding NaN or an infinity (an edit can leave one): the step before it keeps
// its scale, and what follows is drawn where such values go, NaN on the zero line and an
// infinity on the plot's top edge.
TEST_F(StepWindow, ARecordHoldingNaNOrInfinityIsDrawnAtDefinedPlaces) {
    struct Case { const char* name; float value; bool onTopEdge; };
    for (Case c : {Case{"NaN", std::numeric_limits<float>::quiet_NaN(), false},
                   Case{"infinity", std::numeric_limits<float>::infinity(), true}}) {
        SCOPED_TRACE(c.name);
        doc.Samples[400] = c.value;
        CStepViewDlg dialog(nullptr, &doc);
        RunModal(dialog, [&] {
            CStepView* view = dialog.View();
            const StepGraphModel& m = view->Step();
            const wxImage image = view->RenderBitmap(view->GetClientSize()).ConvertToImage();
            const IntRect& p = m.Plot();
            const int middle = p.top + m.PlotHeight() / 2;
            const wxColour plot1 = ToWxColour(GetGraphColors()->plot1);
            EXPECT_EQ(m.CurveY(0.75f), -64); // the plateau keeps the scale of the finite part
            EXPECT_TRUE(Near(image, p.left + m.PixelOfSample(350), middle - 64, plot1));
            const int after = p.left + m.PixelOfSample(500);
            EXPECT_TRUE(Near(image, after, c.onTopEdge ? p.top : middle, plot1));
        });
    }
}

TEST_F(StepWindow, ZoomIsKeptForTheNextWindowAndAFailedExportIsReported) {
    RecordingMessages messages;
    TempFolder folder;
    {
        CStepViewDlg dialog(nullptr, &doc);
        RunModal(dialog, [&] {
            Spin(dialog, IDC_TG_ZOOM_SPIN, false); // 1:1 -> 2 samples per pixel
            Spin(dialog, IDC_TG_ZOOM_SPIN, false);
            EXPECT_EQ(dialog.View()->Step().SamplesPerPixel(), 4);
            EXPECT_TRUE(dialog.View()->ExportTo((folder / "stepresp.csv").string(), true));
            EXPECT_FALSE(dialog.View()->ExportTo((folder / "missing" / "stepresp.txt").string(), false));
        });
    }
    EXPECT_EQ(GetPirAnalysisSettings()->StepSamplesPerPixel, 4);
    EXPECT_EQ(GetPirAnalysisSettings()->StepPixelsPerSample, 1);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Cant create file"});
    const std::string csv = ReadWholeFile(folder / "stepresp.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 8192 + 4);
    CStepViewDlg next(nullptr, &doc);
    RunModal(next, [&] { EXPECT_EQ(next.View()->Step().SamplesPerPixel(), 4); });
}
