// fr/CsdModel.cpp — blocks, windows, grids and smoothing of the cumulative spectral decay.
#include "fr/CsdModel.h"
#include "dsp/MathConstants.h"

#include "dsp/Fft.h"
#include "dsp/FrequencyAxis.h"
#include "dsp/SpectrumUtils.h"
#include "fr/FrCompData.h"

#include <algorithm>
#include <cmath>

namespace {

// Computes a table of levels in dB, one row per block of samples, each block starting a fixed
// shift after the one before. The constructor fixes the bin count and sizes the buffers; Compute
// then builds the grid and window, and takes each block through window, FFT, power, grid mapping
// and dB. The log grid mapping and the smoothing read frequencies_, which holds zeros until
// Compute has made the grid. work_ is scratch space that each block overwrites, and levels_ keeps
// the rows until a last pass sets their common peak to 0 dB.
constexpr float kPowerFloor = 1e-30f;
// The same level as kPowerFloor: a power of 1e-30 is -300 dB.
constexpr float kSilentDb = -300.0f;

}  // namespace

CsdModel::CsdModel(const CsdParams& params) : params_(params) {
    const int n = params_.fftLength;
    df_ = params_.sampleRate / static_cast<float>(n);
    // The cap keeps the four bins read by MapToLogGrid below n / 2. At 48000 Hz and 256 samples a
    // bin is 187.5 Hz, so 20000 Hz gives 107 bins, under the cap of 123.
    nbins_ = std::min(static_cast<int>(std::floor(params_.maxFrequency / df_ + 0.5f)), n / 2 - 5);
    nbins_ = std::max(nbins_, 0);
    frequencies_.assign(static_cast<std::size_t>(nbins_) + 1, 0.0f);
    levels_.assign(static_cast<std::size_t>(params_.maxSlices) * (nbins_ + 1), 0.0f);
    work_.assign(static_cast<std::size_t>(n), 0.0f);
    window_.assign(static_cast<std::size_t>(n), 1.0f);
}

float CsdModel::TimeSpanMs() const {
    // Measured from the start of the first block to the start of the last: 59 shifts of 2 samples
    // at 48000 Hz are about 2.46 ms.
    return static_cast<float>(params_.maxSlices - 1) * static_cast<float>(params_.shift) / params_.sampleRate * 1000.0f;
}

int CsdModel::EdgeLength() const {
    // A rise time of 0.2 ms at 48000 Hz gives floor(19.2) + 1 = 20 samples; the cap at half the
    // window keeps the two edges from overlapping.
    const int edge = static_cast<int>(std::floor(2.0f * params_.riseTimeMs / 1000.0f * params_.sampleRate)) + 1;
    return std::min(edge, params_.fftLength / 2);
}

void CsdModel::MakeGrid() {
    if (nbins_ == 0)
        return;
    if (params_.logFrAxis) {
        LogFrequencyGrid(nbins_, frequencies_.data(), df_, TopFrequency());
        return;
    }
    // Point k stands for bin k + 1, so 0 Hz is left out.
    for (int k = 0; k < nbins_; ++k)
        frequencies_[k] = static_cast<float>(k + 1) * df_;
}

void CsdModel::MakeWindow() {
    const int n = params_.fftLength;
    if (params_.analysisKind == kCsdStf) {
        for (int i = 0; i < n; ++i)
            window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * i / n));
        return;
    }
    const int edge = EdgeLength();
    for (int i = 0; i < n / 2; ++i) {
        float w = 1.0f;
        if (i < edge) {
            const double e = kPi * i / edge;
            // The divisor is the value of the sum at e = pi, so the edge climbs from nearly 0 to
            // 1.
            w = static_cast<float>((0.5 - 0.62 * std::cos(e) + 0.122 * std::cos(2 * e) - 0.001525 * std::cos(3 * e)) /
                                   1.243526);
        }
        window_[i] = w;
    }
    // The second half mirrors the first, so the window falls exactly as it rose.
    for (int i = 0; i < n / 2; ++i)
        window_[n / 2 + i] = window_[n / 2 - 1 - i];
}

