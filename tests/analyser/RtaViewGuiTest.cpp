// tests/analyser/RtaViewGuiTest.cpp — the analyser view inside the main frame: a block fed
// through the document reaches the graph, the read-outs and the view's own commands.
#include "analyser/RtaDialogs.h"
#include "analyser/RtaView.h"
#include "core/GraphColors.h"
#include "kelvo/MainFrame.h"
#include "ir/RtaDoc.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "dsp/Fft.h"
#include "dsp/WindowFunctions.h"
#include "ir/PirView.h"
#include "platform/SettingsStore.h"
#include "ui/FrequencyGraphWindow.h"
#include "ui/GraphPrinting.h"
#include "ui/TextHelpers.h"
#include "support/GuiWait.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/rawbmp.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <fstream>

namespace {

// Runs the analyser view in a real main frame with a real document manager. SetUp builds the frame
// and document and switches to the analyser; a test then sets the process-wide analyser settings,
// writes a transformed block into the document's record, and lets the update of all views carry it
// to the model, the graph and the read-outs. Commands go straight to the view as menu events.
// SetUp resets the view settings but not the analyser settings, so tests set the fields they
// depend on before feeding a block.
class RtaViewTest : public ::testing::Test {
protected:
    // The steps depend on each other: the buffers exist before a document is made, the view
    // settings are reset before a view reads them, and the frame needs the manager. A failed
    // assertion here ends SetUp early and leaves view null.
    void SetUp() override {
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        *GetRtaViewSettings() = *GetDefaultRtaViewSettings();
        manager = new wxDocManager;
        // The template registers itself with the manager, which owns and deletes it, so the
        // pointer is not kept.
        new wxDocTemplate(manager, "Kelvo Files (*.pir)", "*.pir", "", "pir", "Kelvo.Document", "Kelvo.View",
                          CLASSINFO(CRtaDoc), CLASSINFO(CPirView));
        frame = new CMainFrame(manager, &store);
        wxTheApp->SetTopWindow(frame);
        ASSERT_NE(manager->CreateNewDocument(), nullptr);
        frame->Show();
        // A new document opens with a CPirView. This command makes the frame switch to the
        // analyser, so the view can only be fetched afterwards.
        wxCommandEvent mode(wxEVT_MENU, 32796);
        mode.SetEventObject(frame);
        frame->ProcessWindowEvent(mode);
        // The cast gives null if the current view is of another class, which is why the tests
        // begin by asserting that view is set.
        view = wxDynamicCast(manager->GetCurrentView(), CRtaView);
    }
    // Documents and their views are closed first, while the frame still exists. The frame was
    // built on the manager, so it must be gone before the manager is deleted.
    void TearDown() override {
        manager->CloseDocuments(true);
        DestroyAndWait(frame);
        delete manager;
    }
    CRtaDoc* Doc() const { return wxDynamicCast(view->GetDocument(), CRtaDoc); }

    // A Hann-windowed sine of amplitude `amplitude` at `bin` into the left record, then the
    // frame's update of all views.
    void FeedSine(double amplitude, int bin) {
        // The length comes from the analyser settings, so FftLength has to be set before this
        // call. It also fixes the frequency: bin 100 of 4096 at 48 kHz is 1171.875 Hz.
        const int n = GetRtaSettings()->FftLength;
        float* record = Doc()->LeftRecord;
        for (int i = 0; i < n; ++i)
            record[i] = float(amplitude * std::sin(2 * 3.14159265358979 * bin * i / n));
        // The window must be the one named in the settings, since the model corrects levels for
        // that type.
        ApplyWindow(GetRtaSettings()->WindowType, record, n);
        RealFft(record, n);
        // The flag marks the record as fresh. The view clears it on taking the block, so an update
        // without the flag would not count as a new block.
        Doc()->NewBlockFlag = 1;
        Doc()->UpdateAllViews();
    }
    // ProcessEvent runs the handler before it returns, so the test can check the effect on the
    // next line.
    void ViewCommand(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        view->ProcessEvent(event);
    }

