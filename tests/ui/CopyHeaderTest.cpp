// The overlay list of a captioned copy: where each name goes as the line fills, and the
// lines the list takes, with the line from 10 to 200 and the label ending at 100.
#include "ui/CopyHeader.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CopyHeader, NamesWrapWhenNameAndBarWouldPassTheRightEdge) {
    using P = CopyHeaderPlace;
    struct Case {
        const char* what;
        int firstX;
        std::vector<int> widths;
        std::vector<CopyHeaderPlace> places;
        int lines;
    };
    // A name and its bar take width + 14; the next name starts width + 22 further on.
    const Case cases[] = {
        {"no names, no lines", 100, {}, {}, 0},
        {"one fits after the label", 100, {50}, {P{0, 100}}, 1},
        {"the second would pass the edge", 100, {50, 20}, {P{0, 100}, P{1, 10}}, 2},
        {"the second's bar ends on the edge", 100, {50, 14}, {P{0, 100}, P{0, 172}}, 1},
        {"none fits after the label", 100, {120}, {P{1, 10}}, 2},
        {"one wider than a line keeps its own", 100, {120, 300, 10}, {P{1, 10}, P{2, 10}, P{3, 10}}, 4},
        {"without a label the first stays even when wide", 10, {300}, {P{0, 10}}, 1},
    };
    for (const Case& c : cases) {
        const std::vector<CopyHeaderPlace> places = PlaceCopyHeaderNames(c.widths, 10, c.firstX, 200);
        EXPECT_EQ(places, c.places) << c.what;
        EXPECT_EQ(CopyHeaderLineCount(places), c.lines) << c.what;
    }
}

// The date, right-aligned at 200, needs 10 pixels after the file line's text.
TEST(CopyHeader, DateOnlyWhereItFitsAfterTheFileLine) {
    struct Case { int textEnd, dateWidth, x; };
    const Case cases[] = {{50, 100, 100}, {90, 100, 100}, {91, 100, -1}, {250, 100, -1}, {10, 0, 200}};
    for (const Case& c : cases)
        EXPECT_EQ(PlaceCopyHeaderDate(c.textEnd, c.dateWidth, 200), c.x) << c.textEnd << " " << c.dateWidth;
}
