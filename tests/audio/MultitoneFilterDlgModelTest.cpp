// The multitone filter graph in numbers: both axes by range and curve, the decade grid,
// pixel mapping, the cursor read-out and the arrow keys' growing step.
#include "audio/MultitoneFilterDlgModel.h"
#include "dsp/Multitone.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// A curve file of the given points, loaded into a filter of its own.
void LoadCurve(CMultitoneFilter& filter, const std::vector<std::pair<double, double>>& points)
{
    TempFolder folder;
    std::string text;
    // std::to_string writes six decimals, so the point 0.5, -20 becomes the line "0.500000
    // -20.000000".
    for (auto [f, dB] : points) text += std::to_string(f) + " " + std::to_string(dB) + "\n";
    WriteWholeFile(folder / "curve.txt", text);
    RecordingMessages messages;
    // A failed ASSERT leaves only this helper; the calling test would go on with a filter that has
    // no curve.
    ASSERT_EQ(filter.LoadFromFile((folder / "curve.txt").string(), 1), 1);
}

}  // namespace

TEST(MultitoneFilterDlg, LevelAxisOfEachRange)
{
    struct Case {
        int range;
        double bottom, top;
        int divisions;
    };
    // In each row the top minus the bottom equals the range, and the divisions cut it into even
    // steps: range 40 has 8 of 5 dB, range 70 has 7 of 10 dB. Range 110 is checked here although
    // the list of choices ends at 100.
    for (Case c : {Case{10, -7, 3, 10}, Case{20, -14, 6, 10}, Case{30, -21, 9, 10}, Case{40, -30, 10, 8},
                   Case{50, -40, 10, 10}, Case{60, -50, 10, 12}, Case{70, -60, 10, 7}, Case{80, -60, 20, 8},
                   Case{90, -80, 10, 9}, Case{100, -90, 10, 10}, Case{110, -100, 10, 11}}) {
        double bottom = 0, top = 0;
        int divisions = 0;
        FilterGraphYAxis(c.range, &bottom, &top, &divisions);
        EXPECT_DOUBLE_EQ(bottom, c.bottom) << c.range;
        EXPECT_DOUBLE_EQ(top, c.top) << c.range;
        EXPECT_EQ(divisions, c.divisions) << c.range;
    }
    EXPECT_EQ(FilterGraphYLabel(-12.5), "-12.5");
    // Padded to five characters, the width of "-12.5", so the labels line up.
    EXPECT_EQ(FilterGraphYLabel(5), "  5.0");
    const auto items = FilterRangeItems();
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items.front(), "10");
    EXPECT_EQ(items.back(), "100");
    EXPECT_EQ(FilterRangeIndex(), 4);  // 50 dB until the user picks another
}

TEST(MultitoneFilterDlg, FrequencyAxisFollowsTheCurve)
{
    struct Case {
        std::vector<std::pair<double, double>> points;
        double low, high;
    };
    // The last point picks the upper end, and each limit still belongs to the smaller axis: 30000
    // stays at 30000, 30001 moves to 50000, and 50001 to 100000. The first point sets the lower
    // end, where 0.5 Hz gives an axis from 1.
    const Case cases[] = {
        {{{20, 0}, {100, 0}, {1000, 0}, {10000, -1}, {20000, -3}}, 20, 30000},
        {{{0.5, -20}, {10, -3}, {100, 0}, {1000, 0}, {30000, -3}}, 1, 30000},
        {{{20, 0}, {100, 0}, {1000, 0}, {10000, -1}, {30001, -3}}, 20, 50000},
        {{{20, 0}, {100, 0}, {1000, 0}, {10000, -1}, {50000, -3}}, 20, 50000},
        {{{20, 0}, {100, 0}, {1000, 0}, {10000, -1}, {50001, -3}}, 20, 100000},
    };
    for (const Case& c : cases) {
        CMultitoneFilter filter;
        LoadCurve(filter, c.points);
        const FilterGraphAxes a = MakeFilterGraphAxes(filter, 50);
        EXPECT_NEAR(a.FLow, c.low, 1e-3) << c.points.back().first;
        EXPECT_EQ(a.FHigh, c.high) << c.points.back().first;
        EXPECT_EQ(a.YBottom, -40);
    }
    // The mapping is logarithmic and goes both ways.
    FilterGraphAxes a;
    // Four decades over 800 pixels make 200 pixels a decade, so 1000 Hz, two decades up, lies at
    // 400, and pixel 200 reads back as 100 Hz.
    a.FLow = 10;
    a.FHigh = 100000;
    EXPECT_DOUBLE_EQ(FilterGraphX(a, 10, 800), 0);
    EXPECT_DOUBLE_EQ(FilterGraphX(a, 1000, 800), 400);
    EXPECT_DOUBLE_EQ(FilterGraphX(a, 100000, 800), 800);
    EXPECT_NEAR(FilterGraphFrequencyAt(a, 200, 800), 100, 1e-9);
    a.YTop = 10;
    a.YBottom = -40;
    // Pixels count down from the top: 50 dB over 500 pixels is 10 a dB, and -15 lies 25 dB below
    // the top, at 250.
    EXPECT_DOUBLE_EQ(FilterGraphY(a, 10, 500), 0);
    EXPECT_DOUBLE_EQ(FilterGraphY(a, -15, 500), 250);
}

TEST(MultitoneFilterDlg, DecadesAreLabelledAndTheirMultiplesAreNot)
{
    const auto lines = FilterGraphXLines(20, 30000);
    // The four groups hold 8, 9, 9 and 3 lines, both ends of the axis included.
    ASSERT_EQ(lines.size(), 29u);  // 20..90, 100..900, 1000..9000, 10000..30000
    std::vector<std::string> labels;
    for (const auto& line : lines)
        if (line.Labelled) labels.push_back(line.Label);
    EXPECT_EQ(labels, (std::vector<std::string>{"  100", " 1000", "10000"}));
    EXPECT_DOUBLE_EQ(lines.front().Frequency, 20);
    EXPECT_DOUBLE_EQ(lines.back().Frequency, 30000);
    // An axis of no width gives no lines at all.
    EXPECT_TRUE(FilterGraphXLines(1, 1).empty());
}

TEST(MultitoneFilterDlg, CursorReadoutAndKeyStep)
{
    EXPECT_EQ(FilterCursorText(1000, -3), "Cursor:  1000.0 Hz, -3.0 dB");
    // 0.25 is an exact tie in binary and is expected to round to the even digit, 0.2.
    EXPECT_EQ(FilterCursorText(20.04, 0.25), "Cursor:    20.0 Hz, 0.2 dB");
    FilterCursorStep step;
    EXPECT_EQ(step.KeyDown(), 1);
    EXPECT_EQ(step.KeyDown(), 2);  // auto-repeat: the key is still held
    EXPECT_EQ(step.KeyDown(), 3);
    step.KeyUp();
    // Releasing the key starts the growth over, so the next press moves by 1 again.
    EXPECT_EQ(step.KeyDown(), 1);
}
