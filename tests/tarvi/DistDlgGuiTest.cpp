// The distortion-against-frequency window opened from the main frame's command on an opened
// .hsw: the ranges restored from the settings, both fits, the curves drawn in their pens, the
// cursor keys on the record and the cursor given back afterwards, the overlay group, and a
// screenshot kept as an artifact.
#include "steppedsine/TarviRecordBytes.h"

#include "ir/ProgramStartup.h"
#include "platform/SettingsStore.h"
#include "tarvi/DistDlg.h"
#include "tarvi/TarviDoc.h"
#include "tarvi/TarviMainFrame.h"
#include "steppedsine/TarviSettings.h"
#include "tarvi/TarviView.h"
#include "tarvi/TarviGraphWindow.h"
#include "support/ModalDialogs.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/statbox.h>
#include <wx/toolbar.h>

#include <filesystem>

using namespace tarvi;

namespace {

class DistDlgGui : public ::testing::Test {
protected:
    void SetUp() override {
        InitAllTarviSettings();
        manager_ = new CProgramDocManager;
        new wxDocTemplate(manager_, "Tarvi Files (*.hsw)", "*.hsw", "", "hsw", "Tarvi.Document", "Tarvi.View",
                          CLASSINFO(CTarviDoc), CLASSINFO(CTarviView));
        frame_ = new CMainFrame(manager_, &profile_);
        wxTheApp->SetTopWindow(frame_);
        frame_->Show();
        // Twenty points from 100 Hz, harmonics on the first sixteen: D2 1 % at the first point.
        WriteWholeFile(folder_ / "tweeter.hsw", HswBytes(MakeRecord(20, 16)));
        ASSERT_NE(manager_->CreateDocument(wxString((folder_ / "tweeter.hsw").string()), wxDOC_SILENT), nullptr);
        doc_ = wxDynamicCast(manager_->GetCurrentDocument(), CTarviDoc);
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override {
        if (doc_)
            doc_->Modify(false);
        manager_->CloseDocuments(true);
        wxTheApp->SetTopWindow(nullptr);
        // Gone at once: a frame left for the next idle time would still route a later test's
        // paint events to this manager after it is deleted.
        delete frame_;
        delete manager_;
        InitAllTarviSettings();
    }
    // Runs `act` inside the window the frame's command opens.
    bool OpenFromCommand(const std::function<void(CDistDlg&)>& act) {
        return InNextModal<CDistDlg>(
            [&] {
                wxCommandEvent event(wxEVT_MENU, ID_PERCENT_DISTORTION);
                frame_->GetEventHandler()->ProcessEvent(event);
            },
            act);
    }
    static wxString Shown(CDistDlg& d, int id) {
        auto* choice = dynamic_cast<wxChoice*>(d.FindWindow(id));
        return choice ? choice->GetStringSelection() : wxString("?");
    }
    static void Key(CDistDlg& d, int code, bool up = false) {
        wxKeyEvent event(up ? wxEVT_KEY_UP : wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        d.Graph()->GetEventHandler()->ProcessEvent(event);
    }
    // Pixels of a pen's colour inside the plot.
    static int PenPixels(CDistDlg& d, const wxColour& colour) {
        const wxImage image = d.Graph()->RenderBitmap(d.Graph()->GetClientSize()).ConvertToImage();
        const IntRect& p = d.Model().Plot();
        int n = 0;
        for (int y = p.top + 1; y < p.bottom; ++y)
            for (int x = p.left + 1; x < p.right; ++x)
                n += image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                     image.GetBlue(x, y) == colour.Blue();
        return n;
    }

    TempFolder folder_;
    CProgramDocManager* manager_ = nullptr;
    SettingsStore profile_;
    CMainFrame* frame_ = nullptr;
    CTarviDoc* doc_ = nullptr;
};

}  // namespace

TEST_F(DistDlgGui, FromTheCommandFitsDrawsMovesTheCursorGivesItBackAndShowsOnlyACheckedOverlay) {
    EXPECT_NE(frame_->GetMenuBar()->FindItem(ID_PERCENT_DISTORTION), nullptr);
    EXPECT_NE(frame_->GetToolBar()->FindById(ID_PERCENT_DISTORTION), nullptr);
    auto enabled = [&] {
        wxUpdateUIEvent event(ID_PERCENT_DISTORTION);
        frame_->GetEventHandler()->ProcessEvent(event);
        return event.GetEnabled();
    };
    EXPECT_TRUE(enabled());
    MeasurementRunning = 1;
    EXPECT_FALSE(enabled());
    MeasurementRunning = 0;


    GetDistGraphSettings()->DistGraphFrHigh = 50000;
    doc_->m_current.cursor = 18;  // beyond the distortion points: the window starts at 15
    bool checked = false;
    ASSERT_TRUE(OpenFromCommand([&](CDistDlg& d) {
        checked = true;
        EXPECT_EQ(Shown(d, ID_DIST_HIGH), "50000");
        EXPECT_EQ(doc_->m_current.cursor, 15);
        // No overlays: the overlay group is hidden.
        EXPECT_FALSE(d.FindWindow(kDistCurveBoxIds[kDistOverlayCurve])->IsShown());

        Click(d, ID_DIST_FIT_FREQUENCY);
        EXPECT_EQ(Shown(d, ID_DIST_LOW), "100");
        EXPECT_EQ(Shown(d, ID_DIST_HIGH), "1000");
        EXPECT_FLOAT_EQ(GetDistGraphSettings()->DistGraphFrHigh, 1000);
        Click(d, ID_DIST_FIT_DISTORTION);
        // THD 1.26 % at most, D6+ 0.0075 % at least.
        EXPECT_EQ(Shown(d, ID_DIST_TOP), "10");
        EXPECT_EQ(Shown(d, ID_DIST_BOTTOM), "0.001");
        EXPECT_FLOAT_EQ(GetDistGraphSettings()->DistGraphHiDist, 100);  // stored with OK only

        // D2 is shown from the defaults, D4 not; ticking D4 draws it.
        const wxColour d4 = ToWxColour(tarvi::GetGraphColors()->word[TarviColors::kCurve + 3]);
        const wxColour d2 = ToWxColour(tarvi::GetGraphColors()->word[TarviColors::kCurve + 1]);
        EXPECT_GT(PenPixels(d, d2), 50);
        const int before = PenPixels(d, d4);
        auto* box = dynamic_cast<wxCheckBox*>(d.FindWindow(kDistCurveBoxIds[kDistD4]));
        ASSERT_NE(box, nullptr);
        box->SetValue(true);
        wxCommandEvent tick(wxEVT_CHECKBOX, box->GetId());
        tick.SetInt(1);
        tick.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(tick);
        EXPECT_EQ(GetDistGraphSettings()->show[kDistD4], 1);
        EXPECT_GT(PenPixels(d, d4), before + 50);

        doc_->m_current.cursor = 0;
        Key(d, WXK_RIGHT);
        Key(d, WXK_RIGHT);
        EXPECT_EQ(doc_->m_current.cursor, 3);
        Key(d, WXK_RIGHT, true);
        Key(d, WXK_LEFT);
        EXPECT_EQ(doc_->m_current.cursor, 2);

        std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
        EXPECT_TRUE(SaveScreenshot(&d, "tarvi-distortion.png", KELVO_BINARY_DIR));
        Click(d, wxID_OK);
    }));
    EXPECT_TRUE(checked);
    EXPECT_EQ(doc_->m_current.cursor, 18);
    EXPECT_FLOAT_EQ(GetDistGraphSettings()->DistGraphHiDist, 10);
    EXPECT_FLOAT_EQ(GetDistGraphSettings()->DistGraphLoDist, 0.001f);

    // A second opening with an overlay that is not checked, and a stored range not listed.
    GetDistGraphSettings()->DistGraphFrHigh = 25000;  // not in the list: 1000 Hz
    TarviData overlay = MakeRecord(20, 16);
    overlay.name = "older.hsw";
    overlay.visible = 0;
    doc_->m_overlays.push_back(overlay);
    for (int& flag : GetDistGraphSettings()->showOverlay)
        flag = 1;
    ASSERT_TRUE(OpenFromCommand([&](CDistDlg& d) {
        EXPECT_EQ(Shown(d, ID_DIST_HIGH), "1000");
        EXPECT_TRUE(d.FindWindow(kDistCurveBoxIds[kDistOverlayCurve])->IsShown());
        for (const DistStroke& s : d.Model().Strokes())
            EXPECT_LT(s.curve, kDistOverlayCurve) << s.legend;
        // A copy's header names the first checked overlay on its file line, and only then;
        // it takes no line of its own.
        GraphCopyRequest request;
        request.addFileNameAndDate = true;
        EXPECT_EQ(d.Graph()->CopyHeaderFileLineOverlay(), "");
        const int heightWithout = d.Graph()->MakeCopyBitmap(request, 0).GetHeight();
        doc_->m_overlays[0].visible = 1;
        doc_->m_overlays[0].ComputePercentDistortion();
        EXPECT_EQ(d.Graph()->CopyHeaderFileLineOverlay(), "Ovr: older.hsw");
        EXPECT_TRUE(d.Graph()->CopyHeaderOverlays().empty());
        EXPECT_EQ(d.Graph()->MakeCopyBitmap(request, 0).GetHeight(), heightWithout);
        bool overlayDrawn = false;
        for (const DistStroke& s : d.Model().Strokes())
            overlayDrawn |= s.curve >= kDistOverlayCurve && !s.points.empty();
        EXPECT_TRUE(overlayDrawn);
    }));

}

// After the window the view gets its cursor back only while the record still has that point,
// and its pens are made again from the colour set the window left chosen.
TEST_F(DistDlgGui, AfterTheWindowTheViewKeepsAValidCursorAndFollowsTheChosenColours) {
    auto* view = dynamic_cast<CTarviView*>(manager_->GetCurrentView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Canvas(), nullptr);
    tarvi::SetIsBWBkgColor(0);
    view->Canvas()->UseTarviColors(false);

    struct Case {
        const char* name;
        int cutTo;  // the last point left while the window is open; -1 none cut
        bool bw;
        int cursorAfter;
    };
    for (const Case& c : {Case{"record unchanged, black and white chosen", -1, true, 18},
                          Case{"record cut below the cursor, normal colours again", 9, false, 9}}) {
        doc_->m_current.cursor = 18;
        ASSERT_TRUE(OpenFromCommand([&](CDistDlg& d) {
            if (c.cutTo >= 0) {
                doc_->m_current.cursor = c.cutTo;
                ASSERT_EQ(doc_->m_current.CutAboveCursor(), 1);
            }
            tarvi::SetIsBWBkgColor(c.bw ? 1 : 0);
            Click(d, wxID_OK);
        })) << c.name;
        EXPECT_EQ(doc_->m_current.cursor, c.cursorAfter) << c.name;
        EXPECT_EQ(view->Canvas()->IsBwSet(), c.bw) << c.name;
    }
}