    // The frame keeps a pointer to the store. As a fixture member the store outlives the frame,
    // which TearDown destroys.
    SettingsStore store;
    wxDocManager* manager = nullptr;
    CMainFrame* frame = nullptr;
    // Owned by the document framework and valid until TearDown closes the documents.
    CRtaView* view = nullptr;
};

TEST_F(RtaViewTest, ShowsABlockFedThroughTheDocument) {
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->Canvas() && view->Canvas()->IsShown());
    // This refers to the process-wide record, so the changes below reach the view without a
    // further call.
    AnalyzerSettings& rta = *GetRtaSettings();
    rta.FftLength = 4096;
    rta.WindowType = 1;
    rta.AveragingType = 1;
    Doc()->Params.SampleRate = 48000;
    Doc()->GenSettings.SpectrumGenType = 0;

    FeedSine(0.5, 100);
    EXPECT_EQ(Doc()->NewBlockFlag, 0) << "the view took the block";
    // A full-scale sine reads 0 dBFS, so half the amplitude reads -6.02 dB.
    EXPECT_NEAR(view->Model().Levels()[100], 20 * std::log10(0.5), 0.03);
    EXPECT_EQ(view->Model().AveragingLabel(), "Left  Avg:1");
    FeedSine(0.5, 100);
    EXPECT_EQ(view->Model().AveragingLabel(), "Left  Avg:2");

    // the restart the frame posts after Run
    wxCommandEvent restart(wxEVT_MENU, kCmdRestartAveraging);
    // The event is only queued here. The loop must run before the next block is fed, or that block
    // would join the old average and the label would read Avg:3.
    wxPostEvent(view, restart);
    WaitUntilIdle();
    FeedSine(0.5, 100);
    EXPECT_EQ(view->Model().AveragingLabel(), "Left  Avg:1");

    // the painted graph: the curve in the plot colour, the RMS read-out in the line below
    wxBitmap bitmap(640, 480, 24);
    {
        // The inner scope ends the DC's hold on the bitmap before the raw pixels are read.
        wxMemoryDC dc(bitmap);
        view->Paint(dc, wxRect(0, 0, 640, 480));
    }
    // A ColorRef holds red in its lowest byte, then green, then blue, hence the shifts by 0, 8 and
    // 16 below.
    const ColorRef plot = GetGraphColors()->plot1;
    int plotPixels = 0;
    wxNativePixelData data(bitmap);
    wxNativePixelData::Iterator p(data);
    for (int y = 0; y < 480; ++y) {
        wxNativePixelData::Iterator row = p;
        for (int x = 0; x < 640; ++x, ++p)
            if (p.Red() == (plot & 0xff) && p.Green() == ((plot >> 8) & 0xff) && p.Blue() == ((plot >> 16) & 0xff))
                ++plotPixels;
        // The pointer goes back to the start of the row before moving down one, so padding at the
        // end of a row does no harm.
        p = row;
        p.OffsetY(data, 1);
    }
    EXPECT_GT(plotPixels, 100);
    const std::vector<std::string> line = view->Model().ReadoutLine(Doc()->GenSettings);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line[0], "RMS =   -6.0 dBFS");
}

