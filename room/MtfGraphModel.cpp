// room/MtfGraphModel.cpp — the modulation transfer function window's analysis and graph.
#include "room/MtfGraphModel.h"

#include "core/PirHeader.h"
#include "dsp/BandFilters.h"
#include "dsp/Fft.h"
#include "dsp/SpectrumUtils.h"
#include "platform/CLocaleText.h"
#include "ui/AxisHelpers.h"

#include <algorithm>
#include <cmath>

namespace {
// Turns a response into the modulation spectrum of one octave band and lays out its graph.
// SetResponse keeps a padded copy of the record, and ComputeBand filters that copy afresh into the
// bins, so changing the band needs no new samples. Axes, curve, cursor and read-out work from the
// bins, the bin spacing and the plot rectangle. SetResponse therefore comes first, and
// ComputeMargins must have set the plot before positions are turned into frequencies.
constexpr float kPadValue = 1e-10f;
}

void MtfGraphModel::SetResponse(const PirHeader& header, const float* samples) {
    const int count = std::max(0, header.NumSamples);
    // A record of 100000 samples gets n = 131072, which at 48 kHz makes df about 0.366 Hz. One
    // that is no power of two and is longer than the limit loses its end.
    n_ = IsPow2(count) ? count : std::min(NextPow2(unsigned(count)), kMaxAnalysisLength);
    // Keeps n above zero for an empty record, since df divides by it.
    n_ = std::max(n_, 4);
    fs_ = float(header.SampleRate);
    df_ = fs_ / float(n_);
    samples_.assign(std::size_t(n_), kPadValue);
    if (samples)
        std::copy(samples, samples + std::min(count, n_), samples_.begin());
    bins_.assign(std::size_t(n_), 0.0f);
    ComputeBand(bandCentre_);
}

void MtfGraphModel::ComputeBand(float centre) {
    bandCentre_ = centre;
    // Before the first response only the centre is remembered; SetResponse then computes that
    // band.
    if (n_ == 0)
        return;
    // The bins double as the work buffer: band signal, squares, transform and magnitudes replace
    // one another in place, while samples_ stays untouched for the next band.
    float* work = bins_.data();
    std::copy(samples_.begin(), samples_.end(), work);
    FilterBand(work, n_, 1, centre, fs_);
    float energy = 0;
    for (int i = 0; i < n_; ++i) {
        work[i] *= work[i];
        energy += work[i];
    }
    // No energy beyond what the padding itself carries: nothing is modulated.
    if (!(energy > float(n_) * kPadValue * kPadValue)) {
        std::fill(bins_.begin(), bins_.end(), 0.0f);
        return;
    }
    RealFft(work, n_);
    // Dividing by the summed squares removes the level: a response twice as loud has squares and
    // energy four times as large, and the same bins.
    const float scale = float(n_) / energy;
    for (int i = 0; i < n_; ++i) work[i] *= scale;
    MagnitudeSpectrum(n_, work, work);
    // Only the lower half is limited; the curve and the mouse cursor stay within it.
    for (int k = 0; k < n_ / 2; ++k) work[k] = std::clamp(work[k], 0.00001f, 0.99999f);
}

bool MtfGraphModel::BandAvailable(float centre) const {
    if (centre >= 8000)
        return fs_ / 2 > 11280;
    if (centre >= 4000)
        return fs_ / 2 > 5640;
    return true;
}

int MtfGraphModel::FirstBin() const { return std::max(1, int(0.3f / df_)); }

// The end is exclusive. With df = 0.366 Hz, 20 / df gives 54, so bin 53 is the last one drawn.
int MtfGraphModel::EndBin() const { return fs_ / 2 - 2 * df_ > 20 ? int(20 / df_) : n_ / 2 - 2; }

void MtfGraphModel::ClampCursor() {
    cursorBin_ = std::max(cursorBin_, FirstBin());
    cursorBin_ = std::min(cursorBin_, EndBin() - 1);
    // FirstBin rounds down and may lie below 0.3 Hz. At df = 0.183 Hz it is bin 1, so the cursor
    // moves to bin 2 at 0.366 Hz.
    if (cursorBin_ * df_ < 0.3f)
        cursorBin_ = int(0.3f / df_) + 1;
}

