// analyser/TfCrossCorrModel.cpp — delay estimation graph: correlation, navigation, texts.
#include "analyser/TfCrossCorrModel.h"

#include "dsp/SpectrumUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Holds the delay graph's correlation, peak and visible section, and turns pixels into samples,
// lags and texts. ComputeFromCrossSpectrum fills the caller's buffer r_, derives peak and delay
// and resets the view; the navigation then changes only the view state. q_ is samples per column
// and z_ pixels per sample, and at least one of them is 1. Sample n_ / 2 is lag zero in the labels
// and read-outs.
constexpr int kMaxZoom = 8;
// Start value and upper limit of the gain divisor; nine halvings take it down to 1.
constexpr int kMaxGain = 512;

}  // namespace

void TfCrossCorrModel::SetPlotSize(int width, int height) {
    // At least one pixel, because w_ is a divisor below.
    w_ = std::max(width, 1);
    h_ = std::max(height, 1);
    // Cap q_ first: PullBackFirst works out the visible span from it.
    q_ = std::min(q_, MaxSamplesPerColumn());
    PullBackFirst();
}

// A record of 65536 samples on 600 columns gives 109; a record shorter than the plot gives 1.
int TfCrossCorrModel::MaxSamplesPerColumn() const { return std::max(n_ / w_, 1); }

// The sample at the plot's right edge: scrolling ends when it is the record's last.
int TfCrossCorrModel::LastVisible() const { return std::min(first_ + w_ * q_ / z_, n_ - 1); }

void TfCrossCorrModel::PullBackFirst() {
    // Samples across the plot: 600 columns show 1800 samples at q_ = 3, but 150 at z_ = 4. A span
    // longer than the record puts the start at 0.
    const int span = w_ * q_ / z_;
    if (first_ + span > n_)
        first_ = std::max(n_ - span, 0);
}

void TfCrossCorrModel::ComputeFromCrossSpectrum(const float* G, int n, int fs) {
    n_ = n;
    fs_ = fs;
    GccPhat(G, n, r_);
    peak_ = NormalizeCorrelationPeak(r_, n);
    // 480 samples at 48000 Hz are 10 ms; a rate of 0 gives 0 instead of dividing by it.
    delayMs_ = fs > 0 ? float(peak_.delaySamples * 1000.0 / fs) : 0.0f;
    // Needs the new n_, from which the whole-record zoom is derived.
    ResetView();
}

void TfCrossCorrModel::ResetView() {
    g_ = kMaxGain;
    offset_ = 0;
    first_ = 0;
    cursor_ = 0;
    marker_ = -1;
    q_ = MaxSamplesPerColumn();
    z_ = 1;
}

bool TfCrossCorrModel::Scroll(int a) {
    if (a == 0 || (a < 0 && first_ == 0) || (a > 0 && LastVisible() >= n_ - 1))
        return false;
    const int highest = std::max(n_ - 1 - w_ * q_ / z_, 0);
    // The step is a columns of q_ samples; when zoomed in beyond 1:1 it is a samples, as q_ is
    // then 1.
    first_ = std::clamp(first_ + a * q_, 0, highest);
    return true;
}

bool TfCrossCorrModel::ZoomIn() {
    if (z_ >= kMaxZoom)
        return false;
    if (q_ > 1) {
        // From the whole-record value, such as 109, the zoom drops to a power of two, here 64.
        q_ = std::max(PrevPow2(unsigned(q_)), 1);
        z_ = 1;
    } else {
        z_ = std::min(NextPow2Above(unsigned(z_)), kMaxZoom);
    }
    return true;
}

bool TfCrossCorrModel::ZoomOut() {
    if (q_ >= MaxSamplesPerColumn())
        return false;
    if (z_ < 2) {
        q_ = std::min(NextPow2Above(unsigned(q_)), MaxSamplesPerColumn());
        // The wider span may reach past the record's end, so the start moves back.
        PullBackFirst();
    } else {
        z_ = std::max(PrevPow2(unsigned(z_)), 1);
        q_ = 1;
    }
    return true;
}

bool TfCrossCorrModel::ZoomToCursorAndMarker() {
    const int oldQ = q_, oldZ = z_, oldFirst = first_;
    if (marker_ < 0) {
        // Without a marker the first call goes to 1:1 and a call made at q_ = 1 goes to the
        // closest zoom; the start stays.
        z_ = q_ == 1 ? kMaxZoom : 1;
        q_ = 1;
    } else {
        first_ = std::min(cursor_, marker_);
        const int d = std::abs(cursor_ - marker_);
        if (d < w_) {
            // Closer together than the plot is wide: 200 samples on 600 columns give z_ = 3, which
            // spreads them over the whole width.
            q_ = 1;
            // Cursor and marker on one sample: nothing to spread, so the closest look.
            z_ = d == 0 ? kMaxZoom : std::clamp(w_ / d, 1, kMaxZoom);
        } else {
            // The added 1 makes up for the integer division: for 1500 samples on 600 columns, q_ =
            // 3 shows 1800.
            q_ = std::min(d / w_ + 1, MaxSamplesPerColumn());
            z_ = 1;
        }
        PullBackFirst();
    }
    return q_ != oldQ || z_ != oldZ || first_ != oldFirst;
}

