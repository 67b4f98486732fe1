#include "platform/SettingsStore.h"
#include "ui/DialogLayout.h"

#include <gtest/gtest.h>

TEST(DialogLayout, AnchorsMoveAndStretch) {
    const IntRect c{10, 20, 110, 70};
    struct Case { int flags; IntRect result; };
    for (Case k : {Case{0, {10, 20, 110, 70}}, Case{1, {40, 20, 140, 70}}, Case{2, {10, 25, 110, 75}},
                   Case{4, {10, 20, 140, 70}}, Case{8, {10, 20, 110, 75}}, Case{12, {10, 20, 140, 75}},
                   Case{5, {10, 20, 140, 70}}, Case{3, {40, 25, 140, 75}}, Case{10, {10, 20, 110, 75}}})
        EXPECT_EQ(ApplyAnchor(c, k.flags, 30, 5), k.result) << k.flags;
}

TEST(DialogLayout, FirstSizeOnlyRecordsAndMinimisingMovesNothing) {
    AnchorLayout layout;
    layout.AddControl(1000, 12);
    layout.AddControl(1001, 0); // registers nothing
    layout.AddControl(1002, 1);
    EXPECT_EQ(layout.Anchors().size(), 2u);
    EXPECT_EQ(layout.FlagsOf(1001), 0);
    int dx = 0;
    int dy = 0;
    EXPECT_FALSE(layout.OnSize(400, 300, false, &dx, &dy));
    EXPECT_FALSE(layout.Resized());
    EXPECT_FALSE(layout.OnSize(0, 0, true, &dx, &dy));
    EXPECT_TRUE(layout.OnSize(450, 320, false, &dx, &dy)); // measured from 400 x 300, not the minimised size
    EXPECT_EQ(dx, 50);
    EXPECT_EQ(dy, 20);
    EXPECT_TRUE(layout.Resized());
}

TEST(DialogLayout, PlacementInTheDialogsSection) {
    EXPECT_EQ(DialogProfileSection(228), "e4");
    EXPECT_EQ(DialogProfileSection(0x1abc), "1abc");
    SettingsStore store;
    DialogPlacement none = LoadDialogPlacement(store, "e4");
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
    EXPECT_FALSE(none.maximised);
    EXPECT_FALSE(none.hasPosition);
    SaveDialogPlacement(store, "e4", {640, 480, true, true, 12, 34});
    EXPECT_EQ(store.GetProfileInt("e4", "CX", 0), 640);
    EXPECT_EQ(store.GetProfileInt("e4", "CY", 0), 480);
    const DialogPlacement back = LoadDialogPlacement(store, "E4");
    EXPECT_EQ(back.cx, 640);
    EXPECT_TRUE(back.maximised);
    EXPECT_TRUE(back.hasPosition);
    EXPECT_EQ(back.x, 12);
    EXPECT_EQ(back.y, 34);

    SettingsStore* previous = SetProfileStore(&store);
    EXPECT_EQ(GetProfileStore(), &store);
    SetProfileStore(previous);
}