TEST_F(RtaViewTest, CommandsAndStepsReachTheGraphRecord) {
    ASSERT_NE(view, nullptr);
    // The step commands are reached through the interface and not through the concrete view class.
    IAnalyzerView* analyzer = dynamic_cast<IAnalyzerView*>(view);
    ASSERT_NE(analyzer, nullptr);
    analyzer->StepGraphTop(1);
    EXPECT_EQ(GetRtaViewSettings()->Top, 20);
    analyzer->StepGraphRange(1);
    EXPECT_EQ(GetRtaViewSettings()->Range, 120);
    // A negative step narrows the range from below: the low end goes up from 20 to 30 Hz.
    analyzer->StepLowFrequency(-1);
    EXPECT_EQ(GetRtaViewSettings()->LowFr, 30);

    // The ids within a menu group are consecutive, so base + 3 selects axis type 3 and the mode
    // base + 2 selects mode 2. The resolution base stands for 1 band per octave, and base + 1
    // gives a smoothing of 2.
    ViewCommand(ID_RTA_AXIS_LIN + 3);
    ViewCommand(ID_RTA_OCTAVE_1 + 1); // 1/2 octave, a menu-only resolution
    ViewCommand(ID_RTA_MODE_DBFS + 2);
    ViewCommand(ID_RTA_SHOW_THD);
    EXPECT_EQ(GetRtaViewSettings()->FrAxisType, 3);
    EXPECT_EQ(GetRtaViewSettings()->Smoothing, 2);
    EXPECT_EQ(GetRtaViewSettings()->SpectrumMode, 2);
    EXPECT_EQ(GetRtaViewSettings()->ShowThd, 1);
    // The caption combines the commands above: mode 2 gives the density unit, and the smoothing of
    // 2 gives the 1/2 octave.
    EXPECT_EQ(view->Model().YCaption(), "Spectral density (dBV/sqrt(Hz) - 1/2 oct)");
    EXPECT_FALSE(view->CursorAndMarker(nullptr, nullptr));

    wxMenuBar bar;
    // The function is static and fills any menu bar, so a bare one without a frame is enough.
    // FindItem also searches submenus.
    CRtaView::AppendAnalyzerMenus(&bar);
    for (int id : {165, 37758, 57634, 194, 37530, 37541, 32866, 37568, 37560, 32873, 32877, 32778})
        EXPECT_NE(bar.FindItem(id), nullptr) << id;
    EXPECT_EQ(bar.FindItem(32776), nullptr) << "the frame's own View menu holds the graph setup";
}

TEST_F(RtaViewTest, ExportWritesTheShownSpectrum) {
    ASSERT_NE(view, nullptr);
    GetRtaSettings()->FftLength = 1024;
    GetRtaSettings()->WindowType = 0;
    GetRtaSettings()->AveragingType = 0;
    Doc()->Params.SampleRate = 48000;
    FeedSine(1.0, 10);
    const std::string path = std::string(KELVO_BINARY_DIR) + "/rta-view-export.txt";
    ASSERT_TRUE(view->ExportTo(path, false));
    std::ifstream in(path);
    std::string first, count;
    std::getline(in, first);
    std::getline(in, count);
    // The file has CR LF line ends and getline removes only the LF, so the CR stays in the
    // compared text.
    EXPECT_EQ(first, "DFT Spectrum Magnitude Level\r");
    // Half the block length: 1024 / 2 = 512 points.
    EXPECT_EQ(count, "Numpoints = 512\r");
    std::remove(path.c_str());
}

// A copy adds rows below the graph only for the information line and a title; a size
// index gives the table's size whatever the window's.
TEST_F(RtaViewTest, ImageCopySizes) {
    ASSERT_NE(view, nullptr);
    const wxSize window = view->Canvas()->GetClientSize();
    GraphCopyRequest plain;
    // A request with default values asks for no size and no text, so the copy matches the client
    // area.
    wxBitmap bitmap = view->MakeCopyBitmap(plain, 0);
    EXPECT_EQ(bitmap.GetSize(), window);

    GraphCopyRequest sized;
    sized.sizeIndex = 3;
    sized.addFileNameAndDate = true;
    sized.title = "Room";
    IntRect table;
    // The expected size is read with the request's own aspect code, so both sides use the same
    // table entry.
    GetImageSizeRect(3, &table, sized.aspectCode);
    bitmap = view->MakeCopyBitmap(sized, 0);
    EXPECT_EQ(bitmap.GetWidth(), table.Width());
    EXPECT_GT(bitmap.GetHeight(), table.Height() + 10) << "two text rows below the graph";
    // Without the title only the information row is left, so this height must fall between the
    // bare table height and the copy with two rows.
    sized.title.clear();
    const int oneRow = view->MakeCopyBitmap(sized, 0).GetHeight();
    EXPECT_GT(oneRow, table.Height());
    EXPECT_LT(oneRow, bitmap.GetHeight());
}

