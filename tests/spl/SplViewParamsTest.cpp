// tests/spl/SplViewParamsTest.cpp — what "SPL graph setup" writes into the meter's settings
// and when it refuses: a time window that ends before it starts, no curve to draw. Whatever
// it refuses, it has written the fields already.
#include "spl/SplViewParamsFields.h"

#include "core/MeterSettingsRecords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kIncreaseMaxTime = "Please increase Max Time";
const char* const kChooseACurve = "Please choose at least one SPL curve!";

// Fields that differ from the record's defaults everywhere, so that each write shows.
SplViewParamsFields ChangedFields() {
    SplViewParamsFields f;
    f.top = 95;
    f.range = 70;
    f.minH = 0, f.minM = 2, f.minS = 5;   // 125 s
    f.maxH = 1, f.maxM = 0, f.maxS = 0;   // 3600 s
    f.leq = true, f.fast = false, f.slow = false, f.impulse = false, f.peak = false;
    f.thick = true;
    f.localTime = true;
    f.show = 2;
    return f;
}

}  // namespace

TEST(SplViewParams, RefusalsAndWhatIsWrittenBeforeThem) {
    struct Case {
        const char* name;
        int maxM, maxS;  // the end of the window; it starts at 2:05
        bool anyCurve;
        const char* refusal;
        double span;
    };
    const Case cases[] = {
        {"accepted", 60, 0, true, "", 3475},
        {"a window of no length is accepted", 2, 5, true, "", 0},
        {"ends before it starts", 2, 4, true, kIncreaseMaxTime, 60},
        {"no curve", 60, 0, false, kChooseACurve, 3475},
        {"both wrong: the time window is named first", 1, 0, false, kIncreaseMaxTime, 60},
    };
    for (const Case& c : cases)
        for (bool ok : {true, false}) {  // OK limits the range, Update does not
            SplViewParamsFields f = ChangedFields();
            f.maxH = 0;
            f.maxM = c.maxM;
            f.maxS = c.maxS;
            f.leq = c.anyCurve;
            SplMeterSettings s;
            EXPECT_EQ(ApplySplViewParams(f, ok, &s), c.refusal) << c.name;
            EXPECT_EQ(s.GraphStart, 125) << c.name;
            EXPECT_EQ(s.GraphSpan, c.span) << c.name;
            EXPECT_EQ(s.MagnTop, 95) << c.name;
            EXPECT_EQ(s.MagnRange, 70) << c.name;
            EXPECT_EQ(s.ThickLine, 1) << c.name;
            EXPECT_EQ(s.ShowLeq, c.anyCurve ? 1 : 0) << c.name;
            EXPECT_EQ(s.ShowFast + s.ShowSlow + s.ShowImpulse + s.ShowPeak, 0) << c.name;
            EXPECT_EQ(s.DisplayMode, 2) << c.name;
            EXPECT_EQ(s.ShowLocalTime, 1) << c.name;
        }
}

// Any one curve is enough to draw.
TEST(SplViewParams, EachCurveAloneIsEnough) {
    for (int curve = 0; curve < 5; ++curve) {
        SplViewParamsFields f = ChangedFields();
        f.leq = curve == 0, f.fast = curve == 1, f.slow = curve == 2, f.impulse = curve == 3, f.peak = curve == 4;
        SplMeterSettings s;
        EXPECT_EQ(ApplySplViewParams(f, true, &s), "") << curve;
    }
}

// OK keeps the level range within 0.1 .. 200 dB; Update writes it as it stands.
TEST(SplViewParams, OkLimitsTheRangeAndUpdateDoesNot) {
    struct Case { float range, onOk; };
    for (Case c : {Case{500, 200}, Case{0.01f, 0.1f}, Case{-5, 0.1f}, Case{200, 200}, Case{0.1f, 0.1f}, Case{60, 60}}) {
        SplViewParamsFields f = ChangedFields();
        f.range = c.range;
        SplMeterSettings s;
        ApplySplViewParams(f, true, &s);
        EXPECT_EQ(s.MagnRange, c.onOk) << c.range;
        ApplySplViewParams(f, false, &s);
        EXPECT_EQ(s.MagnRange, c.range) << c.range;
    }
}
