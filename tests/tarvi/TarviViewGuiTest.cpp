// Tarvi's view in a frame, opened from a file: the load fits the graph top once, the view
// commands switch plot type, units, colour set and lines (and store them), keys reach the
// cursor and the limits, the captioned copy has the picture and strip it should, a printed
// page shows the graph, and Graph Setup refuses, updates while open and stores on OK. The
// view is kept as an artifact.
#include "steppedsine/TarviRecordBytes.h"

#include "ir/RtaDoc.h"
#include "tarvi/TarviDoc.h"
#include "tarvi/TarviGraphWindow.h"
#include "steppedsine/TarviSettings.h"
#include "tarvi/TarviView.h"
#include "tarvi/TarviViewPar.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "ui/GraphPrinting.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <filesystem>

using namespace tarvi;

namespace {

// Two colours match only when all three bytes are equal, so a blended shade at the edge of a curve
// does not count as the curve's colour.
struct Rgb8 {
    unsigned char r, g, b;
    bool operator==(const Rgb8&) const = default;
};

Rgb8 At(const wxImage& image, int x, int y) { return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)}; }

// The right and bottom edges are excluded, so {0, 0, 1000, 800} covers a 1000 by 800 image
// exactly. Nothing clips the area: it must lie inside the image.
int CountColour(const wxImage& image, Rgb8 c, const IntRect& area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (At(image, x, y) == c)
                ++n;
    return n;
}

constexpr Rgb8 kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGreen{0, 255, 0};

// Opens a record file through the document manager and hands each test the document, view and
// canvas that result. Those three pointers are borrowed: the objects go away in TearDown, and no
// test may delete them. A failed ASSERT in SetUp ends it there, so TearDown can meet a null doc_.
class TarviViewGui : public ::testing::Test {
protected:
    void SetUp() override {
        // View commands write to process-wide settings. Resetting them here and again in TearDown
        // keeps a plot type or range stored by one test from becoming the next one's starting
        // state.
        InitAllTarviSettings();
        manager_ = new CSingleDocManager;
        // The template registers itself with the manager, which also deletes it, hence the bare
        // new.
        new wxDocTemplate(manager_, "Tarvi Files (*.hsw)", "*.hsw", "", "hsw", "Tarvi.Document", "Tarvi.View",
                          CLASSINFO(CTarviDoc), CLASSINFO(CTarviView));
        frame_ = new wxFrame(nullptr, wxID_ANY, "Tarvi", wxDefaultPosition, wxSize(900, 600));
        wxTheApp->SetTopWindow(frame_);
        frame_->Show();
        // Twelve points from 100 Hz, 80 to 85.5 dB, harmonics on the first eight.
        WriteWholeFile(folder_ / "woofer.hsw", HswBytes(MakeRecord(12, 8)));
        // Given a path and wxDOC_SILENT, the manager opens the file without a file dialog, so the
        // file has to be written before this call.
        ASSERT_NE(manager_->CreateDocument(wxString((folder_ / "woofer.hsw").string()), wxDOC_SILENT), nullptr);
        doc_ = wxDynamicCast(manager_->GetCurrentDocument(), CTarviDoc);
        ASSERT_NE(doc_, nullptr);
        view_ = wxDynamicCast(doc_->GetFirstView(), CTarviView);
        ASSERT_NE(view_, nullptr);
        canvas_ = view_->Canvas();
        ASSERT_NE(canvas_, nullptr);
        canvas_->SetSize(800, 500);
    }
    void TearDown() override {
        // Closing a modified document asks whether to save it, and that prompt would block the
        // run.
        if (doc_)
            doc_->Modify(false);
        // Deleting the manager closes the document and its view, so it comes while the frame still
        // exists.
        delete manager_;
        DestroyAndWait(frame_);
        wxTheApp->SetTopWindow(nullptr);
        InitAllTarviSettings();
    }
    // wxDocManager offers an event to its current view before its own handlers, so this takes the
    // path of a menu command. The result tells whether any handler took it.
    bool Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        return manager_->ProcessEvent(event);
    }
    // Returns the event with whatever the update handler set on it. An event no handler touched
    // reads as unchecked and disabled, so a false answer means something only beside a true one
    // for the same handler.
    wxUpdateUIEvent State(int id) {
        wxUpdateUIEvent event(id);
        manager_->ProcessEvent(event);
        return event;
    }
    // Calls the view's handler directly, so the test does not depend on which window has the
    // keyboard focus. A press sends no release of its own; pass up for that.
    void Key(int code, int modifiers = 0, bool up = false) {
        wxKeyEvent event(up ? wxEVT_KEY_UP : wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetShiftDown(modifiers & wxMOD_SHIFT);
        view_->OnKey(event);
    }
    // Rendering does the work of a paint as well as giving a picture: a pending fit of the graph
    // top is carried out here. Some tests call it for that alone and drop the image.
    wxImage Screen() { return canvas_->RenderBitmap(wxSize(800, 500)).ConvertToImage(); }
    // A plot pixel clear of the grid and the curves: a few pixels inside its top-left corner.
    wxPoint PlotPixel() {
        const IntRect& p = view_->Graph().Plot();
        return {p.left + 3, p.top + 3};
    }

    TempFolder folder_;
    wxDocManager* manager_ = nullptr;
    wxFrame* frame_ = nullptr;
    CTarviDoc* doc_ = nullptr;
    CTarviView* view_ = nullptr;
    CTarviGraphWindow* canvas_ = nullptr;
};

}  // namespace

