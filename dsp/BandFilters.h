// dsp/BandFilters.h — 1/b-octave band-pass filters (third-order Butterworth, bandwidth-corrected)
// and their analytic power response.
#pragma once

// One band filter: three second-order sections in direct form I, single precision.
class CBandFilter {
public:
    // Designs the 1/b-octave band around fc for the sample rate fs and clears the states.
    void Design(int b, float fc, float fs);
    float Process(float x);
    void Reset();

    // Read access for callers that evaluate the response (gain, then b1 b2 a1 a2 per section).
    int SectionCount() const { return sectionCount_; }
    float Gain() const { return gain_; }
    void Section(int k, float* b1, float* b2, float* a1, float* a2) const;

private:
    static constexpr int kMaxSections = 3;
    int sectionCount_ = 0;
    float gain_ = 1;
    float b1_[kMaxSections] = {}, b2_[kMaxSections] = {};
    float a1_[kMaxSections] = {}, a2_[kMaxSections] = {};
    float x1_[kMaxSections] = {}, x2_[kMaxSections] = {};
    float y1_[kMaxSections] = {}, y2_[kMaxSections] = {};
};

// Designs the shared filter and filters buf[0 .. n-1] in place, forward in time.
void FilterBand(float* buf, int n, int b, float fc, float fs);
// The same design from cleared states, filtering from buf[n-1] back to buf[0]; after
// FilterBand this gives a zero-phase band signal with the squared magnitude response.
void FilterBandReverse(float* buf, int n, int b, float fc, float fs);

// 1.047198 / (2^(1/(2b)) - 2^(-1/(2b))): the Q that makes the power response below match
// the filter's effective bandwidth.
float BandFilterQ(int b);
// 1 / (1 + (q (f/fc - fc/f))^6): the squared magnitude of a band filter at f.
float BandFilterPowerGain(float f, float fc, float q);
