// dsp/HalfBandDecimator.h — polyphase IIR half-band low-pass (two chains of all-pass sections in
// z^-2) for decimation by two.
#pragma once

class CHalfBandDecimator {
public:
    static constexpr int kMaxSections = 6;

    // Loads the coefficients of order 1 .. 6 (any other value: 1) from set 1 (set == 1) or
    // set 0 (any other value) into both chains; the histories stay as they were.
    void Design(int order, int set);
    void Reset();
    // One filtered sample at the input rate: (A(z^2) + z^-1 B(z^2)) / 2.
    float Process(float x);

    // The loaded coefficients, for callers that evaluate the response.
    int SectionCount() const { return chainA_.count; }
    double CoefficientA(int i) const { return chainA_.section[i].a; }
    double CoefficientB(int i) const { return chainB_.section[i].a; }

private:
    struct AllPass {
        double a = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    struct Chain {
        int count = 0;
        AllPass section[kMaxSections];
        double Run(double x);
        void Clear();
    };
    Chain chainA_, chainB_;
    double delayedB_ = 0;
};
