/*
 * Checks the geometry and stored placement of dialogs by calling the functions directly, with no
 * window opened. Anchor flags turn a change of dialog size into new control rectangles, and
 * AnchorLayout derives that change from successive size reports. Placements go through a
 * SettingsStore and back, and out-of-range values are planted there to show that loading drops
 * them. The main frame's rectangle is decoded from raw bytes instead.
 */
#include "platform/SettingsStore.h"
#include "ui/DialogLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(DialogLayout, AnchorsMoveAndStretch) {
    const IntRect c{10, 20, 110, 70};
    struct Case { int flags; IntRect result; };
    // Flags 1 and 2 shift the control by the growth in width or height, while 4 and 8 move just
    // its right or bottom edge. Stretching wins over moving on the same axis: flags 5 keep left at
    // 10 and take right from 110 to 140, as 4 alone does.
    for (Case k : {Case{0, {10, 20, 110, 70}}, Case{1, {40, 20, 140, 70}}, Case{2, {10, 25, 110, 75}},
                   Case{4, {10, 20, 140, 70}}, Case{8, {10, 20, 110, 75}}, Case{12, {10, 20, 140, 75}},
                   Case{5, {10, 20, 140, 70}}, Case{3, {40, 25, 140, 75}}, Case{10, {10, 20, 110, 75}}})
        EXPECT_EQ(ApplyAnchor(c, k.flags, 30, 5), k.result) << k.flags;
}

// A window larger than its screen's work area shrinks to it; one that fits keeps its size and
// moves only as far as it must (the chooser opened 1096×822 at -36,-27 on a 1024×768 screen).
TEST(DialogLayout, FitWithinShrinksAndMovesOnlyWhatLiesOutside) {
    const IntRect screen{0, 0, 1024, 768};
    struct Case { IntRect window; IntRect area; IntRect fitted; };
    // The axes are settled separately: the last window, 900 high in an area 500 high, takes the
    // area's height but keeps its horizontal place.
    for (const Case& k : {Case{{-36, -27, 1060, 795}, screen, {0, 0, 1024, 768}},
                          Case{{100, 50, 700, 550}, screen, {100, 50, 700, 550}},       // fits: untouched
                          Case{{900, 700, 1300, 900}, screen, {624, 568, 1024, 768}},   // moved in, kept its size
                          Case{{-50, 10, 250, 110}, screen, {0, 10, 300, 110}},
                          Case{{0, 0, 800, 600}, {1024, 24, 1624, 524}, {1024, 24, 1624, 524}},  // a second screen, a panel above
                          Case{{1100, 30, 1200, 930}, {1024, 24, 1624, 524}, {1100, 24, 1200, 524}}})
        EXPECT_EQ(FitWithin(k.window, k.area), k.fitted) << k.window.left << "," << k.window.top;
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
    // The first report has nothing to be measured against, so it sets the baseline and returns
    // false.
    EXPECT_FALSE(layout.OnSize(400, 300, false, &dx, &dy));
    EXPECT_FALSE(layout.Resized());
    EXPECT_FALSE(layout.OnSize(0, 0, true, &dx, &dy));
    EXPECT_TRUE(layout.OnSize(450, 320, false, &dx, &dy)); // measured from 400 x 300, not the minimised size
    EXPECT_EQ(dx, 50);
    EXPECT_EQ(dy, 20);
    EXPECT_TRUE(layout.Resized());
}

TEST(DialogLayout, PlacementInTheDialogsSection) {
    // The section name is the dialog number in lower-case hexadecimal without a prefix: 228 is 14
    // * 16 + 4, hence e4.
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
    // Saved under e4 and loaded under E4: the case of the section name must not matter.
    const DialogPlacement back = LoadDialogPlacement(store, "E4");
    EXPECT_EQ(back.cx, 640);
    EXPECT_TRUE(back.maximised);
    EXPECT_TRUE(back.hasPosition);
    EXPECT_EQ(back.x, 12);
    EXPECT_EQ(back.y, 34);

    SettingsStore* previous = SetProfileStore(&store);
    EXPECT_EQ(GetProfileStore(), &store);
    // The store is local to this test, so the previous one has to be put back before the pointer
    // to it dangles.
    SetProfileStore(previous);
}

// Stored sizes and positions a damaged file gives: none reaches the window.
TEST(DialogLayout, PlacementBeyondTheWindowSystemIsNotRestored) {
    struct Case { int cx, cy, x, y; bool size, position; };
    // Size and position are judged apart, but each is dropped as a pair: a height of 0x7fffffff
    // also loses the good width of 640. The limit is 32767 either side of zero for coordinates.
    for (Case c : {Case{640, 480, -20, 30, true, true}, Case{32767, 1, -32767, 32767, true, true},
                   Case{-640, 480, 0, 0, false, true}, Case{640, 0x7fffffff, 0, 0, false, true},
                   Case{32768, 480, 0, 0, false, true}, Case{640, 480, -32768, 0, true, false},
                   Case{640, 480, 0, 0x7fffffff, true, false}}) {
        SettingsStore store;
        store.WriteProfileInt("e4", "CX", c.cx);
        store.WriteProfileInt("e4", "CY", c.cy);
        store.WriteProfileInt("e4", "X", c.x);
        store.WriteProfileInt("e4", "Y", c.y);
        const DialogPlacement p = LoadDialogPlacement(store, "e4");
        EXPECT_EQ(p.cx, c.size ? c.cx : 0) << c.cx << "x" << c.cy;
        EXPECT_EQ(p.cy, c.size ? c.cy : 0) << c.cx << "x" << c.cy;
        EXPECT_EQ(p.hasPosition, c.position) << c.x << "," << c.y;
    }
}

TEST(DialogLayout, StoredMainFrameRectangle) {
    // Four 32-bit values, least significant byte first; -10 becomes f6 ff ff ff.
    auto bytes = [](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        std::vector<std::uint8_t> out;
        for (std::int32_t v : {l, t, r, b})
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return out;
    };
    struct Case { std::vector<std::uint8_t> stored; bool usable; int x, y, w, h; };
    const Case cases[] = {
        {bytes(100, 50, 900, 650), true, 100, 50, 800, 600},
        {bytes(-10, -20, 790, 580), true, -10, -20, 800, 600},
        {bytes(INT32_MIN, 0, INT32_MAX, 600), false, 0, 0, 0, 0}, // a width no int holds
        {bytes(0, 0, 40000, 600), false, 0, 0, 0, 0},
        {bytes(500, 0, 100, 600), false, 0, 0, 0, 0},             // right of left
        {bytes(0, 0, 0, 600), false, 0, 0, 0, 0},
        {bytes(40000, 0, 40800, 600), false, 0, 0, 0, 0},
        {std::vector<std::uint8_t>(12, 0), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Refused rows expect zeros here, so a refusal must not leave half-decoded coordinates
        // behind.
        int x = 0, y = 0, w = 0, h = 0;
        EXPECT_EQ(DecodeStoredWindowRect(c.stored, &x, &y, &w, &h), c.usable);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}
