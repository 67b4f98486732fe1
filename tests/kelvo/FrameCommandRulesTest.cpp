// The main frame's edit checks and the pre-delay taken from cursor and marker.
#include "kelvo/FrameCommandRules.h"

#include <gtest/gtest.h>

// Without opening a window, these tests check the helpers behind the delay edit, the
// marker-to-cursor delay and the system colouring of graphs. A delay text is first judged by two
// checks, unsigned and signed, and then parsed to a float. The tests share no state and can run in
// any order.
TEST(FrameCommandRules, DelayEditTexts) {
    struct Case {
        const char* text;
        bool positive, signedNumber;
    } cases[] = {
        {"12.5", true, true},
        {"", true, true},
        {"1.5a", false, false},
        {"-1", false, true},
        {"-2.5", false, true},
        {"1e3", false, false},
        {"1 ", false, false},
        {"12345678901x", true, true},  // only the first 11 characters are read
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPositiveNumberText(c.text), c.positive) << c.text;
        EXPECT_EQ(IsSignedNumberText(c.text), c.signedNumber) << c.text;
    }
    EXPECT_FLOAT_EQ(DelayEditValue("-2.5"), -2.5f);
    EXPECT_FLOAT_EQ(DelayEditValue("0.1"), 0.1f);
    // The parser has the same 11-character limit as the checks: the twelfth digit is dropped,
    // which leaves 12345678901.
    EXPECT_FLOAT_EQ(DelayEditValue("123456789012"), 12345678901.0f);
}

TEST(FrameCommandRules, PreDelayIsTheMarkerDistanceInMilliseconds) {
    // 300 samples / 48000 per second * 1000 = 6.25 ms; the order of the two positions does not
    // matter.
    EXPECT_FLOAT_EQ(PreDelayFromMarker(300, 0, 48000), 6.25f);
    EXPECT_FLOAT_EQ(PreDelayFromMarker(0, 300, 48000), 6.25f);
    EXPECT_FLOAT_EQ(PreDelayFromMarker(441, 0, 44100), 10.0f);
    EXPECT_FLOAT_EQ(PreDelayFromMarker(5, 5, 48000), 0.0f);
    EXPECT_FLOAT_EQ(PreDelayFromMarker(300, 0, 0), 0.0f);  // a header without a rate
}

TEST(FrameCommandRules, SystemColorsReachTheirFourEntries) {
    GraphColors set{};
    set.plot1 = Rgb(1, 2, 3);
    TakeSystemColors(set, Rgb(200, 200, 200), Rgb(0, 0, 0));
    EXPECT_EQ(set.marginBkg, Rgb(200, 200, 200));
    EXPECT_EQ(set.labelText, Rgb(0, 0, 0));
    EXPECT_EQ(set.titleText, Rgb(0, 0, 0));
    EXPECT_EQ(set.accentText, Rgb(0xC0, 0, 0)) << "black accent text turns dark red";
    EXPECT_EQ(set.plot1, Rgb(1, 2, 3));
    // Text that is not black becomes the accent colour unchanged.
    TakeSystemColors(set, Rgb(40, 40, 40), Rgb(230, 230, 230));
    EXPECT_EQ(set.accentText, Rgb(230, 230, 230));
}
