#include "ui/GraphDrawing.h"
#include "ui/GraphImage.h"
#include "ui/GraphWindow.h"
#include "ui/PixelBuffer.h"

#include "support/TempFolder.h"
#include "support/GuiWait.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/app.h>

#include <cmath>
#include <ctime>
#include <vector>

namespace {

class GraphGui : public ::testing::Test {
protected:
    void SetUp() override {
        InitGraphColorsFromSystem();
        SetIsBWBkgColor(0);
        frame = new wxFrame(nullptr, wxID_ANY, "graph", wxDefaultPosition, wxSize(900, 600));
        graph = new CGraphWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(800, 500));
        frame->Show();
        // Two periods of a sine of amplitude 0.8 over 700 samples at 48 kHz.
        data.resize(4000);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = 0.8f * static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / 350.0));
        graph->SetData(data.data(), static_cast<int>(data.size()), 48000, 1.0f, true);
        graph->Model().Title = "Time record";
    }
    void TearDown() override { DestroyAndWait(frame); }

    static bool Near(const wxImage& image, int x, int y, const wxColour& colour, int radius = 1) {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= image.GetWidth() || py >= image.GetHeight())
                    continue;
                if (image.GetRed(px, py) == colour.Red() && image.GetGreen(px, py) == colour.Green() &&
                    image.GetBlue(px, py) == colour.Blue())
                    return true;
            }
        return false;
    }
    static wxColour At(const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    wxFrame* frame = nullptr;
    CGraphWindow* graph = nullptr;
    std::vector<float> data;
};

}  // namespace

TEST_F(GraphGui, CurveLiesWhereTheModelSays) {
    const wxImage image = graph->RenderBitmap(wxSize(800, 500)).ConvertToImage();
    const GraphModel& m = graph->Model();
    const IntRect& p = m.Plot();
    ASSERT_GT(m.PlotWidth(), 500);
    const wxColour plot1 = ToWxColour(GetGraphColors()->plot1);
    const int middle = p.top + m.PlotHeight() / 2;
    // Samples at the sine's peaks and zero crossings: 64 pixels of amplitude per 1.0 at the
    // smallest gain, 0.8 / 0.8 of the peak here, so the peaks lie 64 pixels from the middle.
    for (int x : {0, 87, 175, 262, 350, 437, 525}) {
        const int y = middle + m.CurveY(data[static_cast<std::size_t>(x)]);
        EXPECT_TRUE(Near(image, p.left + x, y, plot1)) << "x " << x << " y " << y;
    }
    EXPECT_EQ(m.CurveY(data[87]), -64);
    // Between the curve and the plot's edge only background or grid.
    EXPECT_FALSE(Near(image, p.left + 87, middle - 120, plot1, 2));
}

TEST_F(GraphGui, BackgroundsAndGridOfBothColourSets) {
    for (bool bw : {false, true}) {
        if (bw)
            graph->UseBwColors();
        else
            graph->UseNormalColors();
        const GraphColors& c = bw ? *GetBwGraphColors() : *GetGraphColors();
        const wxImage image = graph->RenderBitmap(wxSize(800, 500)).ConvertToImage();
        const GraphModel& m = graph->Model();
        const IntRect& p = m.Plot();
        EXPECT_EQ(At(image, p.right - 3, p.top + 3), ToWxColour(c.graphBkg)) << bw;
        EXPECT_EQ(At(image, 2, 2), ToWxColour(c.marginBkg)) << bw;
        const std::vector<AxisTick> ticks = m.YAxisTicks();
        ASSERT_FALSE(ticks.empty());
        // A horizontal grid line, well right of the curve's last sample.
        const AxisTick& top = ticks.back();
        EXPECT_TRUE(Near(image, p.right - 20, top.pixel, ToWxColour(c.grid), 0) ||
                    Near(image, p.right - 21, top.pixel, ToWxColour(c.grid), 0))
            << bw << " grid at y " << top.pixel;
        EXPECT_EQ(graph->IsBw(), bw);
    }
}

