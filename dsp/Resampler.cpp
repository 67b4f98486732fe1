// dsp/Resampler.cpp — table design and the three conversion loops (up, down, fractional).
#include "dsp/Resampler.h"
#include "dsp/MathConstants.h"

#include <cmath>
#include <cstring>

namespace {
}

CResample::CResample() = default;

CResample::~CResample() {
    delete[] table_;
    delete[] history_;
}

void CResample::Init(unsigned rateOut, unsigned rateIn, float cutoff, float gain) {
    rateOut_ = rateOut;
    rateIn_ = rateIn;
    if (rateOut == 0 || rateIn == 0) { // no conversion: Process writes nothing
        l_ = m_ = 1;
        return;
    }
    // Reduce the ratio by trial division.
    unsigned out = rateOut, in = rateIn, l = 1, m = 1;
    for (unsigned d = 2; d <= out || d <= in; ++d) {
        while (out % d == 0 && in % d == 0) out /= d, in /= d;
        while (out % d == 0 && out >= d) l *= d, out /= d;
        while (in % d == 0 && in >= d) m *= d, in /= d;
    }
    l_ = l * out;
    m_ = m * in;
    if (l_ == 0) l_ = 1;
    if (m_ == 0) m_ = 1;

    const bool down = rateOut < rateIn;
    const double fc = down ? double(cutoff) * rateOut / rateIn : 1.0;
    k_ = down ? (int(kPi * rateIn / ((1.0 - cutoff) * rateOut)) | 1) : 71;

    const int n = k_ * int(l_);
    delete[] table_;
    delete[] history_;
    table_ = new float[n];
    history_ = new float[k_]();

    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double x = kPi * fc * (i - n / 2) / l_;
        const double s = x == 0 ? 1.0 : std::sin(x) / x;
        const double u = 2 * kPi * i / n;
        const double w = 0.32321537 - 0.47149214 * std::cos(u) + 0.17553413 * std::cos(2 * u) -
                         0.02849699 * std::cos(3 * u) + 0.00126135 * std::cos(4 * u);
        table_[(i % int(l_)) * k_ + i / int(l_)] = float(s * w);
        sum += s * w;
    }
    const double scale = l_ * double(gain) / sum;
    for (int i = 0; i < n; ++i) table_[i] = float(table_[i] * scale);
    outputs_ = inputs_ = 0;
}

void CResample::Shift(float x) {
    std::memmove(history_, history_ + 1, sizeof(float) * (k_ - 1));
    history_[k_ - 1] = x;
    ++inputs_;
}

// Branch p is taps p, p + L, p + 2L, ... of the full filter, convolved with the history
// (newest last): the output at p/L of an input sample after the newest input, less the delay.
float CResample::Branch(unsigned p) const {
    const float* taps = table_ + p * k_;
    double acc = 0;
    for (int k = 0; k < k_; ++k) acc += double(taps[k]) * history_[k_ - 1 - k];
    return float(acc);
}

int CResample::Process(float* out, const float* in, unsigned n) {
    if (!table_ || l_ == m_) return 0;
    int written = 0;
    if (m_ == 1) { // integer up-sampling by L
        for (unsigned i = 0; i < n; ++i) {
            Shift(in[i]);
            for (unsigned p = 0; p < l_; ++p) out[written++] = Branch(p);
        }
        outputs_ += written;
        return written;
    }
    if (l_ == 1) { // integer down-sampling by M
        for (unsigned i = 0; i < n; ++i) {
            const bool due = inputs_ % m_ == 0;
            Shift(in[i]);
            if (due) out[written++] = Branch(0);
        }
        outputs_ += written;
        return written;
    }
    // Fractional: output j lies at j M / L input samples; g whole inputs and the branch of the
    // remaining fraction, both from exact integer arithmetic.
    unsigned next = 0;
    for (;;) {
        const std::uint64_t position = outputs_ * m_;
        const std::uint64_t g = position / l_;
        const unsigned p = unsigned(position % l_);
        while (inputs_ < g) {
            if (next == n) return written;
            Shift(in[next++]);
        }
        out[written++] = Branch(p);
        ++outputs_;
    }
}
