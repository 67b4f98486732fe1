// The energy-time-curve window opened over a document and driven through its controls
// while modal: caption, range and window lists, overlay and marker commands, Home, the
// zoom kept for the next window, what the graph draws, and a failed export.
#include "ir/EtcWnd.h"
#include "ui/GraphDrawing.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include "GraphWindowTestSupport.h"

namespace {

class EtcWindow : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        GetPirAnalysisSettings()->EtcWindow = kEtcHalfHann;
        GetPirAnalysisSettings()->EtcSamplesPerPixel = 16;
        GetPirAnalysisSettings()->EtcPixelsPerSample = 1;
        SetUpDocument("room.pir", 16384, 0);
        doc.Samples[300] = 0.8f;
        EtcOverlay::Free();
    }
    void TearDown() override {
        RecordWindowTest::TearDown();
        EtcOverlay::Free();
    }
};

}  // namespace

TEST_F(EtcWindow, OpensOverTheDocumentAndDrawsTheEnvelope) {
    CEtcDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Impulse response envelope - ETC (room.pir)");
        CEtcView* view = dialog.View();
        EXPECT_EQ(view->GetId(), IDC_ETC_GRAPH);
        EXPECT_EQ(dialog.RangeList()->GetStringSelection(), "70");
        EXPECT_EQ(dialog.RangeList()->GetCount(), 12u);
        EXPECT_EQ(dialog.WindowList()->GetStringSelection(), "Half-Hann");
        const EtcGraphModel& m = view->Etc();
        ASSERT_EQ(m.Count(), 16384);
        EXPECT_EQ(m.Envelope()[300], 0.0f);
        EXPECT_EQ(m.SamplesPerPixel(), 16);
        EXPECT_EQ(view->DocumentTitle(), "room.pir");

        // The impulse at sample 300 lies in column 300 / 16 = 18 at the top of the plot.
        const wxSize size = view->GetClientSize();
        const wxImage image = view->RenderBitmap(size).ConvertToImage();
        const IntRect& p = view->Etc().Plot();
        ASSERT_GT(view->Etc().PlotWidth(), 300);
        const wxColour plot1 = ToWxColour(GetGraphColors()->plot1);
        EXPECT_TRUE(Near(image, p.left + 18, p.top, plot1));
        EXPECT_FALSE(Near(image, p.left + 200, p.top + 3, plot1, 2)); // far from it the curve lies low
    });
}

TEST_F(EtcWindow, SignalRecordCaption) {
    doc.Header.RecordKind = kRecordSignal;
    CEtcDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Normalized envelope (room.pir)");
        EXPECT_EQ(dialog.View()->Etc().TitleText(), "Normalized envelope (dB)");
    });
}

TEST_F(EtcWindow, RangeWindowMarkerAndOverlayCommands) {
    CEtcDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        CEtcView* view = dialog.View();
        EtcGraphModel& m = view->Etc();
        Select(dialog, IDC_ETC_DB_RANGE, 1);
        EXPECT_FLOAT_EQ(m.RangeDb(), 20.0f);

        // Zoom in twice (16 -> 8 -> 4 samples per pixel), then change the window: the
        // samples per pixel stay, the envelope is computed anew.
        Spin(dialog, IDC_ETC_ZOOM_SPIN, true);
        Spin(dialog, IDC_ETC_ZOOM_SPIN, true);
        EXPECT_EQ(m.SamplesPerPixel(), 4);
        m.SetMarker(700);
        const float halfHann = m.Envelope()[301];
        Select(dialog, IDC_ETC_WINDOW, kEtcUniform);
        EXPECT_EQ(GetPirAnalysisSettings()->EtcWindow, kEtcUniform);
        EXPECT_EQ(GetPirAnalysisSettings()->EtcSamplesPerPixel, 4);
        EXPECT_EQ(m.SamplesPerPixel(), 4);
        EXPECT_NE(m.Envelope()[301], halfHann);
        EXPECT_EQ(m.Marker(), 700);

        Command(dialog, ID_ETC_DELETE_MARKER);
        EXPECT_FALSE(m.HasMarker());
        Key(*view, WXK_HOME, false);
        EXPECT_EQ(m.Cursor(), 300);
        Command(dialog, ID_ETC_SET_MARKER);
        EXPECT_EQ(m.Marker(), 300);
        Key(*view, WXK_HOME, true);
        EXPECT_EQ(m.Marker(), 300);

        Command(dialog, ID_ETC_SET_OVERLAY);
        EXPECT_EQ(EtcOverlay::Count(), 16384);
        EXPECT_EQ(EtcOverlay::SampleRate(), 48000);
        EXPECT_TRUE(m.OverlayDrawable());
        Command(dialog, ID_ETC_DELETE_OVERLAY);
        EXPECT_EQ(EtcOverlay::Count(), 0);

        // Up and Down change nothing on a dB axis.
        Key(*view, WXK_UP, false);
        EXPECT_EQ(m.VerticalScale(), GraphModel::kMaxVerticalScale);
    });
}

