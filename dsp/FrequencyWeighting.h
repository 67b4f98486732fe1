// dsp/FrequencyWeighting.h — A, B and C sound-level weightings: magnitude functions and a recursive filter.
#pragma once

// Linear magnitude (not dB) of the weighting at f Hz, 1 at 1 kHz.
float WeightingGainA(float f);
float WeightingGainB(float f);
float WeightingGainC(float f);

// The weighting as a cascade of bilinear-mapped second-order sections in double
// precision (direct form I), one object per meter channel. A uses 4 sections, B 3, C 2.
class CWeightingFilter {
public:
    // letter 'A'/'a' or 'B'/'b'; any other value gives C. Clears the states.
    void Design(int letter, double fs);
    double Process(double x);
    void Reset();

    // Maps N(s)/D(s) = (q0 + q1 s + q2 s^2) / (d0 + d1 s + d2 s^2) with
    // s = 2 fs (1 - z^-1)/(1 + z^-1) into section `index`, normalising both polynomials
    // to a leading 1 and multiplying the overall gain by their ratio.
    void BilinearSection(int index, double q0, double q1, double q2, double d0, double d1, double d2, double fs);

    int SectionCount() const { return sections_; }

private:
    static constexpr int kMaxSections = 4;
    int sections_ = 0;
    double gain_ = 1;
    double a1_[kMaxSections] = {}, a2_[kMaxSections] = {};
    double b1_[kMaxSections] = {}, b2_[kMaxSections] = {};
    double x1_[kMaxSections] = {}, x2_[kMaxSections] = {};
    double y1_[kMaxSections] = {}, y2_[kMaxSections] = {};
};