// The view's canvas is a member of the graph-window family: the view's image copy is the
// family's copy of that window, and a copy at another size leaves the window's layout.
TEST_F(RtaViewTest, ImageCopyComesFromTheGraphFamily) {
    ASSERT_NE(view, nullptr);
    auto* canvas = dynamic_cast<CFrequencyGraphWindow*>(view->Canvas());
    ASSERT_NE(canvas, nullptr);
    // The addresses are compared: the canvas and the view must share one graph object and not hold
    // equal copies.
    EXPECT_EQ(&canvas->Frequency(), &view->Graph());
    GetRtaSettings()->FftLength = 2048;
    Doc()->Params.SampleRate = 48000;
    FeedSine(0.5, 40);
    const wxSize size = view->Canvas()->GetClientSize();
    wxBitmap window(size.x, size.y, 24);
    {
        wxMemoryDC dc(window);
        view->Paint(dc, wxRect(size));
    }
    // Painting has just laid the graph out for the window. The rectangle is kept by value, so the
    // check after the two copies compares against the earlier state.
    const IntRect windowLayout = view->Graph().Layout().client;

    GraphCopyRequest request;
    request.sizeIndex = 2;
    request.addFileNameAndDate = true;
    const wxImage fromView = view->MakeCopyBitmap(request, 0).ConvertToImage();
    const wxImage fromFamily = canvas->MakeCopyBitmap(request, 0).ConvertToImage();
    // The byte count below comes from the first image, so comparing the memory is valid only if
    // the sizes agree. An image holds three bytes for each pixel.
    ASSERT_EQ(fromView.GetSize(), fromFamily.GetSize());
    EXPECT_EQ(0, std::memcmp(fromView.GetData(), fromFamily.GetData(),
                             std::size_t(fromView.GetWidth()) * fromView.GetHeight() * 3));
    EXPECT_EQ(view->Graph().Layout().client, windowLayout) << "the copy's layout is not kept";
    EXPECT_FALSE(canvas->IsCopying());
}

// The columns of row y whose colour is exactly `color`: the first and the last, -1 when none.
std::pair<int, int> ColumnsOfColour(const wxImage& image, int y, ColorRef color) {
    int first = -1, last = -1;
    for (int x = 0; x < image.GetWidth(); ++x)
        if (image.GetRed(x, y) == (color & 0xff) && image.GetGreen(x, y) == ((color >> 8) & 0xff) &&
            image.GetBlue(x, y) == ((color >> 16) & 0xff)) {
            if (first < 0)
                first = x;
            // The last match wins and gaps are ignored, so a curve or grid line crossing the row
            // does not shorten the span.
            last = x;
        }
    return {first, last};
}

