// The measurement bar's rules and the setup dialog's typed frequencies.
#include "support/RecordingMessages.h"

#include "steppedsine/TarviBarRules.h"
#include "steppedsine/TarviSettings.h"

#include <gtest/gtest.h>

using namespace tarvi;

// A refused step returns false and leaves the frequency as it was, so those rows expect their own
// starting value back. The upper limit of the stop frequency depends on the rate: 48000 / 2.1 is
// about 22857, which refuses 25000, while 96000 / 2.1 is about 45714 and lets it through.
TEST(TarviBarRules, StartAndStopUpDownsStayInsideTheirLimits) {
    struct Case {
        bool stop;    // which up-down
        int change;   // 0 or less is the up arrow
        float start, end, rate;
        bool changed;
        float result;
    };
    const Case cases[] = {
        {false, -1, 100, 1000, 48000, true, 200},     // up to the next table value
        {false, 0, 900, 1000, 48000, true, 1000},     // up to the stop frequency itself
        {false, -1, 1000, 1000, 48000, false, 1000},  // not beyond the stop frequency
        {false, 1, 200, 1000, 48000, true, 100},      // down without a check
        {true, -1, 20, 20000, 48000, false, 20000},   // 25000 lies above 48000 / 2.1
        {true, -1, 20, 20000, 96000, true, 25000},
        {true, 1, 20, 20000, 48000, true, 15000},
        {true, 1, 100, 100, 48000, false, 100},       // not below the start frequency
    };
    for (const Case& c : cases) {
        TarviSettings s;
        s.TarviStartFr = c.start;
        s.TarviStopFr = c.end;
        s.SampleRate = int(c.rate);
        const bool changed = c.stop ? StepStopFrequency(s, c.change) : StepStartFrequency(s, c.change);
        SCOPED_TRACE(testing::Message() << (c.stop ? "stop " : "start ") << c.change << " from "
                                        << (c.stop ? c.end : c.start));
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(c.stop ? s.TarviStopFr : s.TarviStartFr, c.result);
    }
}

TEST(TarviBarRules, StepComboAndDelayEdit) {
    const int resolutions[] = {6, 12, 24, 36, 48};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ResolutionFromStepIndex(i), resolutions[i]);
        EXPECT_EQ(StepIndexFromResolution(resolutions[i]), i);
    }
    // The 7 is a marker: a refused text must leave the caller's delay untouched.
    float delay = 7;
    // A leading blank is accepted, and the typed number is divided by 1000: 12.5 becomes 0.0125.
    EXPECT_TRUE(ReadDelayText(" 12.5", &delay));
    EXPECT_FLOAT_EQ(delay, 0.0125f);
    // The whole text has to fit: "1e3" and "12,5" start with digits, but are refused rather than
    // read as 1 and 12.
    for (const char* refused : {"-3", "1e3", "12,5", "abc"}) {
        delay = 7;
        EXPECT_FALSE(ReadDelayText(refused, &delay)) << refused;
        EXPECT_EQ(delay, 7) << refused;
    }
}

// Both limits belong to the range: 5 and 90000 pass, 4.99 and 90001 give code 3. A lone sign gives
// code 2 and stays silent, while codes 1 and 3 share one message text.
TEST(TarviBarRules, TypedFrequenciesAreCheckedWithOneMessage) {
    struct Case {
        const char* text;
        int code;
        int messages;
    };
    const Case cases[] = {{"1000", 0, 0}, {" 90000 ", 0, 0}, {"5", 0, 0},   {"abc", 1, 1},
                          {"-", 2, 0},    {"+", 2, 0},        {"4.99", 3, 1}, {"90001", 3, 1},
                          {"12 Hz", 1, 1}};
    for (const Case& c : cases) {
        RecordingMessages shown;
        // Lies outside 5 to 90000, so finding it afterwards shows that a refused text wrote
        // nothing.
        float value = -1;
        EXPECT_EQ(ParseFloatInRange(c.text, 5, 90000, &value), c.code) << c.text;
        // Stops here on a wrong count, since the check below reads the first message.
        ASSERT_EQ(int(shown.shown.size()), c.messages) << c.text;
        if (c.messages) {
            EXPECT_EQ(shown.shown[0], "Given value is out of range.\nCharacters must be a number.\n");
        }
        if (c.code != 0) {
            EXPECT_EQ(value, -1) << c.text;
        }
    }
}
