// Dunx's view in a frame: arrow keys move the cursor by a growing step, Up and Ctrl+Down step
// the limits that are stored for the next start, a click puts the cursor on the nearest point,
// and the readout names the cursor point.
#include "ZcvBytes.h"

#include "impedance/DunxDoc.h"
#include "impedance/DunxSettings.h"
#include "impedance/DunxView.h"
#include "ir/RtaDoc.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/docview.h>
#include <wx/frame.h>

namespace {

class DunxViewGui : public ::testing::Test {
protected:
    void SetUp() override {
        dunx::InitDunxSettings();
        manager_ = new CSingleDocManager;
        new wxDocTemplate(manager_, "Impedance Files (*.zcv)", "*.zcv", "", "zcv", "Dunx.Document", "Dunx.View",
                          CLASSINFO(CDunxDoc), CLASSINFO(CDunxView));
        frame_ = new wxFrame(nullptr, wxID_ANY, "Dunx", wxDefaultPosition, wxSize(800, 500));
        wxTheApp->SetTopWindow(frame_);
        frame_->Show();
        WriteWholeFile(folder_ / "curve.zcv", CurrentZcv(40, 5));
        ASSERT_NE(manager_->CreateDocument(wxString((folder_ / "curve.zcv").string()), wxDOC_SILENT), nullptr);
        doc_ = wxDynamicCast(manager_->GetCurrentDocument(), CDunxDoc);
        ASSERT_NE(doc_, nullptr);
        view_ = wxDynamicCast(doc_->GetFirstView(), CDunxView);
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override {
        delete manager_;
        frame_->Destroy();
        wxTheApp->SetTopWindow(nullptr);
        dunx::InitDunxSettings();
    }
    void Key(int code, int modifiers = 0, bool up = false) {
        wxKeyEvent event(up ? wxEVT_KEY_UP : wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetShiftDown(modifiers & wxMOD_SHIFT);
        view_->OnKey(event);
    }

    TempFolder folder_;
    wxDocManager* manager_ = nullptr;
    wxFrame* frame_ = nullptr;
    CDunxDoc* doc_ = nullptr;
    CDunxView* view_ = nullptr;
};

}  // namespace

TEST_F(DunxViewGui, KeysMoveTheCursorAndStepTheLimits) {
    EXPECT_EQ(doc_->m_measured.cursor, 5);
    Key(WXK_RIGHT);
    Key(WXK_RIGHT);
    EXPECT_EQ(doc_->m_measured.cursor, 8);  // steps of 1, then 2
    Key(WXK_RIGHT, 0, true);
    Key(WXK_LEFT);
    EXPECT_EQ(doc_->m_measured.cursor, 7);  // the step started again at 1

    Key(WXK_UP);  // lowers the maximum: 50 - 10
    EXPECT_FLOAT_EQ(view_->Graph().MagnitudeMax(), 40.0f);
    EXPECT_FLOAT_EQ(dunx::GetZPlotSettings()->ZPlotImpMax, 40.0f);
    Key(WXK_DOWN, wxMOD_CONTROL);  // the minimum stays at 0
    EXPECT_FLOAT_EQ(view_->Graph().MagnitudeMin(), 0.0f);
    Key(WXK_RIGHT, wxMOD_CONTROL);  // low limit down a step: 20 -> 10
    EXPECT_FLOAT_EQ(dunx::GetZPlotSettings()->ZPlotFrLow, 10.0f);

    std::string status;
    EXPECT_EQ(view_->Graph().CursorReadout(doc_->m_measured, status).rfind("Cursor: ", 0), 0u);
}

TEST_F(DunxViewGui, ViewCommandsChooseThePhaseAndFitTheRange) {
    auto command = [this](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        return manager_->ProcessEvent(event);
    };
    auto checked = [this](int id) {
        wxUpdateUIEvent event(id);
        manager_->ProcessEvent(event);
        return event.GetChecked();
    };
    ASSERT_TRUE(command(dunx::ID_VIEW_MAGNITUDE));
    EXPECT_FALSE(view_->Graph().PhaseView());
    EXPECT_TRUE(checked(dunx::ID_VIEW_MAGNITUDE));
    EXPECT_FALSE(checked(dunx::ID_VIEW_MAGNITUDE_PHASE));
    ASSERT_TRUE(command(dunx::ID_FIT_GRAPH_RANGE));
    // The fixture's largest magnitude is 6 + 0.25 * 16 = 10 ohm.
    EXPECT_FLOAT_EQ(view_->Graph().MagnitudeMax(), 11.0f);
    ASSERT_TRUE(command(dunx::ID_VIEW_MAGNITUDE_PHASE));
    EXPECT_TRUE(view_->Graph().PhaseView());
    ASSERT_TRUE(command(dunx::ID_FIT_GRAPH_RANGE));
    EXPECT_FLOAT_EQ(view_->Graph().MagnitudeMax(), 13.0f);  // floor(1.2 * 10) + 1
}
