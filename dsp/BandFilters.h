// dsp/BandFilters.h — 1/b-octave band-pass filters (third-order Butterworth, bandwidth-corrected)
// and their analytic power response.
#pragma once

// One band filter: three second-order sections in direct form I, coefficients and states in
// double precision (the low bands' poles lie within a few parts in ten thousand of z = 1 at the
// high rates, where single precision moves the response by tenths of a dB).
class CBandFilter {
public:
    // Designs the 1/b-octave band that fc names, for the sample rate fs, and clears the states.
    // fc may be the band's nominal label (160 Hz): the filter is designed at the band's exact
    // base-ten mid-band frequency (158.49 Hz), the nearest to fc.
    void Design(int b, double fc, double fs);
    // One sample through the three sections (a filter never designed passes it unchanged);
    // inline and unrolled, as the meters run every sample of every band through it.
    double Process(double x) { return Step(2, Step(1, Step(0, gain_ * x))); }
    void Reset();
    // Sets to zero every state below 1e-200 in magnitude, which holds nothing a level could
    // show. Left on digital silence, the recursion decays into subnormal numbers and circles
    // there for good, never reaching zero, and many processors take a slow path for every
    // operation on them: a caller running blocks of samples calls this after each block (a
    // test on every sample would lengthen the recursion the meters wait on).
    void FlushTinyStates();

    // Read access for callers that evaluate the response (gain, then b1 b2 a1 a2 per section).
    int SectionCount() const { return sectionCount_; }
    double Gain() const { return gain_; }
    void Section(int k, double* b1, double* b2, double* a1, double* a2) const;

private:
    static constexpr int kMaxSections = 3;
    double Step(int k, double v) {
        // The last output's term last: the recursion waits on one product and one sum.
        const double early = b1_[k] * x1_[k] + b2_[k] * x2_[k] - a2_[k] * y2_[k];
        const double y = (v + early) - a1_[k] * y1_[k];
        x2_[k] = x1_[k], x1_[k] = v, y2_[k] = y1_[k], y1_[k] = y;
        return y;
    }
    int sectionCount_ = 0;
    double gain_ = 1;
    double b1_[kMaxSections] = {}, b2_[kMaxSections] = {};
    double a1_[kMaxSections] = {}, a2_[kMaxSections] = {};
    double x1_[kMaxSections] = {}, x2_[kMaxSections] = {};
    double y1_[kMaxSections] = {}, y2_[kMaxSections] = {};
};

// Designs the shared filter and filters buf[0 .. n-1] in place, forward in time. A band whose
// upper edge lies above a quarter of fs is filtered at twice the rate, from buf upsampled
// once, and read back at every second sample: near half the rate the bilinear map widens the
// lower skirt of the third-order design until its lower stop band falls short of class 1,
// while at twice the rate the same design meets it. The upsampler is flat within 0.001 dB
// up to 0.44 fs and about 90 dB down from 0.56 fs on, so the band is not changed otherwise, and
// the output keeps buf's samples in time.
void FilterBand(float* buf, int n, int b, double fc, double fs);
// The same design from cleared states, filtering from buf[n-1] back to buf[0]; after
// FilterBand this gives a zero-phase band signal with the squared magnitude response.
void FilterBandReverse(float* buf, int n, int b, double fc, double fs);

// 1.047198 / (2^(1/(2b)) - 2^(-1/(2b))): the Q that makes the power response below match
// the filter's effective bandwidth.
float BandFilterQ(int b);
// 1 / (1 + (q (f/fc - fc/f))^6): the squared magnitude of a band filter at f.
float BandFilterPowerGain(float f, float fc, float q);
