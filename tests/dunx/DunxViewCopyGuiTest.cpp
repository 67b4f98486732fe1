// Dunx's view as the graph-window family draws it: its colours follow the colour and line
// commands, the captioned copy has the chosen size and caption strip, a printed page shows
// the graph, keys reach the view through the canvas, and the Graph Setup, Target Offset and
// CSV dialogs refuse, apply and store as they should. The view is kept as an artifact.
#include "DunxViewFixture.h"

#include "dunx/DlgTargetOffset.h"
#include "dunx/DunxCsvFormatDlg.h"
#include "dunx/DunxViewPar.h"
#include "dunx/ImpedanceGraphWindow.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "ui/GraphPrinting.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>

namespace {

// The defaulted comparison needs all three channels equal, so a blended pixel at a curve's edge
// matches neither of the colours it lies between.
struct Rgb8 {
    unsigned char r, g, b;
    bool operator==(const Rgb8&) const = default;
};

// Counts exact matches only. Right and bottom are exclusive, as in the rectangles passed here, and
// nothing clips the area, so it must lie inside the image. An empty area gives 0.
int CountColour(const wxImage& image, Rgb8 c, const IntRect& area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (image.GetRed(x, y) == c.r && image.GetGreen(x, y) == c.g && image.GetBlue(x, y) == c.b)
                ++n;
    return n;
}

Rgb8 At(const wxImage& image, int x, int y) { return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)}; }

// kFace is the button face the tests expect around the plot; on a desktop with another face colour
// the margin and strip checks would fail.
constexpr Rgb8 kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGreen{0, 255, 0}, kFace{240, 240, 240};

class DunxViewCopyGui : public DunxViewFixture {
protected:
    // An ASSERT inside Open returns from Open only, so SetUp has to ask for a fatal failure itself
    // before it uses view_, which may still be null.
    void SetUp() override {
        DunxViewFixture::SetUp();
        Open(KELVO_FIXTURE_DIR "/woofer.zcv");
        if (HasFatalFailure())
            return;
        canvas_ = view_->Canvas();
        ASSERT_NE(canvas_, nullptr);
        // The same size as Screen() renders, so the plot rectangle of the view's graph can serve
        // as coordinates in that image. The yield lets pending window events be handled before a
        // test starts.
        canvas_->SetSize(800, 500);
        wxYield();
    }
    wxImage Screen() { return canvas_->RenderBitmap(wxSize(800, 500)).ConvertToImage(); }
    // A pixel of the plot away from every grid line: between the 45 and 50 ohm lines, left
    // of the 30 Hz line.
    wxPoint PlotPixel() {
        // With the axis running from 0 to 50 ohm, a twentieth of the plot height below the top is
        // 47.5 ohm, midway between the two lines.
        const IntRect& p = view_->Graph().Plot();
        return {p.left + 3, p.top + p.Height() / 20};
    }

    CImpedanceGraphWindow* canvas_ = nullptr;
};

}  // namespace

TEST_F(DunxViewCopyGui, ColoursFollowTheColourAndLineCommands) {
    doc_->SetOverlay();
    doc_->AddTargetFromMeasured(3, true);
    wxImage image = Screen();
    // A copy by value, so the later counts all cover the same pixels even though the artifact
    // below is rendered at another size.
    const IntRect plot = view_->Graph().Plot();
    const wxPoint inside = PlotPixel();
    EXPECT_EQ(At(image, inside.x, inside.y), kBlack);
    EXPECT_EQ(At(image, 2, 2), kFace);  // the margin takes the desktop's button face
    // The baseline for the pen comparison. It is taken with the settings as the fixture
    // initialised them, where the thick pen is on and the black and white background is off.
    const int thickCurve = CountColour(image, kGreen, plot);
    EXPECT_GT(thickCurve, 200);

    // SaveFile does not create folders, so the folder has to exist first; an existing one is no
    // error.
    std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
    EXPECT_TRUE(canvas_->RenderBitmap(wxSize(900, 560)).SaveFile(KELVO_BINARY_DIR "/artifacts/dunx-view.png",
                                                                  wxBITMAP_TYPE_PNG));

    // The command is a toggle, and the first one switches the thick pen off. Both the stored
    // setting and the menu's check mark must follow.
    ASSERT_TRUE(Command(dunx::ID_THICK_PEN));
    EXPECT_EQ(dunx::GetUseThickPen(), 0);
    EXPECT_FALSE(Checked(dunx::ID_THICK_PEN));
    const int thinCurve = CountColour(Screen(), kGreen, plot);
    // The lower bound shows that the curve is still drawn, the upper one that it really got
    // thinner: with 400 green pixels for the thick pen, the thin one must stay below 300.
    EXPECT_GT(thinCurve, 100);
    EXPECT_LT(thinCurve, thickCurve * 3 / 4);

    ASSERT_TRUE(Command(dunx::ID_BW_BACKGROUND));
    EXPECT_EQ(dunx::GetIsBwBkgColor(), 1);
    image = Screen();
    EXPECT_EQ(At(image, inside.x, inside.y), kWhite);
    EXPECT_EQ(At(image, 2, 2), kWhite);
    // In black and white no curve may keep its screen colour, so not one pure green pixel is left
    // in the plot.
    EXPECT_EQ(CountColour(image, kGreen, plot), 0);
    ASSERT_TRUE(Command(dunx::ID_BW_BACKGROUND));
    EXPECT_EQ(dunx::GetIsBwBkgColor(), 0);
    EXPECT_EQ(At(Screen(), inside.x, inside.y), kBlack);
}