void MtfGraphModel::SetCursorFromX(int x) {
    const int half = n_ / 2;
    double f = XToFrequency(x);
    f = std::max(f, double(df_));
    if (half * double(df_) <= f)
        f = (half - 1) * double(df_);
    f = std::max(f, 0.3);
    f = std::min(f, 20.0);
    int bin = int(f / df_ + 0.5);
    if (bin <= 1) {
        cursorBin_ = 1;
        return;
    }
    if (bin >= half - 1) {
        cursorBin_ = half - 1;
        return;
    }
    // Several bins share a pixel column where the bins are dense: the largest value under
    // the column is the one the eye sees.
    const int p = FrequencyToX(bin * double(df_));
    const double below = XToFrequency(p - 1), here = XToFrequency(p), above = XToFrequency(p + 1);
    // On a logarithmic axis the geometric mean of two neighbouring columns' frequencies is the
    // border between them, so lo and hi are the bins nearest the two edges of column p.
    const int lo = std::clamp(int(std::sqrt(below * here) / df_ + 0.5), 1, half - 1);
    const int hi = std::min(int(std::sqrt(above * here) / df_ + 0.5), half - 1);
    if (hi > lo) {
        int best = lo;
        for (int k = lo + 1; k <= hi; ++k)
            if (bins_[std::size_t(k)] > bins_[std::size_t(best)])
                best = k;
        bin = best;
    }
    cursorBin_ = bin;
}

// May step below the drawn range; ClampCursor brings the cursor back when the view draws.
void MtfGraphModel::CursorLeft() {
    if (cursorBin_ > 0)
        --cursorBin_;
}

void MtfGraphModel::CursorRight() {
    if (cursorBin_ < n_ / 2 - 2)
        ++cursorBin_;
}

void MtfGraphModel::ComputeMargins(const IntRect& client, int cx, int cy) {
    GraphLayout& g = layout_;
    g.client = client;
    g.textCx = cx;
    g.textCy = cy;
    // The floor of one pixel keeps the plot from turning empty or inside out in a tiny window. A
    // 600 by 400 client with cx = 60 and cy = 16 gives a plot of 480 by 304.
    const int width = std::max(1, client.Width() - 2 * cx);
    const int height = std::max(1, client.Height() - 6 * cy);
    g.plot = {client.left + cx, client.top + 3 * cy, client.left + cx + width, client.top + 3 * cy + height};
    g.left = {client.left, client.top, g.plot.left, client.bottom};
    g.right = {g.plot.right, client.top, client.right, client.bottom};
    g.top = {g.plot.left, client.top, g.plot.right, g.plot.top};
    g.bottom = {g.plot.left, g.plot.bottom, g.plot.right, client.bottom};
    g.readout = g.bottom;
}

std::vector<AxisTick> MtfGraphModel::YAxisTicks() const {
    std::vector<AxisTick> ticks;
    for (int i = 0; i <= 10; ++i) {
        const double value = i / 10.0;
        ticks.push_back({LevelToY(value), value, CFormat("%5.2f", value)});
    }
    return ticks;
}

std::vector<AxisTick> MtfGraphModel::XAxisTicks() const {
    std::vector<AxisTick> ticks;
    const bool mid = layout_.plot.Width() >= 300;
    const double low = LowFrequency(), high = HighFrequency();
    for (int d = int(std::floor(std::log10(low))); d <= std::log10(high); ++d) {
        const double decade = std::pow(10.0, d);
        for (int m = 1; m <= 9; ++m) {
            const double f = m * decade;
            // The tolerance keeps the end ticks: 0.3f is slightly larger than 3 * 0.1 in double,
            // so an exact test would drop the tick at 0.3 Hz.
            if (f < low * 0.9999 || f > high * 1.0001)
                continue;
            AxisTick tick{FrequencyToX(f), f, {}};
            tick.subGrid = m != 1;
            if (m == 1 || (mid && (m == 2 || m == 5)))
                tick.label = FormatFrequencyLabel(f);
            ticks.push_back(tick);
        }
    }
    return ticks;
}

std::string MtfGraphModel::TitleText() const { return CFormat("MTF Magnitude - %5.0f Hz", double(bandCentre_)); }

std::vector<std::string> MtfGraphModel::ReadoutTexts() const {
    if (n_ == 0)
        return {};
    return {CFormat("Cursor: %7.1f Hz, %.2f m", double(cursorBin_ * df_), double(bins_[std::size_t(cursorBin_)]))};
}

bool MtfGraphModel::CursorFrequency(double* frequency) const {
    if (n_ == 0)
        return false;
    *frequency = cursorBin_ * double(df_);
    return true;
}

std::vector<IntSegment> MtfGraphModel::Curve() const {
    if (n_ == 0)
        return {};
    return BinCurve(FirstBin(), EndBin() - 1, df_, [this](int k) { return double(bins_[std::size_t(k)]); });
}