void CsdModel::MapToLogGrid(const float* power, float* row, bool interpolateDb) const {
    const float* f = frequencies_.data();
    const int last = params_.fftLength / 2 - 1;
    int k = 0;
    // The dense part ends at the last point at the latest: with few points every spacing
    // may stay below two bins, and the point after the last does not exist.
    for (; k + 1 < nbins_ && f[k + 1] - f[k] < 2.0f * df_; ++k) {
        const int m = static_cast<int>(std::floor(f[k] / df_));
        // A point at 5.3 bins takes bins 4 to 7 and so lies between the middle two; near the
        // bottom the start stays at bin 1 to keep bin 0 out.
        const int base = m <= 2 ? 1 : m - 1;
        float four[4];
        // The floor keeps log10 away from zero; the result is turned back into power below, so
        // both parts of the row hold powers.
        for (int j = 0; j < 4; ++j)
            four[j] = interpolateDb ? 10.0f * std::log10(std::max(power[base + j], kPowerFloor)) : power[base + j];
        float value = InterpolateSpectrum(4, static_cast<float>(base) * df_, df_, four, f[k], 2);
        if (interpolateDb)
            value = std::pow(10.0f, std::max(value, kSilentDb) / 10.0f);
        row[k] = value;
    }
    for (; k < nbins_; ++k) {
        // A first point without a lower neighbour starts its band at its own bin.
        const float lo = k > 0 ? std::sqrt(f[k - 1] * f[k]) : f[k];
        // Bands meet at the geometric mean of neighbouring points. With points at 20, 23 and 26.45
        // bins, the middle one averages bins 21 to 24. The last point reaches as far up as down.
        const float hi = k + 1 < nbins_ ? std::sqrt(f[k] * f[k + 1]) : f[k] + (f[k] - lo);
        const int a = std::min(static_cast<int>(lo / df_), last);
        const int b = std::max(std::min(static_cast<int>(hi / df_), last), a);
        double sum = 0;
        for (int i = a; i <= b; ++i)
            sum += power[i];
        row[k] = static_cast<float>(sum / (b - a + 1));
    }
}

void CsdModel::SmoothLogSpectrum(float* row) const {
    const float* f = frequencies_.data();
    const float edge = f[0] * std::pow(2.0f, 1.0f / (2.0f * static_cast<float>(params_.smoothingRes)));
    int h = 0;
    // One count serves the whole row because log grid points keep a constant ratio. With r = 3 the
    // edge is 1.122 times f[0], so a ratio of 1.05 gives h = 2 and means over five points.
    while (h + 1 < nbins_ && f[h + 1] <= edge)
        ++h;
    // The means read this copy, since row is overwritten as the loop goes.
    std::vector<float> source(row, row + nbins_);
    for (int k = 0; k < nbins_; ++k) {
        const int from = std::max(k - h, 0), to = std::min(k + h, nbins_ - 1);
        double sum = 0;
        for (int j = from; j <= to; ++j)
            sum += source[j];
        const float mean = static_cast<float>(sum / (to - from + 1));
        // Compute takes log10 of the row next, so a zero must not remain.
        row[k] = mean == 0 ? 1e-20f : mean;
    }
}

void CsdModel::Compute() {
    MakeGrid();
    MakeWindow();
    const int n = params_.fftLength;
    const float fs = params_.sampleRate;
    CFrCompData& mic = GetMicFrComp();
    const bool compensate = params_.useFrComp && mic.UseForResponses;
    for (int s = 0; s < params_.maxSlices; ++s) {
        const long long start = static_cast<long long>(s) * params_.shift;
        int zeroed = 0;
        for (int j = 0; j < n; ++j) {
            if (start + j < params_.sampleCount && params_.samples) {
                work_[j] = window_[j] * params_.samples[start + j];
            } else {
                work_[j] = 0.0f;
                ++zeroed;
            }
        }
        // The lowest frequency with a full period in the samples left: 56 zeros in a block of 256
        // leave 200, so 240 Hz at 48000 Hz. Points below it are set to kSilentDb. The minimum of 2
        // avoids a division by zero when the block is all padding.
        const float fMin = fs / static_cast<float>(std::max(n - zeroed, 2));
        RealFft(work_.data(), n);
        PowerSpectrum(n, work_.data(), work_.data(), kPowerFloor);
        work_[0] = 0.0f;
        float* row = levels_.data() + static_cast<std::size_t>(s) * (nbins_ + 1);
        if (params_.logFrAxis) {
            MapToLogGrid(work_.data(), row, true);
            // Smoothing comes before the change to dB because it averages powers.
            if (params_.smooth)
                SmoothLogSpectrum(row);
            for (int k = 0; k < nbins_; ++k)
                row[k] = frequencies_[k] < fMin ? kSilentDb : 10.0f * std::log10(row[k]);
        } else {
            for (int k = 0; k < nbins_; ++k)
                row[k] = frequencies_[k] < fMin ? kSilentDb : 10.0f * std::log10(work_[k + 1]);
        }
        // Applied before the peak search, so the 0 dB level includes the compensation.
        if (compensate)
            mic.ApplyToCurve(frequencies_.data(), row, nbins_);
    }
    // One peak serves all rows, which keeps the level differences between blocks; the start value
    // lies below kSilentDb.
    float peak = -1000.0f;
    for (int s = 0; s < params_.maxSlices; ++s)
        for (int k = 0; k < nbins_; ++k)
            peak = std::max(peak, Row(s)[k]);
    for (int s = 0; s < params_.maxSlices; ++s) {
        float* row = levels_.data() + static_cast<std::size_t>(s) * (nbins_ + 1);
        for (int k = 0; k < nbins_; ++k)
            row[k] -= peak;
    }
}
