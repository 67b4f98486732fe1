// tests/spl/SplViewModelTest.cpp — the SPL history graph's numbers: time divisions, thinning,
// read-outs in relative and clock time, the large-font texts and the navigation limits.
#include "spl/SplHistory.h"
#include "spl/SplViewModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

CSplHistory Recorded(int seconds) {
    CSplHistory h;
    h.Init('C', 'A', seconds + 10, 1.0, 0.1);  // Leq C-weighted, the others A
    h.Restart(1710407107);  // 9:05:07 UTC
    for (int s = 0; s < seconds; ++s) {
        for (int b = 0; b < 10; ++b) h.AddFastLevel(60.0f + float(b));
        h.AddSecondRecord(70.0f + float(s), 50, 55, 90, s == 2 || s == 3 ? 1 : 0);
    }
    h.TrimFastRecord();
    h.peakMax = 103.0f;
    return h;
}

}  // namespace

TEST(SplViewModel, TimeDivisionsRoundAFifthOfTheSpanUp) {
    struct Case {
        double span, division;
    } cases[] = {{10, 2}, {60, 20}, {45, 9}, {7, 2}, {600, 200}, {86400, 20000}, {3, 0.6}, {0.4, 0.08}, {0.04, 0.008}};
    for (const Case& c : cases) EXPECT_NEAR(CSplViewModel::TimeDivision(c.span), c.division, 1e-9) << c.span;
}

TEST(SplViewModel, ThinsLongWindowsToRunMaximaAndDrawsShortOnesPointByPoint) {
    CSplHistory h = Recorded(30);
    CSplViewModel v(&h);
    v.span = 10;
    v.start = 0;
    std::vector<SplCurvePath> curves = v.Curves(800);
    ASSERT_FALSE(curves.empty());
    EXPECT_EQ(curves[0].legend, "LAF");
    EXPECT_EQ(curves[0].points.size(), 101u);  // every 100 ms value of the window
    EXPECT_TRUE(curves[1].staircase);         // Leq: few seconds, held until the next
    EXPECT_EQ(curves[1].legend, "LCeq");

    v.span = 30;
    curves = v.Curves(20);  // 291 Fast values over 20 pixels: runs of 14
    EXPECT_EQ(curves[0].points.size(), 21u);
    for (const SplPoint& p : curves[0].points) EXPECT_FLOAT_EQ(p.level, 69.0f);  // each run's maximum
    EXPECT_FALSE(curves[1].staircase);

    v.showFast = false;
    v.showPeak = false;
    curves = v.Curves(800);
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[0].pen, 2);
    CSplHistory empty;
    CSplViewModel none(&empty);
    EXPECT_TRUE(none.Curves(800).empty());
}

TEST(SplViewModel, OverloadRunsCoverTheirSeconds) {
    CSplHistory h = Recorded(6);
    CSplViewModel v(&h);
    const std::vector<SplOverloadRun> runs = v.OverloadRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_DOUBLE_EQ(runs[0].from, 2.0);
    EXPECT_DOUBLE_EQ(runs[0].to, 4.0);
}