TEST_F(GraphGui, VerticalNameBesideThePlot) {
    const wxImage image = graph->RenderBitmap(wxSize(800, 500)).ConvertToImage();
    const GraphModel& m = graph->Model();
    const IntRect& p = m.Plot();
    const wxColour margin = ToWxColour(graph->MarginBkg());
    auto inked = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = p.right + 5; x < std::min(p.right + 25, image.GetWidth()); ++x)
                if (At(image, x, y) != margin)
                    ++n;
        return n;
    };
    const int letters = 5 * (m.Layout().textCy - 2);
    EXPECT_GT(inked(p.top, p.top + letters), 40);          // "KELVO", one letter under the other
    EXPECT_EQ(inked(p.top + letters + 4, p.bottom - 4), 0); // nothing below it
    // Each of the five letters has ink in its own line.
    const int pitch = m.Layout().textCy - 2;
    for (int i = 0; i < 5; ++i)
        EXPECT_GT(inked(p.top + i * pitch, p.top + (i + 1) * pitch), 3) << "letter " << i;
}

// The X clipboard is shared by every program on the display, and GUI tests run side by
// side: a copy is read back at once and made again if another program took the clipboard
// in between, until the copy reads back.
namespace {
template <typename Copy, typename Check>
bool CopyAndCheck(Copy copy, Check check) {
    return WaitUntil([&] {
        copy();
        wxClipboardLocker lock;
        return !!lock && check();
    }, 5000);
}
}  // namespace

TEST_F(GraphGui, CopyGivesBitmapAndSvg) {
    std::string svgText;
    wxSize bitmapSize;
    const bool ok = CopyAndCheck([&] { ASSERT_TRUE(graph->CopyAsMetafile()); },
                                 [&] {
                                     if (!wxTheClipboard->IsSupported(wxDF_BITMAP) ||
                                         !wxTheClipboard->IsSupported(SvgDataFormat()))
                                         return false;
                                     wxCustomDataObject svg(SvgDataFormat());
                                     wxBitmapDataObject bitmap;
                                     if (!wxTheClipboard->GetData(svg) || !wxTheClipboard->GetData(bitmap))
                                         return false;
                                     svgText.assign(static_cast<const char*>(svg.GetData()), svg.GetSize());
                                     bitmapSize = bitmap.GetBitmap().GetSize();
                                     return true;
                                 });
    ASSERT_TRUE(ok);
    EXPECT_NE(svgText.find("<svg"), std::string::npos);
    EXPECT_NE(svgText.find("Time record"), std::string::npos); // the title, as text
    EXPECT_EQ(bitmapSize, graph->GetClientSize());
}

TEST_F(GraphGui, SizedCopiesWithAndWithoutCaption) {
    GraphCopyRequest request;
    request.sizeIndex = 3; // 800 x 533
    const wxBitmap plain = graph->MakeCopyBitmap(request, std::time(nullptr));
    EXPECT_EQ(plain.GetSize(), wxSize(800, 533)); // no title, no date: no strip
    request.title = "Woofer, 1 m";
    request.addFileNameAndDate = true;
    request.aspectCode = 21; // 800 x 400
    const wxBitmap captioned = graph->MakeCopyBitmap(request, std::time(nullptr));
    EXPECT_EQ(captioned.GetWidth(), 800);
    EXPECT_GT(captioned.GetHeight(), 400 + 2 * 8);
    EXPECT_LT(captioned.GetHeight(), 400 + 2 * 40);
    // The view on screen is what it was before the copy.
    EXPECT_EQ(graph->Model().PixelsPerSample(), 1);
    EXPECT_EQ(graph->Model().SamplesPerPixel(), 1);
}

namespace {
// A graph that shows a document and names an overlay on its file line.
class TitledGraph : public CGraphWindow {
public:
    using CGraphWindow::CGraphWindow;
    std::string DocumentTitle() const override { return title; }
    std::string CopyHeaderFileLineOverlay() const override { return overlay; }
    std::string title, overlay;
};
}  // namespace

