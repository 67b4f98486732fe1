// tests/spl/SplHistoryTest.cpp — the SPL history record: sizing, adds, trim, emptiness,
// cursor and marker.
#include "spl/SplHistory.h"

#include <gtest/gtest.h>

namespace {

// A history sized as the meter sizes it at 48 kHz for a logging time.
CSplHistory Sized(double loggingTime) {
    CSplHistory h;
    EXPECT_EQ(h.Init('A', 'C', loggingTime, 1.0, 0.1), 1);
    h.Restart(1710407107);
    return h;
}

// What the meter stores for `seconds` seconds: ten Fast levels and one second record each.
void Record(CSplHistory& h, int seconds, int extraFast = 0) {
    for (int s = 0; s < seconds; ++s) {
        for (int b = 0; b < 10; ++b) h.AddFastLevel(float(40 + s));
        h.AddSecondRecord(float(50 + s), float(51 + s), float(52 + s), float(90 + s), 0);
    }
    for (int b = 0; b < extraFast; ++b) h.AddFastLevel(99.0f);
}

}  // namespace

TEST(SplHistory, InitSizesBothRecordsFromTheLoggingTime) {
    CSplHistory h = Sized(630.5);
    EXPECT_EQ(h.secondCapacity, 630);
    EXPECT_EQ(h.fastCapacity, 6305u);
    EXPECT_EQ(h.valid, 1);
    EXPECT_EQ(h.secondCount, 0u);
    EXPECT_TRUE(h.IsEmpty());
}

TEST(SplHistory, FirstFastLevelIsStoredTwiceAndTheTimeAdvancesOncePerCall) {
    CSplHistory h = Sized(60);
    h.AddFastLevel(71.5f);
    ASSERT_EQ(h.fastCount, 2u);
    EXPECT_EQ(h.Fast()[0], 71.5f);
    EXPECT_EQ(h.Fast()[1], 71.5f);
    EXPECT_EQ(h.cursorIndex, 1);
    EXPECT_NEAR(h.recordedTime, 0.1, 1e-12);
    Record(h, 1);
    // One stored second holds eleven Fast values: the first twice, then nine more.
    EXPECT_EQ(h.fastCount, 12u);
    EXPECT_FALSE(h.IsEmpty());
}

TEST(SplHistory, TrimKeepsTheFastValuesTheSecondsCoverAndFixesTheTime) {
    CSplHistory h = Sized(60);
    Record(h, 25, 9);  // 25 seconds and a little more: 260 Fast values
    ASSERT_EQ(h.fastCount, 260u);
    h.TrimFastRecord();
    EXPECT_EQ(h.fastCount, 241u);
    EXPECT_NEAR(h.recordedTime, 24.1, 1e-9);

    CSplHistory none = Sized(60);
    none.AddFastLevel(50);
    none.AddFastLevel(50);
    none.TrimFastRecord();  // no one-second record: nothing to cut to
    EXPECT_EQ(none.fastCount, 3u);
}

TEST(SplHistory, AddsStopSilentlyAtCapacityAndZeroLoggingTimeStoresNothing) {
    CSplHistory h = Sized(2);
    Record(h, 5);
    EXPECT_EQ(h.secondCount, 2u);
    EXPECT_EQ(h.fastCount, 20u);

    CSplHistory zero = Sized(0);
    Record(zero, 2);
    EXPECT_EQ(zero.secondCount, 0u);
    EXPECT_EQ(zero.fastCount, 0u);
}

TEST(SplHistory, SecondsWithoutFastValuesCountAsEmpty) {
    CSplHistory h = Sized(60);
    h.AddSecondRecord(50, 50, 50, 50, 0);
    EXPECT_TRUE(h.IsEmpty());
}

TEST(SplHistory, WithoutTheFastCurveTheSecondRecordCarriesTimeAndCursor) {
    CSplHistory h;
    h.curveFlags[kSplFast] = 0;
    ASSERT_EQ(h.Init('A', 'A', 60, 1.0, 0.1), 1);
    EXPECT_FALSE(h.Has(kSplFast));
    Record(h, 3);
    EXPECT_EQ(h.cursorIndex, 2);
    EXPECT_NEAR(h.recordedTime, 3.0, 1e-12);
    EXPECT_EQ(h.CursorCount(), 3);
    EXPECT_DOUBLE_EQ(h.CursorStep(), 1.0);
}

TEST(SplHistory, CursorAndMarkerRoundToTheNearestIndexInsideTheRecord) {
    CSplHistory h = Sized(60);
    Record(h, 3);  // 31 Fast values
    struct Case {
        double t;
        int index;
    } cases[] = {{0.0, 0}, {0.14, 1}, {0.16, 2}, {2.96, 30}, {50.0, 30}, {-4.0, 0}};
    for (const Case& c : cases) {
        h.SetCursorTime(c.t);
        EXPECT_EQ(h.cursorIndex, c.index) << c.t;
        h.SetMarkerTime(c.t);
        EXPECT_EQ(h.markerIndex, c.index) << c.t;
    }
    EXPECT_NEAR(h.GetCursorTime(), 0.0, 1e-12);
    EXPECT_TRUE(h.HasMarker());
    h.markerIndex = -1;
    EXPECT_FALSE(h.HasMarker());
    // The one-second record the cursor reads stays below the count, even at the last index.
    EXPECT_EQ(h.SecondIndexOf(30), 2);
    EXPECT_EQ(h.SecondIndexOf(9), 0);
}

TEST(SplHistory, RestartEmptiesTheCountsWithoutReallocating) {
    CSplHistory h = Sized(60);
    Record(h, 4);
    const float* before = h.Fast();
    h.Restart(1000);
    EXPECT_EQ(h.secondCount, 0u);
    EXPECT_EQ(h.fastCount, 0u);
    EXPECT_EQ(h.recordedTime, 0.0);
    EXPECT_EQ(h.startTime, 1000);
    EXPECT_EQ(h.Fast(), before);
}

TEST(SplHistory, TheProcessRecordIsOneAndStartsUnnamedAndEmpty) {
    EXPECT_EQ(&SplHistory(), &SplHistory());
    CSplHistory fresh;
    EXPECT_EQ(fresh.fileName, "noname.spl");
    EXPECT_EQ(fresh.markerIndex, -1);
    EXPECT_TRUE(fresh.IsEmpty());
    for (int c = 0; c < kSplCurveCount; ++c) EXPECT_EQ(fresh.curveFlags[c], 1);
}