TEST(SplViewModel, ReadoutsStayInsideTheRecordAndFollowTheClockOption) {
    setenv("TZ", "UTC", 1);
    tzset();
    CSplHistory h = Recorded(5);  // 41 Fast values
    CSplViewModel v(&h);
    h.cursorIndex = 40;  // the last Fast value: its second is the last stored one
    EXPECT_EQ(v.CursorReadout(), "Crs:00:00:04.0 -  74.0Ceq 69.0AF 50.0AS 55.0AI  90.0Cpk (dB)");
    v.localTime = true;
    EXPECT_EQ(v.CursorReadout(), "Crs:09:05:11.0 -  74.0Ceq 69.0AF 50.0AS 55.0AI  90.0Cpk (dB)");
    EXPECT_EQ(v.TimeGrid().front().label, "09:05:27");  // 20 s in
    v.localTime = false;
    EXPECT_TRUE(v.MarkerReadout().empty());
    h.markerIndex = 5;
    v.start = 10;  // the marker is outside the window: no line, still a read-out
    EXPECT_FALSE(v.MarkerVisible());
    EXPECT_EQ(v.MarkerReadout().substr(0, 17), "Mrk:00:00:00.5 - ");
    EXPECT_EQ(v.XAxisCaption(), "Rel. Time");
    SplDisplayLevels l;
    l.leq = 71.25f;
    l.leqLetter = 'C';
    v.showMode = 1;
    EXPECT_EQ(v.LargeText(l).subscript, "Ceq");
    EXPECT_EQ(v.LargeText(l).value, "71.2");
    v.showMode = 5;
    EXPECT_EQ(v.LargeText(l).subscript, "Cpk");
}

TEST(SplViewModel, NavigationStopsAtItsLimits) {
    CSplHistory h = Recorded(5);
    CSplViewModel v(&h);
    v.top = 200;
    EXPECT_FALSE(v.StepTop(1));
    v.top = -100;
    v.range = 100;
    EXPECT_FALSE(v.StepTop(-1));  // top - range has reached -200
    v.top = 120;
    EXPECT_TRUE(v.StepTop(1));
    EXPECT_FLOAT_EQ(v.top, 130.0f);

    v.span = 600;
    v.start = 89400;
    EXPECT_FALSE(v.ScrollTime(-1));  // the window ends before 25 hours
    v.start = 30;
    EXPECT_TRUE(v.ScrollTime(1));
    EXPECT_DOUBLE_EQ(v.start, 0.0);

    v.span = 96000;
    EXPECT_FALSE(v.ZoomTime(-1));
    EXPECT_TRUE(v.ZoomTime(1));
    EXPECT_DOUBLE_EQ(v.span, 72000.0);

    EXPECT_TRUE(v.ShowAll());  // a 5-second record gives a 10 s window
    EXPECT_DOUBLE_EQ(v.span, 10.0);
    EXPECT_TRUE(v.FitTop());
    EXPECT_FLOAT_EQ(v.top, 110.0f);

    // "Max" gives the same window whichever side the marker is on.
    h.cursorIndex = 30;
    h.markerIndex = 5;
    v.ZoomCursorMarker();
    const double start = v.start, span = v.span;
    std::swap(h.cursorIndex, h.markerIndex);
    v.ZoomCursorMarker();
    EXPECT_DOUBLE_EQ(v.start, start);
    EXPECT_DOUBLE_EQ(v.span, span);
}

TEST(SplViewModel, MouseMovesCursorAndMarkerAndTheAxisTogglesTheClock) {
    CSplHistory h = Recorded(5);
    CSplViewModel v(&h);
    v.span = 10;
    v.SetLayout(v.Layout({0, 0, 1000, 600}, 50, 12));
    const SplViewLayout l = v.Layout({0, 0, 1000, 600}, 50, 12);
    EXPECT_TRUE(v.LeftDown(l.plot.left + l.plot.Width() / 5, l.plot.top + 10));  // 2 s
    EXPECT_EQ(h.cursorIndex, 20);
    EXPECT_TRUE(v.RightDown(l.plot.left + l.plot.Width() / 10, l.plot.top + 10));
    EXPECT_EQ(h.markerIndex, 10);
    EXPECT_TRUE(v.RightDoubleClick(l.plot.left + 5, l.plot.top + 5));
    EXPECT_EQ(h.markerIndex, -1);
    EXPECT_TRUE(v.RightDown(500, l.bottomMargin.top + 2));
    EXPECT_TRUE(v.localTime);
    h.active = 1;  // while recording the left button does nothing
    EXPECT_FALSE(v.LeftDown(l.plot.left + 10, l.plot.top + 10));
    EXPECT_EQ(h.cursorIndex, 20);
}