// The zoom and scroll column: 40 pixel columns a scroll step, Max to the gate (without a
// marker from decimation to 1:1), Min to the whole record.
TEST_F(EtcWindow, ZoomButtonsAndScrollSpin) {
    CEtcDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        EtcGraphModel& m = dialog.View()->Etc();
        ASSERT_EQ(m.SamplesPerPixel(), 16);
        Spin(dialog, IDC_ETC_SCROLL_SPIN, true);
        EXPECT_EQ(m.FirstSample(), 40 * 16);
        Spin(dialog, IDC_ETC_SCROLL_SPIN, false);
        EXPECT_EQ(m.FirstSample(), 0);
        Click(dialog, IDC_ETC_ZOOM_MAX);
        EXPECT_EQ(m.SamplesPerPixel(), 1);
        EXPECT_EQ(m.PixelsPerSample(), 1);
        Click(dialog, IDC_ETC_ZOOM_MIN);
        EXPECT_EQ(m.FirstSample(), 0);
        EXPECT_EQ(m.SamplesPerPixel(), 16384 / m.PlotWidth());
    });
}

// The zoom the window had when it closed is where the next one starts.
TEST_F(EtcWindow, ZoomIsKeptForTheNextWindow) {
    {
        CEtcDlg dialog(nullptr, &doc);
        RunModal(dialog, [&] {
            Spin(dialog, IDC_ETC_ZOOM_SPIN, true);
            dialog.View()->Etc().ZoomToGate(); // no marker, zoomed out: 1:1
            Spin(dialog, IDC_ETC_ZOOM_SPIN, true); // 2 pixels per sample
            EXPECT_EQ(dialog.View()->Etc().PixelsPerSample(), 2);
        });
    }
    EXPECT_EQ(GetPirAnalysisSettings()->EtcSamplesPerPixel, 1);
    EXPECT_EQ(GetPirAnalysisSettings()->EtcPixelsPerSample, 2);
    CEtcDlg next(nullptr, &doc);
    RunModal(next, [&] {
        EXPECT_EQ(next.View()->Etc().SamplesPerPixel(), 1);
        EXPECT_EQ(next.View()->Etc().PixelsPerSample(), 2);
    });
}

TEST_F(EtcWindow, ExportsWriteTheFileOrSayWhyNot) {
    RecordingMessages messages;
    TempFolder folder;
    CEtcDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        EXPECT_TRUE(dialog.View()->ExportTo((folder / "envelope.txt").string(), false));
        EXPECT_FALSE(dialog.View()->ExportTo((folder / "missing" / "envelope.csv").string(), true));
    });
    const std::string text = ReadWholeFile(folder / "envelope.txt");
    EXPECT_EQ(text.rfind("NumSamples = 16384\r\nSamplingRate = 48000 Hz\r\n", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16384 + 3);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Cant create file"});
}
