// dsp/Resampler.cpp — table design and the conversion loops (up, down, fractional, and
// down-conversion in output-sample time).
#include "dsp/Resampler.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The five-term window over one table, u = 2 pi i / n.
double TableWindow(double u) {
    return 0.32321537 - 0.47149214 * std::cos(u) + 0.17553413 * std::cos(2 * u) - 0.02849699 * std::cos(3 * u) +
           0.00126135 * std::cos(4 * u);
}

double Sinc(double x) { return x == 0 ? 1.0 : std::sin(x) / x; }

} // namespace

CResample::CResample() = default;

CResample::~CResample() = default;

void CResample::Init(unsigned rateOut, unsigned rateIn, float cutoff, float gain) {
    rateOut_ = rateOut;
    rateIn_ = rateIn;
    table_.clear();
    history_.clear();
    pending_.clear();
    outputTime_ = false;
    if (rateOut == 0 || rateIn == 0) { // no conversion: Process writes nothing
        l_ = m_ = 1;
        return;
    }
    const unsigned g = std::gcd(rateOut, rateIn);
    l_ = rateOut / g;
    m_ = rateIn / g;

    const bool down = rateOut < rateIn;
    const double fc = down ? double(cutoff) * rateOut / rateIn : 1.0;
    const std::int64_t taps = down ? (std::int64_t(kPi * rateIn / ((1.0 - cutoff) * rateOut)) | 1) : 71;
    if (down && std::uint64_t(taps) * l_ > kMaxExactTaps)
        DesignInOutputTime(taps, cutoff, gain);
    else {
        k_ = int(taps);
        DesignExact(fc, gain);
    }
    outputs_ = inputs_ = 0;
}

// Tap i of the full filter lies at i / L input samples; it is stored at its branch position.
void CResample::DesignExact(double fc, double gain) {
    const std::int64_t n = std::int64_t(k_) * l_;
    table_.assign(std::size_t(n), 0.0f);
    history_.assign(2 * std::size_t(k_), 0.0f);
    oldest_ = 0;
    double sum = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const double sw = Sinc(kPi * fc * double(i - n / 2) / l_) * TableWindow(2 * kPi * double(i) / double(n));
        table_[std::size_t(i % l_) * k_ + std::size_t(i / l_)] = float(sw);
        sum += sw;
    }
    const double scale = l_ * gain / sum;
    for (float& tap : table_) tap = float(tap * scale);
}

// The same windowed sinc as a function of time in output samples: it spans T = K L / M of them
// (about pi / (1 - cutoff), whatever the rates), with zero crossings 1/cutoff apart. Row s holds
// it at s / phases + k, k = 0 .. K' - 1 (K' = ceil T); the last row closes the interpolation.
void CResample::DesignInOutputTime(std::int64_t inputTaps, float cutoff, double gain) {
    outputTime_ = true;
    const double span = double(inputTaps) * l_ / m_;
    k_ = int(std::ceil(span));
    const int phases = kOutputTimePhases;
    table_.assign(std::size_t(phases + 1) * k_, 0.0f);
    double sum = 0;
    for (int s = 0; s <= phases; ++s)
        for (int k = 0; k < k_; ++k) {
            const double t = double(s) / phases + k;
            if (t >= span) continue;
            const double sw = Sinc(kPi * cutoff * (t - span / 2)) * TableWindow(2 * kPi * t / span);
            table_[std::size_t(s) * k_ + k] = float(sw);
            if (s < phases) sum += sw;
        }
    // An output sums about M / L inputs a unit of time apart: sum / phases is the area.
    const double scale = gain * l_ / m_ / (sum / phases);
    for (float& tap : table_) tap = float(tap * scale);
    pending_.assign(2 * std::size_t(k_), 0.0);
    pendingStart_ = 0;
}

void CResample::Shift(float x) {
    history_[std::size_t(oldest_)] = x;
    history_[std::size_t(oldest_) + k_] = x;
    if (++oldest_ == k_) oldest_ = 0;
    ++inputs_;
}

// Branch p is taps p, p + L, p + 2L, ... of the full filter, convolved with the history
// (newest last): the output at p/L of an input sample after the newest input, less the delay.
float CResample::Branch(unsigned p) const {
    const float* taps = table_.data() + std::size_t(p) * k_;
    const float* window = history_.data() + oldest_;
    double acc = 0;
    for (int k = 0; k < k_; ++k) acc += double(taps[k]) * window[k_ - 1 - k];
    return float(acc);
}

// Input i, at i L / M output samples, adds its weighted value to each output whose filter
// covers it: those from the next one due, at a distance d = (next M - i L) / M in [0, 1), on.
// Output j is written once every input at or before it (i <= j M / L) is in.
int CResample::ProcessInOutputTime(float* out, const float* in, unsigned n) {
    int written = 0;
    for (unsigned i = 0; i < n; ++i) {
        const double phase = double(outputs_ * m_ - inputs_ * l_) / m_ * kOutputTimePhases;
        const int row = std::min(int(phase), kOutputTimePhases - 1);
        const double fraction = phase - row;
        const float* before = table_.data() + std::size_t(row) * k_;
        const float* after = before + k_;
        double* sums = pending_.data() + pendingStart_;
        // The input's share of the two neighbouring phases.
        const double toBefore = in[i] * (1 - fraction), toAfter = in[i] * fraction;
        for (int k = 0; k < k_; ++k) sums[k] += toBefore * before[k] + toAfter * after[k];
        ++inputs_;
        while (outputs_ * m_ < inputs_ * l_) {
            out[written++] = float(pending_[std::size_t(pendingStart_)]);
            pending_[std::size_t(pendingStart_)] = 0;
            ++outputs_;
            if (++pendingStart_ == k_) {
                std::copy(pending_.begin() + k_, pending_.end(), pending_.begin());
                std::fill(pending_.begin() + k_, pending_.end(), 0.0);
                pendingStart_ = 0;
            }
        }
    }
    return written;
}

int CResample::Process(float* out, const float* in, unsigned n) {
    if (table_.empty() || l_ == m_) return 0;
    if (outputTime_) return ProcessInOutputTime(out, in, n);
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
    // remaining fraction, both from exact integer arithmetic. An output is written only once
    // input g, the first at or after it, exists: otherwise it lies past the signal's end, and
    // a record would grow one sample beyond ceil(n L / M) that the integer paths never write.
    unsigned next = 0;
    for (;;) {
        const std::uint64_t position = outputs_ * m_;
        const std::uint64_t g = position / l_;
        const unsigned p = unsigned(position % l_);
        while (inputs_ < g) {
            if (next == n) return written;
            Shift(in[next++]);
        }
        if (next == n) return written;
        out[written++] = Branch(p);
        ++outputs_;
    }
}
