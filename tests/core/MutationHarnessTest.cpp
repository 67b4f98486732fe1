// tests/core/MutationHarnessTest.cpp — the sweep's downstream check: which texts count as a
// consumer having written a value that is no number.
#include "support/MutationHarness.h"

#include <gtest/gtest.h>

TEST(MutationHarness, NonFiniteTokensInConsumerTexts) {
    struct Case {
        const char* text;
        bool flagged;
    } cases[] = {
        {"  1000.0    -nan    12.50", true},
        {"Leq = inf dB", true},
        {"Lmax;-INF;3", true},
        {"NaN", true},
        {"peak: Infinity", true},
        {"12.5,nan\r\n", true},
        {"1.#INF00", true},
        {"Info: Room 12, north wall", false},
        {"infinite baffle, nano seconds, financial", false},
        {"1e+38  -3.4e+38  0x7f800000", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!NonFiniteTokenProblem({"first text is clean", c.text}).empty(), c.flagged) << c.text;
    // The report names the line the token stands in, not the whole text.
    EXPECT_EQ(NonFiniteTokenProblem({"a\nb nan c\nd"}), "a consumer wrote \"nan\": b nan c");
}