TEST_F(DunxViewCopyGui, CaptionedCopyHasTheChosenSizeAndStrip) {
    // Taken before the loop, because rendering a copy at another size needs a layout of its own;
    // the last check compares against this value.
    const IntRect layoutBefore = view_->Graph().Layout().client;
    const wxSize window = canvas_->GetClientSize();
    // The height is that of the graph alone. Where strip is set, the bitmap has to be taller than
    // that.
    struct Case { int sizeIndex, aspect; bool nameAndDate; const char* title; int width, height; bool strip; };
    // Aspect code 32 means 3:2, so a width of 500 gives 500 * 2 / 3 = 333, and 21 means 2:1, so
    // 1000 gives 500. Size index 0 takes the window's own size, whatever the aspect code says.
    for (Case c : {Case{1, 32, false, "", 500, 333, false}, Case{4, 21, false, "", 1000, 500, false},
                   Case{1, 32, true, "Woofer in free air", 500, 333, true}, Case{0, 32, true, "", window.x, window.y, true}}) {
        GraphCopyRequest request;
        request.sizeIndex = c.sizeIndex;
        request.aspectCode = c.aspect;
        request.addFileNameAndDate = c.nameAndDate;
        request.title = c.title;
        const wxBitmap bitmap = canvas_->MakeCopyBitmap(request, 1700000000);
        // Names the case in each failure message, since the same checks run for all of them.
        SCOPED_TRACE(testing::Message() << c.sizeIndex << "/" << c.aspect << "/" << c.title);
        EXPECT_EQ(bitmap.GetWidth(), c.width);
        if (!c.strip) {
            EXPECT_EQ(bitmap.GetHeight(), c.height);
            continue;
        }
        // The file name with the date takes one line and a title that isn't empty takes another,
        // so the strip has one or two lines here.
        const int lines = (c.nameAndDate ? 1 : 0) + (c.title[0] ? 1 : 0);
        // Only a lower bound, as the text height depends on the font: with both lines the 333
        // pixel graph needs more than 333 + 4 + 16 = 353. It is an ASSERT because the checks below
        // read pixels from the strip.
        ASSERT_GT(bitmap.GetHeight(), c.height + 4 + 8 * lines);
        // The strip is the margin's colour, with text in it.
        const wxImage image = bitmap.ConvertToImage();
        EXPECT_EQ(At(image, 1, bitmap.GetHeight() - 1), kFace);
        EXPECT_GT(CountColour(image, kBlack, {0, c.height, c.width, bitmap.GetHeight()}), 20);
    }
    // The copy leaves the window's own layout as it was.
    EXPECT_EQ(view_->Graph().Layout().client, layoutBefore);
}

TEST_F(DunxViewCopyGui, PrintedPageShowsTheGraph) {
    // The test plays the part of the print framework, which would otherwise supply the DC, the
    // page size, the paper rectangle and the resolutions before asking for a page.
    CGraphPrintout printout(canvas_, "woofer");
    wxBitmap page(1000, 800, 24);
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    printout.SetDC(&dc);
    printout.SetPageSizePixels(1000, 800);
    printout.SetPaperRectPixels(wxRect(0, 0, 1000, 800));
    // Equal resolutions for screen and printer keep the graph at one page pixel per screen pixel,
    // which the rectangles below rely on.
    printout.SetPPIScreen(96, 96);
    printout.SetPPIPrinter(96, 96);
    ASSERT_TRUE(printout.OnPrintPage(1));
    // The printout has a single page, so a second one is refused.
    EXPECT_FALSE(printout.OnPrintPage(2));
    // The bitmap must be released from the DC before it is converted, as a bitmap still selected
    // into a memory DC should not be read.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = page.ConvertToImage();
    // The window's 800 x 500 graph centred on the page: its black plot and green curve.
    EXPECT_GT(CountColour(image, kBlack, {100, 150, 900, 650}), 100000);
    // Centring leaves (1000 - 800) / 2 = 100 pixels at each side and (800 - 500) / 2 = 150 above
    // and below, which gives the area 100 to 900 by 150 to 650.
    EXPECT_GT(CountColour(image, kGreen, {100, 150, 900, 650}), 200);
    EXPECT_EQ(At(image, 20, 20), kWhite);  // outside the graph the page stays blank
    // Printing must not leave the canvas marked as painting.
    EXPECT_FALSE(canvas_->IsPainting());
}