// The date goes right-aligned at the plot's right edge beside the file name and overlay, and
// only when it fits there: with a longer name it is left out, never pushed past the plot. Two
// copies made at different times differ only where the date is.
TEST_F(GraphGui, CopyDateOnlyWhereItFitsBesideTheFileName) {
    auto* titled = new TitledGraph(frame, wxID_ANY, wxDefaultPosition, wxSize(800, 500));
    titled->SetData(data.data(), static_cast<int>(data.size()), 48000, 1.0f, true);
    titled->RenderBitmap(titled->GetClientSize());  // lays the plot out at the size the copies take
    const int right = titled->Model().Layout().plot.right;
    ASSERT_GT(right, 400);
    GraphCopyRequest request;
    request.addFileNameAndDate = true;
    const std::time_t first = 0, second = 946684799 + 86400 * 200;  // every digit differs
    int shown = 0, left = 0;
    for (const char* overlay : {"", "Ovr: older.hsw"}) {
        for (int length = 1; length <= 160; length += 3) {
            titled->overlay = overlay;
            titled->title = "/home/user/measurements/" + std::string(static_cast<std::size_t>(length), 'w') + ".hsw";
            const wxImage a = titled->MakeCopyBitmap(request, first).ConvertToImage();
            const wxImage b = titled->MakeCopyBitmap(request, second).ConvertToImage();
            ASSERT_EQ(a.GetSize(), b.GetSize());
            int lastDiffering = -1;
            for (int y = 0; y < a.GetHeight(); ++y)
                for (int x = 0; x < a.GetWidth(); ++x)
                    if (At(a, x, y) != At(b, x, y))
                        lastDiffering = std::max(lastDiffering, x);
            SCOPED_TRACE(testing::Message() << "name length " << length << ", overlay '" << overlay << "'");
            EXPECT_LE(lastDiffering, right);
            ++(lastDiffering >= 0 ? shown : left);
            if (length == 1)
                EXPECT_GE(lastDiffering, right - 3);  // a short name leaves room: the date is there
        }
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(left, 0);
    titled->Destroy();
}

TEST_F(GraphGui, SavedImagesAreReadableAtTheChosenSize) {
    TempFolder folder;
    GraphCopyRequest request;
    request.sizeIndex = 2; // 600 x 400
    const wxBitmap bitmap = graph->MakeCopyBitmap(request, std::time(nullptr));
    EnsureImageHandlers();
    struct Case { const char* name; ImageFormat format; wxBitmapType type; };
    for (Case c : {Case{"g.png", ImageFormat::Png, wxBITMAP_TYPE_PNG}, Case{"g.JPG", ImageFormat::Jpeg, wxBITMAP_TYPE_JPEG},
                   Case{"g.gif", ImageFormat::Gif, wxBITMAP_TYPE_GIF}, Case{"g.bmp", ImageFormat::Bmp, wxBITMAP_TYPE_BMP}}) {
        const std::string path = (folder / c.name).string();
        ASSERT_TRUE(SaveImageFile(bitmap, {path, c.format})) << c.name;
        wxImage back;
        ASSERT_TRUE(back.LoadFile(path, c.type)) << c.name;
        EXPECT_EQ(back.GetSize(), wxSize(600, 400)) << c.name;
    }
}

TEST_F(GraphGui, PlotMapReleasesItsWindowDcAndClip) {
    const int before = CPlotMap::LiveWindowDCs();
    {
        CPlotMap map(graph);
        EXPECT_TRUE(map.OwnsDC());
        EXPECT_EQ(CPlotMap::LiveWindowDCs(), before + 1);
        EXPECT_EQ(map.DeviceRect(), (IntRect{0, 0, graph->GetClientSize().x, graph->GetClientSize().y}));
    }
    EXPECT_EQ(CPlotMap::LiveWindowDCs(), before);

    wxBitmap bitmap(200, 100, 24);
    wxMemoryDC dc(bitmap);
    {
        CPlotMap map;
        map.SetDeviceRect(&dc, 10, 10, 50, 50);
        map.ClipOn();
        wxCoord x, y, w, h;
        dc.GetClippingBox(&x, &y, &w, &h);
        EXPECT_EQ(w, 40);
    }
    wxCoord x, y, w, h;
    dc.GetClippingBox(&x, &y, &w, &h);
    EXPECT_EQ(w, 200); // the map took its clip with it
    CPlotMap never;
    never.SetDeviceRect(&dc, 0, 0, 10, 10);
    never.ClipOff();
    dc.GetClippingBox(&x, &y, &w, &h);
    EXPECT_EQ(w, 200);
}

// A line through points without a place: a NaN point leaves a gap (the line does not join
// across it), an infinite one is held far off the plot, so the line heads off in its
// direction and the clip cuts it.
TEST_F(GraphGui, PlotMapLeavesGapsAtNaNAndHeadsOffTowardsInfinity) {
    wxBitmap bitmap(100, 100, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    {
        CPlotMap map;
        map.SetDeviceRect(&dc, 0, 0, 100, 100);
        map.SetWorld(0, 0, 100, 100); // a pixel per unit, y up: world y 50 is pixel row 50
        map.ClipOn();
        map.MoveTo(10, 50);
        map.LineTo(30, 50);
        map.LineTo(40, std::nan(""));
        map.LineTo(60, 80);
        map.LineTo(80, 80);
        map.LineTo(80, INFINITY);
        map.MoveTo(std::nan(""), 5);
        map.LineTo(95, 5); // a move: no line from the point before
    }
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    struct Case { const char* name; int x, y; bool black; };
    for (Case c : {Case{"before the gap", 20, 50, true}, Case{"across the gap", 45, 35, false},
                   Case{"after the gap", 70, 20, true}, Case{"towards infinity", 80, 5, true},
                   Case{"from a skipped start", 90, 95, false}, Case{"from the point before it", 95, 50, false}}) {
        EXPECT_EQ(At(image, c.x, c.y) == *wxBLACK, c.black) << c.name;
    }
}

// Every drawing cycle of a map gives back what it took: the window DC of a map built from
// a window, and the clip region, however the cycle ends. Repeated, so that a leak of one
// per cycle shows as growth.
TEST_F(GraphGui, PlotMapHoldsNoDcOrClipAfterItsDrawingCycle) {
    wxBitmap bitmap(200, 100, 24);
    wxMemoryDC memory(bitmap);
    struct Cycle { const char* name; bool fromWindow; bool clipOffAtEnd; };
    for (Cycle c : {Cycle{"window map, clip taken off", true, true}, Cycle{"window map, clip left on", true, false},
                    Cycle{"DC map, clip taken off", false, true}, Cycle{"DC map, clip left on", false, false}}) {
        SCOPED_TRACE(c.name);
        const int dcs = CPlotMap::LiveWindowDCs();
        const int clips = CPlotMap::LiveClips();
        for (int round = 0; round < 50; ++round) {
            CPlotMap map(c.fromWindow ? graph : nullptr);
            if (!c.fromWindow)
                map.SetDeviceRect(&memory, 10, 10, 150, 80);
            ASSERT_EQ(CPlotMap::LiveWindowDCs(), dcs + (c.fromWindow ? 1 : 0));
            map.SetWorld(0, -1, 100, 1);
            map.ClipOn();
            map.ClipOn(); // a second clip replaces the first
            ASSERT_EQ(CPlotMap::LiveClips(), clips + 1);
            map.MoveTo(0, 0);
            for (int i = 1; i <= 100; ++i)
                map.LineTo(i, std::sin(i / 10.0));
            map.LineTo(50, std::nan(""));
            map.FrameRect(10, -0.5, 90, 0.5);
            map.FillSolidRect(20, -0.2, 30, 0.2, Rgb(255, 0, 0));
            if (c.clipOffAtEnd)
                map.ClipOff();
        }
        EXPECT_EQ(CPlotMap::LiveWindowDCs(), dcs);
        EXPECT_EQ(CPlotMap::LiveClips(), clips);
    }
    wxCoord x, y, w, h;
    memory.GetClippingBox(&x, &y, &w, &h);
    EXPECT_EQ(w, 200) << "a clip was left on the DC";

    // The graph's own cycles, on screen and into a bitmap, hold nothing afterwards either.
    const int dcs = CPlotMap::LiveWindowDCs();
    const int clips = CPlotMap::LiveClips();
    for (int round = 0; round < 20; ++round) {
        graph->Redraw();
        graph->RenderBitmap(wxSize(400, 300));
    }
    EXPECT_EQ(CPlotMap::LiveWindowDCs(), dcs);
    EXPECT_EQ(CPlotMap::LiveClips(), clips);
    wxBitmap target(400, 300, 24);
    wxMemoryDC dc(target);
    graph->Render(dc, wxRect(0, 0, 400, 300));
    dc.GetClippingBox(&x, &y, &w, &h);
    EXPECT_EQ(w, 400) << "the graph left a clip on the DC it drew on";
}

TEST_F(GraphGui, MemoryDcCopiesInOneBlockOnDestruction) {
    wxBitmap target(100, 60, 24);
    wxMemoryDC dc(target);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    {
        const wxRect area(20, 10, 40, 30);
        CMemoryDC memory(dc, &area);
        EXPECT_TRUE(memory.IsBuffered());
        memory.Dc().SetPen(*wxTRANSPARENT_PEN);
        memory.Dc().SetBrush(*wxRED_BRUSH);
        memory.Dc().DrawRectangle(20, 10, 40, 30); // the target's coordinates
        wxColour before;
        dc.GetPixel(30, 20, &before);
        EXPECT_EQ(before, *wxWHITE); // nothing reaches the target yet
    }
    dc.SelectObject(wxNullBitmap);
    const wxImage image = target.ConvertToImage();
    EXPECT_EQ(At(image, 30, 20), *wxRED);
    EXPECT_EQ(At(image, 10, 5), *wxWHITE);
}

TEST_F(GraphGui, PensFollowTheOptions) {
    GetGraphColors()->individualOverlayColors = 0;
    CGraphPens pens;
    ASSERT_TRUE(pens.Create(false, true, false));
    for (const wxPen& pen : pens.overlay)
        EXPECT_EQ(pen.GetColour(), ToWxColour(GetGraphColors()->overlay[0]));
    EXPECT_EQ(pens.plot1.GetWidth(), 2);
    EXPECT_EQ(pens.grid.GetWidth(), 1);
    SetGridStyle(kGridStyleDot);
    ASSERT_TRUE(pens.Create(true, false, true));
    EXPECT_EQ(pens.grid.GetStyle(), wxPENSTYLE_DOT);
    EXPECT_EQ(pens.cursor.GetStyle(), wxPENSTYLE_SOLID);
    EXPECT_EQ(pens.grid.GetWidth(), 2);
    EXPECT_EQ(pens.plot1.GetColour(), ToWxColour(GetBwGraphColors()->plot1));
    SetGridStyle(kGridStyleSolid);
    GetGraphColors()->individualOverlayColors = 1;
}

TEST_F(GraphGui, CopyTargetsClipboardFileOrBoth) {
    int saved = 0;
    wxSize savedSize;
    graph->SaveImage = [&](const wxBitmap& bitmap) {
        ++saved;
        savedSize = bitmap.GetSize();
    };
    GraphCopyRequest request;
    request.sizeIndex = 1; // 500 x 333, bold fonts
    // File only: a marker left on the clipboard stays there.
    const wxBitmap marker(7, 7, 24);
    const bool untouched = CopyAndCheck(
        [&] {
            PutImageOnClipboard(marker);
            request.target = 1;
            saved = 0;
            EXPECT_TRUE(graph->CopyToClipboard(request));
        },
        [&] {
            wxBitmapDataObject bitmap;
            return wxTheClipboard->GetData(bitmap) && bitmap.GetBitmap().GetSize() == wxSize(7, 7);
        });
    EXPECT_TRUE(untouched);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(savedSize, wxSize(500, 333));

    const bool both = CopyAndCheck(
        [&] {
            request.target = 2;
            saved = 0;
            EXPECT_TRUE(graph->CopyToClipboard(request));
        },
        [&] {
            wxBitmapDataObject bitmap;
            return wxTheClipboard->GetData(bitmap) && bitmap.GetBitmap().GetSize() == wxSize(500, 333);
        });
    EXPECT_TRUE(both);
    EXPECT_EQ(saved, 1);
}

TEST_F(GraphGui, KeysAndMouseReachTheModel) {
    wxRect client(wxPoint(0, 0), graph->GetClientSize());
    {
        wxBitmap bitmap(client.width, client.height, 24);
        wxMemoryDC dc(bitmap);
        graph->Render(dc, client); // lays out for the window's own size
    }
    auto key = [&](int code, bool ctrl = false) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.m_controlDown = ctrl;
        event.SetEventObject(graph);
        graph->ProcessWindowEvent(event);
    };
    key(WXK_PAGEUP);
    EXPECT_EQ(graph->Model().PixelsPerSample(), 2);
    key(WXK_PAGEDOWN);
    key(WXK_LEFT, true);
    EXPECT_EQ(graph->Model().FirstSample(), 40);
    key(WXK_INSERT, true);
    EXPECT_EQ(graph->Model().Marker(), 0);

    const IntRect& p = graph->Model().Plot();
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.m_x = p.left + 100;
    down.m_y = p.top + 20;
    graph->ProcessWindowEvent(down);
    EXPECT_EQ(graph->Model().Cursor(), 140);
    wxMouseEvent up(wxEVT_LEFT_UP);
    graph->ProcessWindowEvent(up);
    EXPECT_EQ(graph->Model().DragMode(), GraphModel::Drag::None);
    wxMouseEvent dclick(wxEVT_RIGHT_DCLICK);
    dclick.m_x = p.left + 10;
    dclick.m_y = p.top + 10;
    graph->ProcessWindowEvent(dclick);
    EXPECT_FALSE(graph->Model().HasMarker());
}

TEST_F(GraphGui, PlotMapDrawsRelativeToItsOrigin) {
    wxBitmap bitmap(100, 100, 24);
    {
        wxMemoryDC dc(bitmap);
        UsePixelExactDrawing(dc);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        CPlotMap map;
        map.SetDeviceRect(&dc, 10, 20, 90, 80);
        map.SetOrigin(0, 30); // the vertical middle of the plot
        map.FillSolidRectDevice(5, -10, 15, 0, Rgb(255, 0, 0));
        map.SetWorld(0, 0, 80, 60);
        dc.SetPen(*wxBLUE_PEN);
        map.FrameRectDoubleTop(40, 10, 70, 50); // top edge at y 30, second line at 31
    }
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(At(image, 20, 45), *wxRED);  // (5 + 10 .. 15 + 10, -10 + 50 .. 0 + 50)
    EXPECT_EQ(At(image, 14, 45), *wxWHITE);
    EXPECT_EQ(At(image, 20, 51), *wxWHITE);
    EXPECT_TRUE(Near(image, 65, 30, *wxBLUE, 0));
    EXPECT_TRUE(Near(image, 65, 31, *wxBLUE, 0));
    EXPECT_TRUE(Near(image, 65, 70, *wxBLUE, 0)); // bottom edge at world y 10
    EXPECT_EQ(At(image, 65, 50), *wxWHITE);
}

TEST_F(GraphGui, FontsFollowTheGraphSize) {
    const CGraphFonts& fonts = CGraphFonts::Instance();
    if (fonts.Dpi() != 96)
        GTEST_SKIP() << "screen at " << fonts.Dpi() << " dpi";
    EXPECT_FLOAT_EQ(fonts.GetNormalFont(wxRect(0, 0, 700, 600)).GetFractionalPointSize(), 10.0f);
    EXPECT_FLOAT_EQ(fonts.GetLargeFont(wxRect(0, 0, 300, 600)).GetFractionalPointSize(), 9.0f);
    EXPECT_FLOAT_EQ(fonts.GetSmallFont(wxRect(0, 0, 1600, 900)).GetFractionalPointSize(), 12.5f);
}

TEST_F(GraphGui, ProgramWaitKeepsHandlingEvents) {
    bool handled = false;
    wxTheApp->CallAfter([&] { handled = true; });
    EXPECT_EQ(RunProgramAndWaitModal({"sleep", "0.3"}, "", false), 0);
    EXPECT_TRUE(handled);
    EXPECT_EQ(RunProgramAndWaitModal({"/bin/false"}, "", false), 1);
}

TEST_F(GraphGui, PixelBufferReachesTheDcInOnePiece) {
    PixelBuffer buffer(10, 5, Rgb(0, 0, 255));
    buffer.SetPixel(3, 2, Rgb(255, 0, 0));
    wxBitmap bitmap(40, 20, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        DrawPixelBuffer(dc, buffer, 20, 10);
    }
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(At(image, 23, 12), *wxRED);
    EXPECT_EQ(At(image, 20, 10), *wxBLUE);
    EXPECT_EQ(At(image, 29, 14), *wxBLUE);
    EXPECT_EQ(At(image, 30, 14), *wxWHITE);
    EXPECT_EQ(At(image, 19, 10), *wxWHITE);
}
