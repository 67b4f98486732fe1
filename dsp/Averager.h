// dsp/Averager.h — running means of squared samples with linear, exponential and Impulse
// time weighting; the owners set the coefficients from their time constants and feed rate.
#pragma once

// Every field is public: the owners write the coefficients directly. Reset clears the
// state and leaves the coefficients as they are.
class Averager {
public:
    virtual ~Averager() = default;
    virtual double Add(double x) = 0;       // returns the new average
    virtual double AddSquare(double x) = 0; // the same with x * x
    // Adds x[0 .. n-1] in turn, as n calls of Add do (to the rounding), with the state held
    // locally meanwhile: the meters feed every band's block through it.
    virtual void AddAll(const double* x, int n) = 0;
    virtual void Reset() = 0;
    virtual double Get() = 0;
};

// The linear mean of the first maxCount values, then an exponential average that starts
// from that mean, so the output has no jump at the switch.
class LinAverager : public Averager {
public:
    double Add(double x) override;
    double AddSquare(double x) override;
    void AddAll(const double* x, int n) override;
    void Reset() override;
    double Get() override { return mean; }

    double sum = 0;
    double mean = 0;
    double alpha = 0.0001;
    double count = 0;
    double maxCount = 1e300;
};

class ExpAverager : public Averager {
public:
    double Add(double x) override;
    double AddSquare(double x) override;
    void AddAll(const double* x, int n) override;
    void Reset() override;
    double Get() override { return value; }

    double value = 0;
    double alpha = 0.001;
};

// Follows a rising input at once (through the rising average) and falls slowly toward it.
class ImpulseAverager : public Averager {
public:
    double Add(double x) override;
    double AddSquare(double x) override;
    void AddAll(const double* x, int n) override;
    void Reset() override;
    double Get() override { return output; }

    double output = 0;
    double rising = 0;
    double riseAlpha = 0.001;
    double decayAlpha = 1.0;
};
