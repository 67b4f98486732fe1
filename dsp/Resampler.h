// dsp/Resampler.h — sample-rate conversion by a polyphase windowed-sinc filter.
#pragma once

#include <cstdint>
#include <vector>

class CResample {
public:
    CResample();
    virtual ~CResample();
    CResample(const CResample&) = delete;
    CResample& operator=(const CResample&) = delete;

    // L = rateOut/g and M = rateIn/g for g the greatest common divisor; designs the table,
    // clears the history and the counters. cutoff is the pass band as a fraction of the lower
    // Nyquist frequency; gain scales the output (rateIn/rateOut keeps an impulse response's area).
    // A down-conversion whose table of K L taps would exceed kMaxExactTaps (a rate far above the
    // target, with few common factors) runs on a table in output-sample time instead, whose size
    // depends on the cut-off only: memory and time per input sample then stay bounded at any rate.
    void Init(unsigned rateOut, unsigned rateIn, float cutoff, float gain);
    // Converts n input samples; returns the number of outputs written (0 for equal rates,
    // with out untouched). The history and counters run on across calls, so a long signal may
    // be converted in blocks. Every path writes the outputs that lie before the end of the
    // input, ceil(n * L / M) of them over a whole signal; out must hold that many.
    int Process(float* out, const float* in, unsigned n);

    static constexpr std::uint64_t kMaxExactTaps = 1u << 20;
    // Phases of the output-time table, between which a tap is interpolated linearly.
    static constexpr int kOutputTimePhases = 1024;

    unsigned Branches() const { return l_; }       // L
    unsigned Decimation() const { return m_; }     // M
    // The table held: K taps per branch in K L (exact), or per phase in (phases + 1) K.
    int TapsPerBranch() const { return k_; }
    int TapCount() const { return int(table_.size()); }
    bool InOutputTime() const { return outputTime_; }
    // Tap i of the full filter (before the branch-by-branch layout) of an exact table.
    float Tap(int i) const { return table_[std::size_t(i % int(l_)) * k_ + i / int(l_)]; }

private:
    void DesignExact(double fc, double gain);
    void DesignInOutputTime(std::int64_t inputTaps, float cutoff, double gain);
    void Shift(float x);
    float Branch(unsigned p) const;
    int ProcessInOutputTime(float* out, const float* in, unsigned n);

    unsigned rateOut_ = 0, rateIn_ = 0;
    unsigned l_ = 1, m_ = 1;
    int k_ = 0;
    bool outputTime_ = false;
    std::vector<float> table_;
    // The exact path's last K inputs, written twice (at w and w + K) so that the K newest are
    // always contiguous, oldest first, from history_[oldest_]: a shift costs two stores.
    std::vector<float> history_;
    int oldest_ = 0;
    // The output-time path: sums of the outputs not yet written, the next one at pendingStart_.
    std::vector<double> pending_;
    int pendingStart_ = 0;
    std::uint64_t outputs_ = 0; // produced since Init
    std::uint64_t inputs_ = 0;  // consumed since Init
};
