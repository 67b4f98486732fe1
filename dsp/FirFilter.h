// dsp/FirFilter.h — Kaiser-windowed sinc low-pass FIR filters, the 61-tap Hilbert transformer and BesselI0.
#pragma once

#include <memory>

// Modified Bessel function of the first kind, order 0, to double precision.
double BesselI0(double x);

// Windowed-sinc low-pass: n taps (an even n makes n - 1), cut-off fc as a fraction of
// the sample rate, Kaiser window with `beta`, normalised to unit gain at DC.
void DesignKaiserLowpass(float* taps, int n, float fc, float beta);

// 65-tap low-pass applied as a circular convolution over the n samples of `in`:
// out[i] = sum_k tap[k] in[(i - k) mod n]. The output lags by 32 samples (circularly).
// 44100 Hz cuts at 20800 Hz (beta 5); any other rate at 0.44583333 fs (beta 9).
void FirLowpassCircular(const float* in, float* out, int n, int fs);

// Centred 61-tap Hilbert transformer over a block (samples outside count as 0); no
// delay. Returns n - 1.
int HilbertFir(int n, const float* in, float* out);

// Sample-by-sample FIR filter.
class CFirFilter {
public:
    CFirFilter() = default;
    CFirFilter(const CFirFilter&) = delete;
    CFirFilter& operator=(const CFirFilter&) = delete;

    // Loads n taps and a cleared delay line; n <= 0 leaves the filter empty.
    void SetTaps(int n, const float* taps);
    // Output for one input sample; an empty filter gives 0.
    float Process(float x);
    // 65-tap Kaiser low-pass at fc (fraction of the sample rate): beta 5 above 0.45, else 9.
    void DesignLowpass(float fc);

    float LastOutput() const { return lastOutput_; }
    int TapCount() const { return tapCount_; }

private:
    float lastOutput_ = 0;
    int tapCount_ = 0;
    std::unique_ptr<float[]> taps_;
    std::unique_ptr<float[]> delay_;  // 2n samples; the newest n - 1 sit just below pos_
    int pos_ = 0;                     // n .. 2n - 1
};
