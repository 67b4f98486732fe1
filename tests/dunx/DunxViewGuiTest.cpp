// Dunx's view in a frame: arrow keys move the cursor by a growing step, Up and Ctrl+Down step
// the limits that are stored for the next start, a click puts the cursor on the nearest point,
// and the readout names the cursor point.
#include "DunxViewFixture.h"
#include "impedance/ZcvBytes.h"

#include "support/TempFolder.h"

namespace {

class DunxViewGui : public DunxViewFixture {
protected:
    void SetUp() override {
        DunxViewFixture::SetUp();
        WriteWholeFile(folder_ / "curve.zcv", CurrentZcv(40, 5));
        Open((folder_ / "curve.zcv").string());
    }
    void Key(int code, int modifiers = 0, bool up = false) {
        wxKeyEvent event(up ? wxEVT_KEY_UP : wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetShiftDown(modifiers & wxMOD_SHIFT);
        view_->OnKey(event);
    }

    TempFolder folder_;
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
    ASSERT_TRUE(Command(dunx::ID_VIEW_MAGNITUDE));
    EXPECT_FALSE(view_->Graph().PhaseView());
    EXPECT_TRUE(Checked(dunx::ID_VIEW_MAGNITUDE));
    EXPECT_FALSE(Checked(dunx::ID_VIEW_MAGNITUDE_PHASE));
    ASSERT_TRUE(Command(dunx::ID_FIT_GRAPH_RANGE));
    // The fixture's largest magnitude is 6 + 0.25 * 16 = 10 ohm.
    EXPECT_FLOAT_EQ(view_->Graph().MagnitudeMax(), 11.0f);
    ASSERT_TRUE(Command(dunx::ID_VIEW_MAGNITUDE_PHASE));
    EXPECT_TRUE(view_->Graph().PhaseView());
    ASSERT_TRUE(Command(dunx::ID_FIT_GRAPH_RANGE));
    EXPECT_FLOAT_EQ(view_->Graph().MagnitudeMax(), 13.0f);  // floor(1.2 * 10) + 1
}
