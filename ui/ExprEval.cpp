// ui/ExprEval.cpp — recursive-descent evaluation with one error code.
#include "ui/ExprEval.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace {
// Evaluates arithmetic by recursive descent, computing the value while it parses. Sum calls
// Product, Product calls Power and Power calls Operand, which goes back to Sum for a parenthesis,
// so operators that bind tighter are worked out deeper in the calls. They share one token of
// lookahead: each starts on Token and leaves it on the first token it did not use. The first error
// stays in Error; NextToken then yields 0, the loops stop and Evaluate returns 0.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Numbers are read in the "C" locale whatever the user's locale.
double ParseNumber(const char* text) {
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text, nullptr, c);
}
}  // namespace

int CExprEval::NextToken() {
    if (Error)
        return Token = 0;
    while (*Input == ' ' || *Input == '\t' || *Input == '\n')
        ++Input;
    const char c = *Input;
    if (c == 0)
        return Token = 0;
    if (IsDigit(c) || c == '.') {
        if (c == '.' && !IsDigit(Input[1])) {
            Error = BadNumber;
            return Token = 0;
        }
        int n = 0;
        // Keeps one place in TokenText for the terminating zero: a number of 127 characters fits,
        // and a longer one is an error rather than cut short.
        auto take = [&]() {
            if (n >= static_cast<int>(sizeof TokenText) - 1) {
                Error = BadNumber;
                return false;
            }
            TokenText[n++] = *Input++;
            return true;
        };
        while (IsDigit(*Input))
            if (!take())
                return Token = 0;
        if (*Input == '.') {
            if (!take())
                return Token = 0;
            while (IsDigit(*Input))
                if (!take())
                    return Token = 0;
        }
        if (*Input == 'e' || *Input == 'E') {
            if (!take())
                return Token = 0;
            if (*Input == '+' || *Input == '-')
                if (!take())
                    return Token = 0;
            // Refuses 2e+ here, since strtod_l would quietly read it as 2.
            if (!IsDigit(*Input)) {
                Error = BadNumber;
                return Token = 0;
            }
            while (IsDigit(*Input))
                if (!take())
                    return Token = 0;
        }
        TokenText[n] = 0;
        return Token = kNumber;
    }
    // Any other character becomes a token with its own code, at most 255, so it cannot be mistaken
    // for kNumber.
    TokenText[0] = c;
    TokenText[1] = 0;
    ++Input;
    return Token = static_cast<unsigned char>(c);
}

double CExprEval::Sum() {
    if (!StartsOperand()) {
        if (!Error)
            Error = BadSum;
        return 0;
    }
    double value = Product();
    while (!Error && (Token == '+' || Token == '-')) {
        const int op = Token;
        NextToken();
        const double right = Product();
        value = op == '+' ? value + right : value - right;
    }
    return value;
}

double CExprEval::Product() {
    if (!StartsOperand()) {
        if (!Error)
            Error = BadProduct;
        return 0;
    }
    double value = Power();
    while (!Error && (Token == '*' || Token == '/')) {
        const int op = Token;
        NextToken();
        const double right = Power();
        // Comes before the zero test because a failed operand returns 0 and would otherwise be
        // reported as a division by zero.
        if (Error)
            break;
        if (op == '*') {
            value *= right;
        } else if (right == 0) {
            Error = DivisionByZero;
            return 0;
        } else {
            value /= right;
        }
    }
    return value;
}

double CExprEval::Power() {
    if (!StartsOperand()) {
        if (!Error)
            Error = BadPower;
        return 0;
    }
    double value = Operand();
    while (!Error && Token == '^') {
        NextToken();
        // Reading the exponent with Operand instead of Power makes the loop group to the left, and
        // lets the exponent carry a minus: 2^-1 gives 0.5.
        value = std::pow(value, Operand());
    }
    return value;
}

double CExprEval::Operand() {
    if (!StartsOperand()) {
        if (!Error)
            Error = BadOperand;
        return 0;
    }
    bool negative = false;
    // One minus is taken per operand; in --2 the second is neither '(' nor a number and ends as
    // BadOperand.
    if (Token == '-') {
        negative = true;
        NextToken();
    }
    double value = 0;
    if (Token == '(') {
        NextToken();
        value = Sum();
        if (Error)
            return 0;
        if (Token != ')') {
            Error = Unbalanced;
            return 0;
        }
        NextToken();
    } else if (Token == kNumber) {
        value = ParseNumber(TokenText);
        NextToken();
    } else {
        if (!Error)
            Error = BadOperand;
        return 0;
    }
    return negative ? -value : value;
}

double CExprEval::Evaluate(const char* text) {
    if (!text) {
        Error = BadNumber;
        return 0;
    }
    Error = 0;
    Input = text;
    NextToken();
    if (Error)
        return 0;
    if (!StartsOperand()) {
        Error = BadStart;
        return 0;
    }
    const double value = Sum();
    // Sum stops at the first token it cannot use, so text such as "2 3" or "2)" is caught here.
    if (!Error && Token != 0)
        Error = Unbalanced;
    return Error ? 0 : value;
}
