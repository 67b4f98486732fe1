// dsp/Resampler.h — sample-rate conversion by a polyphase windowed-sinc filter.
#pragma once

#include <cstdint>

class CResample {
public:
    CResample();
    virtual ~CResample();
    CResample(const CResample&) = delete;
    CResample& operator=(const CResample&) = delete;

    // L = rateOut/g and M = rateIn/g for g the greatest common divisor; designs the table,
    // clears the history and the counters. cutoff is the pass band as a fraction of the lower
    // Nyquist frequency; gain scales the output (rateIn/rateOut keeps an impulse response's area).
    void Init(unsigned rateOut, unsigned rateIn, float cutoff, float gain);
    // Converts n input samples; returns the number of outputs written (0 for equal rates,
    // with out untouched). The history and counters run on across calls, so a long signal may
    // be converted in blocks. out must hold ceil(n * L / M) + 1 samples.
    int Process(float* out, const float* in, unsigned n);

    unsigned Branches() const { return l_; }       // L
    unsigned Decimation() const { return m_; }     // M
    int TapsPerBranch() const { return k_; }        // K (odd)
    int TapCount() const { return k_ * int(l_); }   // n = K L
    // Tap i of the full filter (before the branch-by-branch layout).
    float Tap(int i) const { return table_[(i % int(l_)) * k_ + i / int(l_)]; }

private:
    void Shift(float x);
    float Branch(unsigned p) const;

    unsigned rateOut_ = 0, rateIn_ = 0;
    unsigned l_ = 1, m_ = 1;
    int k_ = 0;
    float* table_ = nullptr;
    float* history_ = nullptr; // K samples, newest last
    std::uint64_t outputs_ = 0; // produced since Init
    std::uint64_t inputs_ = 0;  // consumed since Init
};