TEST_F(DunxViewCopyGui, KeysReachTheViewThroughTheCanvas) {
    doc_->m_measured.cursor = 10;
    // Hands the event to the canvas's handler chain directly, so it is processed before the call
    // returns and needs no keyboard focus. No modifier is set.
    auto press = [this](int code, bool up = false) {
        wxKeyEvent event(up ? wxEVT_KEY_UP : wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(canvas_);
        canvas_->GetEventHandler()->ProcessEvent(event);
    };
    press(WXK_RIGHT);
    press(WXK_RIGHT);
    press(WXK_RIGHT);
    EXPECT_EQ(doc_->m_measured.cursor, 16);  // 1, 2, 3 points while the key is held
    // The release starts the step over, so Left moves by one point: 16 - 1 = 15.
    press(WXK_RIGHT, true);
    press(WXK_LEFT);
    EXPECT_EQ(doc_->m_measured.cursor, 15);
    press(WXK_DOWN);  // raises the maximum: 50 + 10
    EXPECT_FLOAT_EQ(view_->Graph().MagnitudeMax(), 60.0f);
}

TEST_F(DunxViewCopyGui, GraphSetupRefusesThenApplies) {
    RecordingMessages messages;
    bool stayedOpen = false;
    // The first lambda opens the dialog and the second runs while it is modal. The result says
    // whether a dialog of that type appeared, without which the checks inside would never have
    // run.
    const bool ran = InNextModal<dunx::CDunxViewPar>([this] { Command(dunx::ID_GRAPH_SETUP); },
                                                     [&](dunx::CDunxViewPar& dialog) {
        using F = dunx::GraphSetupField;
        EXPECT_EQ(dialog.Edit(F::Max)->GetValue(), "50");
        EXPECT_EQ(dialog.Edit(F::Low)->GetValue(), "20");
        // A maximum of 2 below a minimum of 3 must be refused as a whole, with the graph still at
        // its old maximum of 50.
        dialog.Edit(F::Max)->SetValue("2");
        dialog.Edit(F::Min)->SetValue("3");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog.OnOK(ok);
        // Read before the second OK below closes the dialog.
        stayedOpen = dialog.IsModal();
        EXPECT_EQ(messages.shown, (std::vector<std::string>{"Max value must be greater than min value!"}));
        EXPECT_FLOAT_EQ(view_->Graph().MagnitudeMax(), 50.0f);

        // The minimum edit still holds 3 from the refused attempt, so 30 makes the pair valid.
        dialog.Edit(F::Max)->SetValue("30");
        dialog.PhaseBox()->SetValue(false);
        wxCommandEvent all(wxEVT_BUTTON, dunx::IDC_ZPLOT_VIEW_ALL);
        dialog.OnViewAll(all);
        EXPECT_EQ(dialog.Edit(F::High)->GetValue(), "20000");
        // Set after View All, which rewrites frequency edits, so that Update reads this value.
        dialog.Edit(F::Low)->SetValue("100");
        wxCommandEvent update(wxEVT_BUTTON, dunx::IDC_ZPLOT_UPDATE);
        dialog.OnUpdate(update);
        EXPECT_FLOAT_EQ(view_->Graph().MagnitudeMax(), 30.0f);
        EXPECT_FLOAT_EQ(view_->Graph().LowFrequency(), 100.0f);
        EXPECT_TRUE(view_->Graph().PhaseView());  // Update leaves the phase alone
        // OK takes over what Update left out: the cleared phase box now switches the phase off.
        dialog.OnOK(ok);
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(view_->Graph().PhaseView());
    EXPECT_FLOAT_EQ(dunx::GetZPlotSettings()->ZPlotImpMax, 50.0f);  // the dialog stores nothing
}

TEST_F(DunxViewCopyGui, TargetsTakeTheOffsetDialogsChoice) {
    const int n = doc_->m_measured.count;
    // A lambda that leaves the dialog open counts as a cancel.
    ASSERT_TRUE(InNextModal<dunx::CDlgTargetOffset>([this] { Command(dunx::ID_TARGET_SET); },
                                                    [](dunx::CDlgTargetOffset&) {}));
    EXPECT_TRUE(doc_->m_targets.empty());  // Cancel adds nothing

    ASSERT_TRUE(InNextModal<dunx::CDlgTargetOffset>([this] { Command(dunx::ID_TARGET_SET); },
                                                    [](dunx::CDlgTargetOffset& dialog) {
        dialog.OffsetEdit()->SetValue("2.5");
        dialog.SavePhaseBox()->SetValue(true);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog.OnOK(ok);
    }));
    ASSERT_EQ(doc_->m_targets.size(), 1u);
    EXPECT_EQ(doc_->m_targets[0]->kind, CTargetImp::kMagnitudeAndPhase);
    // The middle point stands for the curve: the offset is added to the magnitude, while the phase
    // is copied unchanged.
    EXPECT_FLOAT_EQ(doc_->m_targets[0]->magnitudes[n / 2], doc_->m_measured.magnitude[n / 2] + 2.5f);
    EXPECT_FLOAT_EQ(doc_->m_targets[0]->phases[n / 2], doc_->m_measured.phase[n / 2]);

    // A loaded target with the offset cancelled: offset 0, no phases.
    ASSERT_TRUE(InNextModal<dunx::CDlgTargetOffset>([this] { doc_->LoadTarget(KELVO_FIXTURE_DIR "/woofer.zcv"); },
                                                    [](dunx::CDlgTargetOffset&) {}));
    ASSERT_EQ(doc_->m_targets.size(), 2u);
    EXPECT_EQ(doc_->m_targets[1]->kind, CTargetImp::kMagnitude);
    // The target comes from the same file as the document, so the point count and, at offset 0,
    // the magnitudes must agree.
    EXPECT_EQ(doc_->m_targets[1]->count, n);
    EXPECT_FLOAT_EQ(doc_->m_targets[1]->magnitudes[n / 2], doc_->m_measured.magnitude[n / 2]);
    EXPECT_FLOAT_EQ(doc_->m_targets[1]->phases[n / 2], 0.0f);

    // An offset outside its range is refused and the dialog stays.
    RecordingMessages messages;
    ASSERT_TRUE(InNextModal<dunx::CDlgTargetOffset>([this] { Command(dunx::ID_TARGET_SET); },
                                                    [](dunx::CDlgTargetOffset& dialog) {
        // 2e12 is a readable number above the limit of 1e12, so it is the range check that refuses
        // it.
        dialog.OffsetEdit()->SetValue("2e12");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog.OnOK(ok);
        EXPECT_TRUE(dialog.IsModal());
    }));
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Please enter a number between -1e+12 and 1e+12."}));
    // Neither the refused OK nor the cancel after it adds a target.
    EXPECT_EQ(doc_->m_targets.size(), 2u);
}

TEST_F(DunxViewCopyGui, CsvFormatStoresTheSeparatorOnOkOnly) {
    // Selects a separator and then either presses OK or leaves the dialog to be cancelled; returns
    // whether the dialog appeared.
    auto choose = [this](int index, bool ok) {
        return InNextModal<dunx::CCSVformat>([this] { Command(dunx::ID_CSV_FORMAT); },
                                             [&](dunx::CCSVformat& dialog) {
            dialog.SeparatorChoice()->SetSelection(index);
            if (ok) {
                wxCommandEvent event(wxEVT_BUTTON, wxID_OK);
                dialog.OnOK(event);
            }
        });
    };
    ASSERT_TRUE(choose(1, false));
    EXPECT_EQ(dunx::GetDecimalSeparatorChar(), '.');
    ASSERT_TRUE(choose(1, true));
    EXPECT_EQ(dunx::GetDecimalSeparatorChar(), ',');
    ASSERT_TRUE(InNextModal<dunx::CCSVformat>([this] { Command(dunx::ID_CSV_FORMAT); }, [](dunx::CCSVformat& dialog) {
        // Opened anew, the dialog starts from the stored separator: index 1 is the comma.
        EXPECT_EQ(dialog.SeparatorChoice()->GetSelection(), 1);
        // Dunx's own dialog, with its own words.
        EXPECT_EQ(dialog.GetId(), 163);
        EXPECT_EQ(dialog.GetTitle(), "CSV decimal format");
        std::vector<std::string> texts;
        for (wxWindow* child : dialog.GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                texts.push_back(text->GetLabel().utf8_string());
        // Comparing the whole list also proves that the dialog has exactly one static text among
        // its direct children.
        EXPECT_EQ(texts, std::vector<std::string>{"CSV (Excel) files decimal separator character"});
    }));
}