bool TfCrossCorrModel::ZoomWhole() {
    const int oldQ = q_, oldZ = z_, oldFirst = first_;
    z_ = 1;
    q_ = MaxSamplesPerColumn();
    first_ = 0;
    return q_ != oldQ || z_ != oldZ || first_ != oldFirst;
}

bool TfCrossCorrModel::GainUp() {
    if (g_ < 2)
        return false;
    g_ /= 2;
    return true;
}

bool TfCrossCorrModel::GainDown() {
    if (g_ >= kMaxGain)
        return false;
    g_ *= 2;
    return true;
}

bool TfCrossCorrModel::SetGain(int g) {
    if (g == g_)
        return false;
    g_ = g;
    return true;
}

bool TfCrossCorrModel::MoveOffset(int pixels) {
    const int next = offset_ + pixels;
    // The limits are symmetric: with a height of 300 the offset stays between -32466 and 32466.
    if (next <= h_ - 32767 || next >= 32767 - h_)
        return false;
    offset_ = next;
    return true;
}

int TfCrossCorrModel::SampleAtColumn(int x) const {
    const int s = q_ < 2 ? first_ + x / z_ : first_ + x * q_;
    // The inner max keeps the upper bound from falling below 0 on an empty record, which clamp
    // does not allow.
    return std::clamp(s, 0, std::max(n_ - 1, 0));
}

void TfCrossCorrModel::SetCursor(int sample) { cursor_ = std::clamp(sample, 0, std::max(n_ - 1, 0)); }

// Any negative sample becomes -1, the one value that stands for no marker.
void TfCrossCorrModel::SetMarker(int sample) { marker_ = sample < 0 ? -1 : std::min(sample, std::max(n_ - 1, 0)); }

TfCrossCorrModel::AcceptDecision TfCrossCorrModel::Accept() const {
    AcceptDecision d;
    if (!peak_.valid) {
        // The graph already says the peak cannot be trusted; it must not steer a capture.
        d.message = "Error:Low cross-correlation";
        return d;
    }
    // Checked after validity, since the sign of an unreliable peak means nothing. A delay of
    // exactly 0 is accepted.
    if (delayMs_ < 0) {
        d.message = "Warning: Delay negative!\r\nExchange channels!";
        return d;
    }
    d.accepted = true;
    d.delayMs = delayMs_;
    return d;
}

std::string TfCrossCorrModel::DelayText() const {
    if (!peak_.valid)
        return "Error:Low cross-correlation";
    char text[96];
    std::snprintf(text, sizeof text, "Est. delay: %d samples (%.2f ms)", peak_.delaySamples, double(delayMs_));
    return text;
}

std::string TfCrossCorrModel::DelayEditText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(delayMs_));
    return text;
}

std::vector<int> TfCrossCorrModel::GridColumns() const {
    std::vector<int> columns;
    for (int i = 0; i < 6; ++i)
        columns.push_back(i * w_ / 6);
    return columns;
}

std::string TfCrossCorrModel::XLabel(int x) const {
    // Multiplying before dividing keeps the precision: q_ = 109, x = 300, first_ = 0 and n_ =
    // 65536 give 32700 - 32768 = -68.
    const int lag = q_ * x / z_ + first_ - n_ / 2;
    char text[32];
    if (unitsMs_)
        std::snprintf(text, sizeof text, "%8.2f", lag * 1000.0 / fs_);
    else
        std::snprintf(text, sizeof text, "%d", lag);
    return text;
}

std::string TfCrossCorrModel::YLabel(int y) const {
    char text[32];
    // The factor is 1/32768. With height 300, offset 0 and g_ = 512 the top row reads 150 / 32768
    // * 512 = 2.3438, and row 150 reads 0.
    std::snprintf(text, sizeof text, "%6.4f", (h_ / 2 + offset_ - y) * 3.0517578125e-05 * g_);
    return text;
}

std::string TfCrossCorrModel::ZoomText() const {
    char text[32];
    std::snprintf(text, sizeof text, "Zoom %d:%d", z_, q_);
    return text;
}

std::string TfCrossCorrModel::CursorText() const {
    const int lag = cursor_ - n_ / 2;
    // With no record computed, r_ is not read.
    const float value = n_ > 0 ? r_[cursor_] : 0.0f;
    char text[96];
    std::snprintf(text, sizeof text, "Cursor: %8.6f, %8.3f ms  (%d) ", double(value), lag * 1000.0 / fs_, lag);
    return text;
}

std::string TfCrossCorrModel::MarkerText() const {
    if (marker_ < 0)
        return {};
    const int d = std::abs(marker_ - cursor_);
    char text[96];
    std::snprintf(text, sizeof text, "      Gate: %8.3f ms  (%d) ", d * 1000.0 / fs_, d);
    return text;
}

std::vector<std::string> TfCrossCorrModel::ExportLines() const {
    std::vector<std::string> lines{"Cross correlation"};
    char text[64];
    std::snprintf(text, sizeof text, "NumSamples = %d", n_);
    lines.push_back(text);
    std::snprintf(text, sizeof text, "SamplingRate = %d Hz", fs_);
    lines.push_back(text);
    // One value per line in sample order, so the first belongs to lag -n_ / 2.
    for (int i = 0; i < n_; ++i) {
        std::snprintf(text, sizeof text, "%E", double(r_[i]));
        lines.push_back(text);
    }
    return lines;
}
