/*
 * Pins down the colour tables used for level maps by exact channel values. MakeColorMap fills a
 * table of 250 entries for a map number, optionally reversed, and MakeSteppedColorMap reduces such
 * a table to a given number of flat bands. The tests look at the ends and breakpoints of the maps,
 * then compare stepped tables with full ones, and last check the paired colours and the scaling of
 * a single colour.
 */
#include "ui/ColorMaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {
struct RgbTriple {
    int r, g, b;
};
RgbTriple Split(ColorRef c) { return {RedOf(c), GreenOf(c), BlueOf(c)}; }
// Channels are compared one by one, so a failure shows which of red, green or blue is off instead
// of one packed number.
void ExpectColor(ColorRef c, int r, int g, int b, const char* what) {
    const RgbTriple t = Split(c);
    EXPECT_EQ(t.r, r) << what;
    EXPECT_EQ(t.g, g) << what;
    EXPECT_EQ(t.b, b) << what;
}
}  // namespace

TEST(ColorMaps, EndPoints) {
    ColorRef map[kColorMapSize];
    MakeColorMap(map, 0, false);
    ExpectColor(map[0], 0, 0, 127, "jet first");
    // Red is 131 here, while JetColor gives 127 at 1.0: the last entry stops just short of the end
    // of the scale.
    ExpectColor(map[249], 131, 0, 0, "jet last");
    MakeColorMap(map, 1, false);
    ExpectColor(map[0], 0, 0, 0, "grey first");
    ExpectColor(map[249], 244, 244, 244, "grey last, never white");
    MakeColorMap(map, 2, false);
    ExpectColor(map[0], 0, 0, 0, "copper first");
    ExpectColor(map[249], 255, 190, 121, "copper last: 1.25 x 244.1 clipped");
    MakeColorMap(map, 3, false);
    // Red climbs over the first 93 entries in steps of 249 / 93 = 2.68, and fractions are cut off,
    // so entry 0 holds 2 and entry 92 reaches 249. Blue has the last 64 entries: 255 / 64 = 3.98
    // gives 3 at entry 186.
    ExpectColor(map[0], 2, 0, 0, "hot first: 249 / 93");
    ExpectColor(map[92], 249, 0, 0, "hot end of red");
    ExpectColor(map[93], 255, 2, 0, "hot start of green");
    ExpectColor(map[186], 255, 255, 3, "hot start of blue: 255 / 64");
    ExpectColor(map[249], 255, 255, 255, "hot last");
    MakeColorMap(map, 4, false);
    ExpectColor(map[0], 255, 0, 255, "cool first");
    ExpectColor(map[249], 0, 255, 255, "cool last");
    MakeColorMap(map, 4, true);
    ExpectColor(map[0], 0, 255, 255, "cool reversed first");
    MakeColorMap(map, 2, true);
    ExpectColor(map[249], 0, 0, 0, "copper reversed last");
    MakeColorMap(map, 9, false);
    ExpectColor(map[0], 0, 0, 127, "unknown map is jet");
}

TEST(ColorMaps, JetBreakpoints) {
    struct Case { float x; int r, g, b; };
    // Below 0 the result is black and above 1 it is white, two colours the jet scale itself does
    // not have at any of these breakpoints.
    for (Case c : {Case{-0.1f, 0, 0, 0}, Case{0.0f, 0, 0, 127}, Case{0.125f, 0, 0, 255}, Case{0.25f, 0, 127, 255},
                   Case{0.375f, 0, 255, 255}, Case{0.5f, 127, 255, 127}, Case{0.625f, 255, 255, 0},
                   Case{0.75f, 255, 127, 0}, Case{0.875f, 255, 0, 0}, Case{1.0f, 127, 0, 0}, Case{1.01f, 255, 255, 255}})
        ExpectColor(JetColor(c.x), c.r, c.g, c.b, std::to_string(c.x).c_str());
}

TEST(ColorMaps, SteppedMapMakesExactlyTheBandsAsked) {
    // 13 and 100 do not divide 250. With 13 bands the runs must be 19 or 20 entries long: ten of
    // 19 and three of 20 make 250.
    for (int bands : {1, 10, 13, 100, 250}) {
        ColorRef full[kColorMapSize];
        ColorRef stepped[kColorMapSize];
        MakeColorMap(full, 0, false);
        ASSERT_NE(MakeSteppedColorMap(stepped, 0, false, bands), nullptr) << bands;
        // Neighbouring entries of the full Jet map differ, so the bands are the runs of
        // equal colour in the stepped map; each run starts with the full map's colour.
        int runs = 0;
        int shortest = kColorMapSize;
        int longest = 0;
        for (int start = 0; start < kColorMapSize;) {
            // The last entry has no neighbour, so it is compared with its own complement, which
            // always differs; full[250] is not read.
            ASSERT_NE(full[start], start + 1 < kColorMapSize ? full[start + 1] : ~full[start]);
            EXPECT_EQ(stepped[start], full[start]) << bands << " run at " << start;
            int end = start + 1;
            while (end < kColorMapSize && stepped[end] == stepped[start])
                ++end;
            ++runs;
            shortest = std::min(shortest, end - start);
            longest = std::max(longest, end - start);
            start = end;
        }
        EXPECT_EQ(runs, bands);
        EXPECT_LE(longest - shortest, 1) << bands;
    }
    ColorRef stepped[kColorMapSize];
    MakeSteppedColorMap(stepped, 1, false, 10);
    // Integer division finds the first entry of the band: for i = 37, 37 / 25 * 25 is 25.
    for (int i = 0; i < kColorMapSize; ++i)
        EXPECT_EQ(stepped[i], stepped[i / 25 * 25]) << i; // ten bands of 25
    // The top of the count range: one band per entry, the full map.
    ColorRef full[kColorMapSize];
    MakeColorMap(full, 3, true);
    // 251 is accepted although the table has 250 entries, whereas 0 and 252 are refused with a
    // null result and the array left as it was.
    ASSERT_NE(MakeSteppedColorMap(stepped, 3, true, 251), nullptr);
    EXPECT_TRUE(std::equal(stepped, stepped + kColorMapSize, full));
    ColorRef untouched[kColorMapSize] = {};
    EXPECT_EQ(MakeSteppedColorMap(untouched, 0, false, 0), nullptr);
    EXPECT_EQ(MakeSteppedColorMap(untouched, 0, false, 252), nullptr);
    EXPECT_EQ(untouched[0], 0u);
}

TEST(ColorMaps, PairedColorsAndScaling) {
    ExpectColor(GetColorMapPairedColor(0, true), 0, 0, 136, "jet set");
    ExpectColor(GetColorMapPairedColor(4, false), 128, 224, 255, "cool clear");
    ExpectColor(GetColorMapPairedColor(7, true), 32, 32, 32, "other");
    ExpectColor(ScaleColor(Rgb(100, 200, 50), 0.5), 50, 100, 25, "half");
    // Scaling does not stop at 255: 200 x 1.5 = 300 wraps to 44.
    ExpectColor(ScaleColor(Rgb(200, 10, 0), 1.5), 300 & 0xff, 15, 0, "low 8 bits kept");
}