TEST_F(TarviViewGui, AFileLoadFitsTheTopOnceAndTheRecordIsDrawn) {
    // Loading only marks the fit as pending and the first rendering performs it, so this has to be
    // read before Screen().
    EXPECT_TRUE(view_->Graph().FitTopPending());
    wxImage image = Screen();
    // 85.5 dB with 10 dB divisions of the 50 dB range: 90.
    EXPECT_FLOAT_EQ(view_->Graph().LevelTop(), 90.0f);
    EXPECT_FALSE(view_->Graph().FitTopPending());
    EXPECT_EQ(At(image, PlotPixel().x, PlotPixel().y), kBlack);
    EXPECT_GT(CountColour(image, kGreen, view_->Graph().Plot()), 50);  // the magnitude curve
    // 120 is well away from the fitted 90, so a second fit, in either rendering below, would show
    // as a changed top.
    view_->Graph().SetLevelTop(120);
    Screen();
    EXPECT_FLOAT_EQ(view_->Graph().LevelTop(), 120.0f);  // the fit was for one paint only
    // An edit's redraw does not fit again.
    doc_->UpdateAllViews();
    Screen();
    EXPECT_FLOAT_EQ(view_->Graph().LevelTop(), 120.0f);

    // The picture kept: magnitude and distortion with THD, and an overlay 3 dB lower.
    view_->Graph().SetLevelTop(90);
    ASSERT_TRUE(Command(ID_VIEW_MAGNITUDE_DISTORTION));
    view_->Graph().SetShow(kCurveThd, true);
    // The new overlay goes to the end of the list, which is why back() reaches it.
    doc_->AddCurrentAsOverlay();
    doc_->m_overlays.back().ShiftLevel(-3, 0);
    doc_->m_overlays.back().name = "earlier.hsw";
    // SaveFile does not create missing folders.
    std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
    EXPECT_TRUE(canvas_->RenderBitmap(wxSize(900, 560)).SaveFile(KELVO_BINARY_DIR "/artifacts/tarvi-view.png",
                                                                  wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(Command(ID_VIEW_MAGNITUDE_PHASE));
    EXPECT_TRUE(canvas_->RenderBitmap(wxSize(900, 560))
                    .SaveFile(KELVO_BINARY_DIR "/artifacts/tarvi-view-phase.png", wxBITMAP_TYPE_PNG));
}

TEST_F(TarviViewGui, CommandsSwitchPlotUnitsColoursAndLines) {
    struct Case {
        int command;
        int plotType;
    };
    // Magnitude comes last because the pen and colour checks further down count the green pixels
    // of its curve.
    for (Case c : {Case{ID_VIEW_PHASE, kPlotPhase}, Case{ID_VIEW_MAGNITUDE_PHASE, kPlotMagnitudePhase},
                   Case{ID_VIEW_MAGNITUDE_DISTORTION, kPlotMagnitudeDistortion}, Case{ID_VIEW_MAGNITUDE, kPlotMagnitude}}) {
        ASSERT_TRUE(Command(c.command));
        EXPECT_EQ(view_->Graph().PlotType(), c.plotType);
        // The command stores the choice at once; nothing has to be closed or saved first.
        EXPECT_EQ(GetTarviGraphSettings()->plotViewType, c.plotType);
        EXPECT_TRUE(State(c.command).GetChecked()) << c.command;
    }
    ASSERT_TRUE(Command(ID_UNITS_20UPA_283V));
    EXPECT_EQ(GetTarviGraphSettings()->plotSPLunits, 1);
    EXPECT_TRUE(State(ID_UNITS_20UPA_283V).GetChecked());
    EXPECT_FALSE(State(ID_UNITS_20UPA_V).GetChecked());

    const int thick = CountColour(Screen(), kGreen, view_->Graph().Plot());
    const IntRect plot = view_->Graph().Plot();
    ASSERT_TRUE(Command(ID_THICK_PEN));
    EXPECT_EQ(GetUseThickPen(), 0);
    EXPECT_FALSE(State(ID_THICK_PEN).GetChecked());
    // A margin instead of an exact count, as the pixels depend on how the line is drawn: if the
    // thick pen left 400 green pixels, fewer than 300 may remain.
    EXPECT_LT(CountColour(Screen(), kGreen, plot), thick * 3 / 4);

    ASSERT_TRUE(Command(ID_BW_BACKGROUND));
    EXPECT_EQ(tarvi::GetIsBWBkgColor(), 1);
    // One rendering serves both checks: the background has turned white, and the curve has lost
    // its green along with it.
    const wxImage bw = Screen();
    EXPECT_EQ(At(bw, PlotPixel().x, PlotPixel().y), kWhite);
    EXPECT_EQ(CountColour(bw, kGreen, plot), 0);
    ASSERT_TRUE(Command(ID_BW_BACKGROUND));
    EXPECT_EQ(tarvi::GetIsBWBkgColor(), 0);

    EXPECT_TRUE(State(ID_FIT_GRAPH_TOP).GetEnabled());
    // Emptying the record in place leaves no points to fit a top to. The enabled state just before
    // shows that the handler answers, so the disabled one comes from the count.
    doc_->m_current.count = 0;
    EXPECT_FALSE(State(ID_FIT_GRAPH_TOP).GetEnabled());
}

TEST_F(TarviViewGui, KeysMoveTheCursorAndStepTheLimits) {
    // Uses up the pending fit, which puts the top at 90. The last check steps down from that
    // value.
    Screen();
    doc_->m_current.cursor = 0;
    // Presses with no release between them act as a held key, and each moves further than the one
    // before.
    Key(WXK_RIGHT);
    Key(WXK_RIGHT);
    Key(WXK_RIGHT);
    EXPECT_EQ(doc_->m_current.cursor, 6);  // 1 + 2 + 3
    // The release ends the speeding up, so the next press moves a single point: 6 to 5.
    Key(WXK_RIGHT, 0, true);
    Key(WXK_LEFT);
    EXPECT_EQ(doc_->m_current.cursor, 5);
    Key(WXK_LEFT, wxMOD_SHIFT);  // low frequency up a step
    EXPECT_FLOAT_EQ(view_->Graph().LowFrequency(), 30.0f);
    Key(WXK_LEFT, wxMOD_SHIFT | wxMOD_CONTROL);  // Ctrl wins: down again
    EXPECT_FLOAT_EQ(view_->Graph().LowFrequency(), 20.0f);
    Key(WXK_UP, wxMOD_CONTROL);  // larger range
    EXPECT_FLOAT_EQ(view_->Graph().LevelRange(), 60.0f);
    Key(WXK_DOWN);
    // The key changes the stored top together with the graph's.
    EXPECT_FLOAT_EQ(GetTarviGraphSettings()->FRplotDBtop, view_->Graph().LevelTop());
    EXPECT_FLOAT_EQ(view_->Graph().LevelTop(), 80.0f);  // 90 down a 10 dB step
}

TEST_F(TarviViewGui, CaptionedCopyHasTheChosenSizeAndStrip) {
    // Size index 0 copies at the window's own size, so whatever height a copy has beyond window.y
    // is its caption strip.
    const wxSize window = canvas_->GetClientSize();
    auto copy = [&](int sizeIndex, bool nameAndDate, const char* title) {
        GraphCopyRequest request;
        request.sizeIndex = sizeIndex;
        request.aspectCode = 32;
        request.addFileNameAndDate = nameAndDate;
        request.title = title;
        return canvas_->MakeCopyBitmap(request, 1700000000);
    };
    const wxBitmap bare = copy(0, false, "");
    EXPECT_EQ(bare.GetSize(), window);
    const int oneLine = copy(0, true, "").GetHeight() - window.y;
    const int twoLines = copy(0, true, "In the garden").GetHeight() - window.y;
    EXPECT_GT(oneLine, 8);
    // Four pixels of the strip are fixed and the rest grows with the number of lines. If one line
    // made a strip of 20, a line would take 16 and two lines would make 36: 36 - 4 = 2 * (20 - 4).
    EXPECT_EQ(twoLines - 4, 2 * (oneLine - 4));
    // Visible overlays add the lines that list them; a hidden one adds nothing.
    doc_->AddCurrentAsOverlay();
    doc_->m_overlays.back().name = "earlier.hsw";
    // There is no title here, so the strip holds the file's line and one for the overlay, as high
    // as the file's line with a title.
    EXPECT_EQ(copy(0, true, "").GetHeight() - window.y, twoLines);
    doc_->m_overlays.back().visible = 0;
    EXPECT_EQ(copy(0, true, "").GetHeight() - window.y, oneLine);
    // A size of the table: the picture takes it, and the fonts grow with it.
    const wxBitmap smallest = copy(1, false, "");
    EXPECT_EQ(smallest.GetSize(), wxSize(500, 333));
    const wxBitmap larger = copy(5, true, "");
    EXPECT_EQ(larger.GetWidth(), 1200);
    // At 1200 wide the picture itself is 800 high, so the remainder is a strip of one line in the
    // larger font.
    EXPECT_GT(larger.GetHeight() - 800, oneLine);
}

TEST_F(TarviViewGui, PrintedPageShowsTheGraph) {
    CGraphPrintout printout(canvas_, "woofer");
    wxBitmap page(1000, 800, 24);
    wxMemoryDC dc(page);
    // A new bitmap's pixels are undefined, and stray black ones would count as the plot's
    // background.
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // These setters supply what the print framework would set before asking for a page, so no
    // printer is needed. Equal screen and printer resolutions keep the two at the same scale.
    printout.SetDC(&dc);
    printout.SetPageSizePixels(1000, 800);
    printout.SetPaperRectPixels(wxRect(0, 0, 1000, 800));
    printout.SetPPIScreen(96, 96);
    printout.SetPPIPrinter(96, 96);
    ASSERT_TRUE(printout.OnPrintPage(1));
    // The bitmap has to be released from the DC before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = page.ConvertToImage();
    // Low bounds, so that the page layout may change: 10000 is 1.25 percent of the page's 800000
    // pixels.
    EXPECT_GT(CountColour(image, kBlack, {0, 0, 1000, 800}), 10000);  // the plot's background
    EXPECT_GT(CountColour(image, kGreen, {0, 0, 1000, 800}), 20);
}

TEST_F(TarviViewGui, GraphSetupRefusesUpdatesWhileOpenAndStoresOnOk) {
    Screen();
    // Collects the refusal's text for the check below, so it must exist before the dialog opens.
    RecordingMessages messages;
    ASSERT_TRUE(InNextModal<CTarviViewPar>([this] { Command(ID_GRAPH_SETUP); }, [&](CTarviViewPar& dialog) {
        EXPECT_EQ(dialog.Edit(TarviSetupField::Top)->GetValue(), "90");
        EXPECT_EQ(dialog.Edit(TarviSetupField::Low)->GetValue(), "20");
        // 250 is above the limit of 200, so Update must leave the graph at its 50 dB and give
        // exactly one message.
        dialog.Edit(TarviSetupField::Range)->SetValue("250");
        wxCommandEvent update(wxEVT_BUTTON, IDC_UPDATE);
        dialog.OnUpdateView(update);
        EXPECT_EQ(messages.shown, (std::vector<std::string>{"Please enter a number between 0.1 and 200."}));
        EXPECT_FLOAT_EQ(view_->Graph().LevelRange(), 50.0f);
        dialog.Edit(TarviSetupField::Range)->SetValue("30");
        dialog.OnUpdateView(update);
        EXPECT_FLOAT_EQ(view_->Graph().LevelRange(), 30.0f);
        // 30 dB in 6 divisions is 5 dB each. No Screen() call stands between, so the update itself
        // has to bring the new count.
        EXPECT_EQ(view_->Graph().Divisions(), 6);  // painted at once
        // Default shows the defaults; leaving with Cancel applies none of them.
        wxCommandEvent defaults(wxEVT_BUTTON, IDC_DEFAULT);
        dialog.OnDefault(defaults);
        EXPECT_EQ(dialog.Edit(TarviSetupField::Range)->GetValue(), "50");
    }));
    EXPECT_FLOAT_EQ(view_->Graph().LevelRange(), 30.0f);  // Update's range stays after Cancel
    EXPECT_FLOAT_EQ(GetTarviGraphSettings()->FRplotDBrange, 30.0f);

    ASSERT_TRUE(InNextModal<CTarviViewPar>([this] { Command(ID_GRAPH_SETUP); }, [&](CTarviViewPar& dialog) {
        // Both pairs are entered the wrong way round and are treated differently: the impedance
        // limits are swapped into 4 to 40, while the frequency limits are dropped and the old ones
        // stay. The plot type shows that a dropped pair does not hold back the other fields.
        dialog.Edit(TarviSetupField::Max)->SetValue("4");
        dialog.Edit(TarviSetupField::Min)->SetValue("40");
        dialog.Edit(TarviSetupField::Low)->SetValue("2000");
        dialog.Edit(TarviSetupField::High)->SetValue("1000");
        dialog.PlotType()->SetSelection(kPlotPhase);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog.OnOK(ok);
    }));
    EXPECT_EQ(view_->Graph().PlotType(), kPlotPhase);
    EXPECT_FLOAT_EQ(view_->Graph().ImpedanceMax(), 40.0f);
    EXPECT_FLOAT_EQ(view_->Graph().ImpedanceMin(), 4.0f);
    EXPECT_FLOAT_EQ(view_->Graph().LowFrequency(), 20.0f);  // low above high: kept
    EXPECT_FLOAT_EQ(view_->Graph().HighFrequency(), 20000.0f);
}

TEST_F(TarviViewGui, RightButtonOpensGraphSetup) {
    Screen();
    const bool opened = InNextModal<CTarviViewPar>(
        [this] {
            const IntRect& p = view_->Graph().Plot();
            // Both halves of the click go through the canvas's own event handling, at one point 20
            // pixels inside the plot, so the route from canvas to dialog is tested too.
            for (wxEventType type : {wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP}) {
                wxMouseEvent event(type);
                event.SetPosition(wxPoint(p.left + 20, p.top + 20));
                canvas_->GetEventHandler()->ProcessEvent(event);
            }
        },
        [](CTarviViewPar&) {});
    EXPECT_TRUE(opened);
}
