/*
 * Checks that the colour dialog's model works on its own copy of the settings until Apply writes
 * it back. The constructor's flag picks which of two global colour sets is edited: false for the
 * normal one, true for the black-and-white one. Each test prepares the globals, opens a model on
 * them, edits it, and then either drops it, which stands for Cancel, or applies it. Because
 * colours and grid options are shared by the whole process, the fixture resets them around each
 * test.
 */
#include "ui/ColorDialogModel.h"

#include <gtest/gtest.h>

namespace {
// The same reset runs before and after each test, so a test that applies colours or a dotted grid
// leaves nothing behind for the next one.
struct ColorFixture : ::testing::Test {
    void SetUp() override {
        InitGraphColors();
        SetGridStyle(kGridStyleSolid);
        SetGraphTickMarks(0);
        SetGraphVertSubGrid(0);
        SetTopMagnSpinMoveGraph(0);
    }
    void TearDown() override { SetUp(); }
};
}  // namespace

TEST_F(ColorFixture, OkAppliesAndCancelLeavesEverything) {
    {
        ColorDialogModel dialog(false);
        dialog.SetBasic(0, Rgb(1, 2, 3)); // graph background
        dialog.SetDottedGrid(true);
        dialog.SetTickMarks(true);
        // Cancel: the model is dropped without Apply.
    }
    EXPECT_EQ(GetGraphColors()->graphBkg, Rgb(0, 0, 0));
    EXPECT_EQ(GetGridStyle(), kGridStyleSolid);
    EXPECT_EQ(GetGraphTickMarks(), 0);

    ColorDialogModel dialog(false);
    dialog.SetBasic(0, Rgb(1, 2, 3));
    dialog.SetBasic(9, Rgb(4, 5, 6)); // target
    dialog.SetOverlay(3, Rgb(7, 8, 9));
    dialog.SetDottedGrid(true);
    dialog.Apply();
    EXPECT_EQ(GetGraphColors()->graphBkg, Rgb(1, 2, 3));
    EXPECT_EQ(GetGraphColors()->target, Rgb(4, 5, 6));
    EXPECT_EQ(GetGraphColors()->overlay[3], Rgb(7, 8, 9));
    EXPECT_EQ(GetGridStyle(), kGridStyleDot);
    EXPECT_EQ(GetBwGraphColors()->graphBkg, Rgb(255, 255, 255)); // the other set is untouched
}

TEST_F(ColorFixture, DefaultChangesTheGridStyleOnlyOnOk) {
    SetGridStyle(kGridStyleDot);
    GetGraphColors()->grid = Rgb(9, 9, 9);
    {
        ColorDialogModel dialog(false);
        EXPECT_TRUE(dialog.DottedGrid());
        dialog.Default();
        EXPECT_FALSE(dialog.DottedGrid());
        EXPECT_EQ(dialog.Basic(5), Rgb(0, 128, 32)); // grid swatch shows the default
    }
    EXPECT_EQ(GetGridStyle(), kGridStyleDot); // cancelled: nothing changed
    EXPECT_EQ(GetGraphColors()->grid, Rgb(9, 9, 9));
    ColorDialogModel dialog(false);
    dialog.Default();
    dialog.Apply();
    EXPECT_EQ(GetGridStyle(), kGridStyleSolid);
    EXPECT_EQ(GetGraphColors()->grid, Rgb(0, 128, 32));
}

TEST_F(ColorFixture, AllOverlaysWithSameColor) {
    // Overlay 4 gets a colour of its own first, so the test can tell a colour that is merely
    // hidden by the "all the same" option from one that has been overwritten.
    GetBwGraphColors()->overlay[4] = Rgb(10, 20, 30);
    ColorDialogModel dialog(true);
    dialog.SetAllOverlaysSame(true);
    for (int i = 0; i < kOverlayColorCount; ++i)
        EXPECT_EQ(dialog.Overlay(i), GetBwGraphColors()->overlay[0]) << i;
    EXPECT_FALSE(dialog.SetOverlay(4, Rgb(1, 1, 1))); // cannot be clicked
    dialog.Apply();
    EXPECT_EQ(GetBwGraphColors()->overlay[4], Rgb(10, 20, 30)); // stored colours stay
    EXPECT_EQ(GetBwGraphColors()->individualOverlayColors, 0u);

    // A second model reads the option back from the applied settings. Switching it off brings the
    // colour of overlay 4 back, which works because Apply kept the stored colour.
    ColorDialogModel again(true);
    EXPECT_TRUE(again.AllOverlaysSame());
    again.SetAllOverlaysSame(false);
    EXPECT_EQ(again.Overlay(4), Rgb(10, 20, 30));
}

TEST_F(ColorFixture, DottedGridAndSubGridExcludeEachOther) {
    SetGridStyle(kGridStyleDot);
    SetGraphVertSubGrid(1);
    ColorDialogModel dialog(false);
    EXPECT_FALSE(dialog.DottedGrid()); // both set: the dotted grid is cleared on opening
    EXPECT_TRUE(dialog.SubGrid());
    dialog.SetDottedGrid(true);
    EXPECT_FALSE(dialog.SubGrid());
    dialog.SetSubGrid(true);
    EXPECT_FALSE(dialog.DottedGrid());
}
