// ui/ExprEval.h — evaluates a small arithmetic expression typed into a numeric field.
#pragma once

// + - * / ^ and parentheses over decimal numbers, in double precision. '^' groups to the
// left (2^3^2 = 64) and a leading minus belongs to its operand (-2^2 = 4).
class CExprEval {
public:
    enum ErrorCode {
        NoError = 0,
        BadNumber = 1,      // no text; '.' without a digit; exponent without digits; number too long
        BadStart = 2,       // the expression does not start with '(', '-' or a number
        BadSum = 3,
        BadProduct = 4,
        BadPower = 5,
        BadOperand = 6,     // an operand, '(' or '-' was needed
        DivisionByZero = 7, // a divisor evaluated to 0
        Unbalanced = 255,   // a missing ')' or text left over
    };

    // The value when Error is 0 afterwards, otherwise 0 with Error set.
    double Evaluate(const char* text);

    int Error = 0;

private:
    static constexpr int kNumber = 257;
    int NextToken();
    bool StartsOperand() const { return Token == '(' || Token == '-' || Token == kNumber; }
    double Sum();
    double Product();
    double Power();
    double Operand();

    const char* Input = nullptr;
    char TokenText[128] = {};
    int Token = 0;
};
