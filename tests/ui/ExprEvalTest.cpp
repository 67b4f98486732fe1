/*
 * Runs arithmetic texts through CExprEval and checks the result together with Error, which is 0 on
 * success; a failed evaluation returns 0.0 and leaves its code there.
 */
#include "ui/ExprEval.h"

#include <gtest/gtest.h>

TEST(ExprEval, Values) {
    struct Case { const char* text; double value; };
    // Powers group from the left, so 2^3^2 is 8^2 = 64, and a leading minus binds tighter than the
    // power, so -2^2 is 4.
    for (Case c : {Case{"2*(3+4)", 14}, Case{"-(2+3)", -5}, Case{"1e-3*2", 0.002}, Case{"1.e5", 100000},
                   Case{" .5 ", 0.5}, Case{"2^3^2", 64}, Case{"-2^2", 4}, Case{"10-4-3", 3}, Case{"12/4/3", 1},
                   Case{"1+2*3^2", 19}, Case{"\t7 \n/ 2", 3.5}, Case{"0", 0}, Case{"2.5E+1", 25}}) {
        CExprEval e;
        EXPECT_DOUBLE_EQ(e.Evaluate(c.text), c.value) << c.text;
        EXPECT_EQ(e.Error, 0) << c.text;
    }
}

TEST(ExprEval, EveryErrorCode) {
    struct Case { const char* text; int error; };
    // The code for a missing operand depends on what precedes it: 4 after +, 5 after *, 6 after ^.
    for (Case c : {Case{"2+", 4}, Case{"3)", 255}, Case{"(2+3", 255}, Case{"+2", 2}, Case{"2 3", 255},
                   Case{".e5", 1}, Case{"1e", 1}, Case{"--2", 6}, Case{"", 2}, Case{"()", 3}, Case{"2^", 6},
                   Case{"2*", 5}, Case{"1/0", 7}, Case{"5/(3-3)", 7}, Case{"2*x", 5}}) {
        CExprEval e;
        EXPECT_EQ(e.Evaluate(c.text), 0.0) << c.text;
        EXPECT_EQ(e.Error, c.error) << c.text;
    }
    CExprEval e;
    EXPECT_EQ(e.Evaluate(nullptr), 0.0);
    EXPECT_EQ(e.Error, 1);
    const std::string tooLong(130, '1');
    EXPECT_EQ(e.Evaluate(tooLong.c_str()), 0.0);
    EXPECT_EQ(e.Error, 1);
    EXPECT_DOUBLE_EQ(e.Evaluate("4"), 4); // the error is cleared by the next evaluation
    EXPECT_EQ(e.Error, 0);
}