// The page the print commands print is the graph the window shows, fitted to the page: on a
// tall page the plot keeps its place in the window, scaled by page width over window width
// and centred, the paper above and below the graph stays blank, and a PostScript printer
// receives the graph's texts. Rendered onto memory and PostScript DCs, no printer involved.
TEST_F(RtaViewTest, PrintoutIsTheWindowsGraphFittedToThePage) {
    ASSERT_NE(view, nullptr);
    // A fixed frame size keeps the client area wide enough for the scaled comparison, whatever
    // size the frame opened with.
    frame->SetSize(wxSize(1000, 700));
    // Margins apart from the plot and from the paper, whatever the system's colours.
    SetIsBWBkgColor(0);
    // The colour table is shared by the whole process. It is changed only until the view has taken
    // the colours, and is then restored for later tests.
    const GraphColors saved = *GetGraphColors();
    // Grey margins, a black plot and white paper are three distinct colours, so the edges of each
    // area can be found by exact match.
    GetGraphColors()->marginBkg = Rgb(200, 200, 200);
    GetGraphColors()->graphBkg = Rgb(0, 0, 0);
    view->UseNormalColors();
    *GetGraphColors() = saved;
    WaitUntilIdle();
    GetRtaSettings()->FftLength = 4096;
    Doc()->Params.SampleRate = 48000;
    FeedSine(0.5, 100);
    const wxSize window = view->Canvas()->GetClientSize();
    ASSERT_GT(window.x, 200);
    wxBitmap screen(window.x, window.y, 24);
    {
        wxMemoryDC dc(screen);
        view->Paint(dc, wxRect(window));
    }
    // Read after the window paint and before any printing, so it is the plot rectangle in window
    // pixels.
    const IntRect plot = view->Graph().Plot();

    // The caller owns the returned printout.
    std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
    ASSERT_TRUE(printout);
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout->GetPageInfo(&minPage, &maxPage, &from, &to);
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(maxPage, 1);
    EXPECT_TRUE(printout->HasPage(1));
    EXPECT_FALSE(printout->HasPage(2));

    // A portrait page twice the window's width: the graph is scaled by 2 and centred.
    const wxSize page(2 * window.x, 3 * window.x);
    // With a client area of 1000 x 600, for example, the page is 2000 x 3000, the graph is printed
    // 2000 x 1200, and 900 blank rows remain above and below it.
    wxBitmap paper(page.x, page.y, 24);
    {
        wxMemoryDC dc(paper);
        // A new bitmap has undefined contents, so it is cleared to white to act as paper.
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // The print framework would normally supply the DC, the page size and the resolutions. The
        // printout is driven by hand here, so they must be set before OnPrintPage.
        printout->SetDC(&dc);
        printout->SetPageSizePixels(page.x, page.y);
        printout->SetPaperRectPixels(wxRect(page));
        printout->SetPPIScreen(96, 96);
        printout->SetPPIPrinter(96, 96);
        EXPECT_TRUE(printout->OnPrintPage(1));
        EXPECT_FALSE(printout->OnPrintPage(2));
        // The printout outlives this DC, so it is detached before the DC goes out of scope.
        printout->SetDC(nullptr);
    }
    const wxImage image = paper.ConvertToImage();
    const double scale = double(page.x) / window.x;
    const int graphTop = (page.y - int(window.y * scale)) / 2;
    const ColorRef plotBackground = dynamic_cast<CGraphWindow*>(view->Canvas())->GraphBkg();
    // Halfway down the plot, converted from window pixels to page pixels.
    const int row = graphTop + int((plot.top + plot.bottom) / 2 * scale);
    const auto [left, right] = ColumnsOfColour(image, row, plotBackground);
    // In window pixels; the margins follow the text extents, which a scaled font rounds
    // a little differently.
    EXPECT_NEAR(left / scale, plot.left, 5);
    // The right edge of the rectangle is exclusive, so the last plot column is right - 1.
    EXPECT_NEAR(right / scale, plot.right - 1, 5);
    // Two rows lie above the graph and two below it, each 5 pixels from an edge of the page or of
    // the graph. In the 2000 x 3000 example they are 5, 895, 2105 and 2995.
    for (int y : {5, graphTop - 5, page.y - graphTop + 5, page.y - 5})
        EXPECT_EQ(ColumnsOfColour(image, y, Rgb(255, 255, 255)), std::make_pair(0, page.x - 1)) << "paper row " << y;

    // The same page through a PostScript printer into a file.
    const wxString path = wxFileName::CreateTempFileName("kelvo-print");
    {
        wxPrintData data;
        data.SetFilename(path);
        data.SetPrintMode(wxPRINT_MODE_FILE);
        wxPostScriptDC dc(data);
        ASSERT_TRUE(dc.IsOk());
        // A fresh printout is used, because the first one was given the sizes of the memory page.
        // SetUp takes them from the PostScript DC instead.
        std::unique_ptr<wxPrintout> again(view->OnCreatePrintout());
        ASSERT_TRUE(again->SetUp(dc));
        ASSERT_TRUE(dc.StartDoc("graph"));
        dc.StartPage();
        EXPECT_TRUE(again->OnPrintPage(1));
        dc.EndPage();
        // The document is ended and the DC destroyed before the file is read back, so that
        // everything has been written.
        dc.EndDoc();
    }
    std::ifstream in(path.utf8_string());
    const std::string postscript((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    wxRemoveFile(path);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(postscript.rfind("%!PS-Adobe", 0), 0u);
    // PostScript escapes parentheses inside a string, so F(Hz) is stored with a backslash before
    // each one.
    EXPECT_NE(postscript.find("F\\(Hz\\)"), std::string::npos) << "the frequency caption reaches the printer";
    EXPECT_NE(postscript.find("Spectrum"), std::string::npos);
}

TEST_F(RtaViewTest, SetupDialogsApplyTheirValues) {
    ASSERT_NE(view, nullptr);
    GetRtaSettings()->FftLength = 8192;
    Doc()->Params.SampleRate = 48000;
    FeedSine(0.5, 100);
    {
        // The dialog is built but never run modally. The test edits its controls and sends button
        // events, so nothing waits for a user.
        CRtaViewPar setup(frame, view);
        // The edits below use ChangeValue, which sets the text without sending a text event, so
        // only the button press triggers an update.
        auto edit = [&](int id) { return wxDynamicCast(setup.FindWindow(id), wxTextCtrl); };
        auto press = [&](int id) {
            // The event starts at the button and, being a command event, travels up to the
            // dialog's handler as a real click would.
            wxCommandEvent click(wxEVT_BUTTON, id);
            setup.FindWindow(id)->ProcessWindowEvent(click);
        };
        edit(IDC_RTA_LOW)->ChangeValue("5000");
        edit(IDC_RTA_HIGH)->ChangeValue("1000");
        edit(IDC_RTA_TOP)->ChangeValue("-20");
        wxDynamicCast(setup.FindWindow(IDC_RTA_AXIS_TYPE), wxChoice)->SetSelection(0);
        press(IDC_RTA_SETUP_UPDATE);
        EXPECT_EQ(view->Model().Settings().LowFr, 20) << "low not below high: the old pair stays";
        EXPECT_EQ(view->Model().Settings().HighFr, 20000);
        EXPECT_EQ(view->Model().Settings().Top, -20);
        EXPECT_EQ(GetRtaViewSettings()->FrAxisType, 0);

        // Only the two frequency edits are filled in: one bin width of 48000 / 8192 Hz, and half
        // the sample rate less one bin.
        press(IDC_RTA_VIEW_ALL);
        EXPECT_EQ(edit(IDC_RTA_LOW)->GetValue(), "5.859375");
        EXPECT_EQ(edit(IDC_RTA_HIGH)->GetValue(), "23994.140625");
        EXPECT_EQ(edit(IDC_RTA_TOP)->GetValue(), "-20");

        press(IDC_RTA_FIT_TOP); // the sine at -6 dBFS: the next 20 dB grid line above it
        EXPECT_EQ(edit(IDC_RTA_TOP)->GetValue(), "0");
        EXPECT_EQ(GetRtaViewSettings()->Top, -20) << "only the edit takes the fitted top";

        // The edits now hold the valid pair from View All. If the range did not block the update,
        // LowFr would become 5.86, so finding 20 shows that nothing was applied.
        edit(IDC_RTA_RANGE)->ChangeValue("500"); // refused: nothing changes
        press(IDC_RTA_SETUP_UPDATE);
        EXPECT_EQ(view->Model().Settings().LowFr, 20);
    }
    {
        CRtaScale scale(frame, view);
        wxDynamicCast(scale.FindWindow(IDC_RTA_MODE_DBFS + 1), wxRadioButton)->SetValue(true);
        // Entry 4 of the low-cut list is 400 Hz.
        wxDynamicCast(scale.FindWindow(IDC_RTA_LOW_CUT), wxChoice)->SetSelection(4);
        wxCommandEvent click(wxEVT_BUTTON, IDC_RTA_SCALE_UPDATE);
        scale.FindWindow(IDC_RTA_SCALE_UPDATE)->ProcessWindowEvent(click);
        EXPECT_EQ(GetRtaViewSettings()->SpectrumMode, 1);
        EXPECT_EQ(GetRtaViewSettings()->ThdnLowFr, 400);
        // dBV at the default 1 V full scale: the dBFS level - 6 + 3 dB, recomputed at once
        EXPECT_NEAR(view->Model().Levels()[100], 20 * std::log10(0.5) - 3, 0.03);
    }
}

TEST_F(RtaViewTest, OverlayCommandsAndFiles) {
    ASSERT_NE(view, nullptr);
    GetRtaSettings()->FftLength = 2048;
    GetRtaSettings()->WindowType = 1;
    GetRtaSettings()->AveragingType = 0;
    // The display field is process-wide and SetUp does not reset it, so it is set at the start and
    // put back at the end.
    GetRtaSettings()->AnalyserDisplayField = 0;
    Doc()->Params.SampleRate = 48000;
    FeedSine(0.5, 50);
    ViewCommand(ID_RTA_SET_OVERLAY);
    ASSERT_TRUE(AnalyzerOverlay().Exists());
    ViewCommand(ID_RTA_SHOW_DIFFERENCE);
    EXPECT_EQ(GetRtaSettings()->AnalyserDisplayField, 1);
    // Averaging is off, so this block replaces the first one. Half the overlay's amplitude gives a
    // difference of 20 log10(0.5) = -6.02 dB.
    FeedSine(0.25, 50);
    EXPECT_TRUE(view->Model().DifferenceShown());
    EXPECT_NEAR(view->Model().Difference(50), -6.02, 0.02);
    for (int axis : {0, 1, 2, 3}) { // every axis paints the overlay and the difference
        ViewCommand(ID_RTA_AXIS_LIN + axis);
        wxBitmap bitmap(500, 400, 24);
        wxMemoryDC dc(bitmap);
        // No pixels are checked; the loop shows that painting completes on each axis.
        view->Paint(dc, wxRect(0, 0, 500, 400));
    }

    const std::string path = std::string(KELVO_BINARY_DIR) + "/rta-view-overlay.ovs";
    ASSERT_TRUE(view->SaveOverlay(path));
    // A copy is needed, because deleting the overlay gives up its buffer.
    const std::vector<float> saved = AnalyzerOverlay().Buffer;
    ViewCommand(ID_RTA_DELETE_OVERLAY);
    EXPECT_FALSE(AnalyzerOverlay().Exists());
    ASSERT_TRUE(view->LoadOverlay(path));
    ASSERT_EQ(AnalyzerOverlay().N, 2048);
    // The powers fill the second half of the 2048 values, so bin i is at 1024 + i. The comparison
    // begins at bin 1 and leaves out DC.
    for (int i = 1; i < 1024; ++i)
        ASSERT_EQ(AnalyzerOverlay().Power()[i], saved[1024 + i]) << i;
    std::remove(path.c_str());
    // The overlay is shared by the whole process and would otherwise still be there in the next
    // test.
    AnalyzerOverlay().Free();
    GetRtaSettings()->AnalyserDisplayField = 0;
}

TEST_F(RtaViewTest, FixedOverlaysAndMultitoneFiles) {
    ASSERT_NE(view, nullptr);
    GetRtaSettings()->FftLength = 4096;
    GetRtaSettings()->WindowType = 1;
    GetRtaSettings()->AveragingType = 0;
    Doc()->Params.SampleRate = 48000;
    // The counts below assume that the document starts with no targets.
    Doc()->DeleteAllTargetSpectra();
    GeneratorSettings& g = Doc()->GenSettings;
    g.SpectrumGenType = 8;
    g.MultitoneType = 0;
    g.NumTones = 3;
    g.Tones[0] = 1000;
    g.Tones[1] = 2000;
    g.Tones[2] = 4000;
    FeedSine(0.5, 100);

    // Replaces the offset prompt, which would wait for a user. It answers 2 dB, and returning true
    // accepts the value.
    view->AskTargetOffset = [](float* offset) { *offset = 2; return true; };
    ViewCommand(ID_RTA_AXIS_LIN + 3);
    ViewCommand(ID_RTA_SET_FIXED_OVERLAY);
    ASSERT_EQ(Doc()->TargetSpectra.size(), 1u);
    EXPECT_EQ(Doc()->TargetSpectra[0]->Name, "OctBands");
    EXPECT_FLOAT_EQ(Doc()->TargetSpectra[0]->Mag[5], view->Model().Axis().Value(5) + 2);

    ViewCommand(ID_RTA_AXIS_LIN + 1); // multitone: the tone and distortion curves
    ViewCommand(ID_RTA_SET_FIXED_OVERLAY);
    // With a multitone generator on this axis, one command adds two curves, so the count goes from
    // 1 to 3.
    ASSERT_EQ(Doc()->TargetSpectra.size(), 3u);
    EXPECT_EQ(Doc()->TargetSpectra[1]->Name, "Multitone");
    EXPECT_EQ(Doc()->TargetSpectra[2]->Name, "MDS");
    for (int axis : {1, 3}) {
        ViewCommand(ID_RTA_AXIS_LIN + axis);
        wxBitmap bitmap(500, 400, 24);
        wxMemoryDC dc(bitmap);
        view->Paint(dc, wxRect(0, 0, 500, 400));
    }
    // Removes the newest curve, MDS, and leaves the band curve and the tone curve.
    ViewCommand(ID_RTA_DELETE_LAST_TARGET);
    EXPECT_EQ(Doc()->TargetSpectra.size(), 2u);
    ViewCommand(ID_RTA_DELETE_ALL_TARGETS);
    EXPECT_TRUE(Doc()->TargetSpectra.empty());

    // The paint loop ended on axis 3, where multitone files are not offered, so the axis is set
    // back first.
    ViewCommand(ID_RTA_AXIS_LIN + 1);
    const std::string path = std::string(KELVO_BINARY_DIR) + "/rta-mtone.txt";
    ASSERT_TRUE(view->SaveMultitoneFiles(path));
    // SaveMultitoneFiles gets one path and derives the second by adding -mdist to the name.
    std::ifstream tones(path), distortion(std::string(KELVO_BINARY_DIR) + "/rta-mtone-mdist.txt");
    std::string line;
    int toneLines = 0;
    while (std::getline(tones, line))
        ++toneLines;
    // Two heading lines and one line for each of the three tones.
    EXPECT_EQ(toneLines, 2 + 3);
    ASSERT_TRUE(std::getline(distortion, line));
    EXPECT_EQ(line, "Multitone distortion\r");
    std::remove(path.c_str());
    std::remove((std::string(KELVO_BINARY_DIR) + "/rta-mtone-mdist.txt").c_str());
    // A file that cannot be created must be reported as false.
    EXPECT_FALSE(view->SaveMultitoneFiles(std::string(KELVO_BINARY_DIR) + "/no-such-dir/m.txt"));
    g.SpectrumGenType = 0;
}

}  // namespace
