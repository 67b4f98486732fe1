// fr/FrResponse.cpp — grid, mapping, smoothing, magnitude, phase and group delay of the
// smoothed frequency response.
#include "fr/FrResponse.h"
#include "dsp/MathConstants.h"

#include "core/SettingsRecords.h"
#include "dsp/BandFilters.h"
#include "dsp/FrequencyAxis.h"
#include "dsp/SpectrumUtils.h"
#include "fr/FrCompData.h"
#include "ir/ResponseGating.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Turns one spectrum into magnitude, phase and group-delay curves on a shared logarithmic
// frequency grid. InitResponse or SetResponse copies the spectrum and raises NeedsRecompute;
// Recompute then builds the grid and runs what the plot kind needs. Each computation works per bin
// first, maps the bins to the grid and smooths there, so the grid has to be built before it.
// ResmoothEdited instead starts from the stored magnitude curve and never returns to the spectrum.
constexpr float kDegreesPerRadian = 57.29578f;
// Replaces a power of zero, so that the logarithm gives -300 dB and not minus infinity.
constexpr float kPowerFloor = 1e-30f;

// Gives null when memory runs out, which callers test for. The elements are not initialised.
std::unique_ptr<float[]> WorkArray(int count) {
    return std::unique_ptr<float[]>(new (std::nothrow) float[static_cast<std::size_t>(std::max(count, 1))]);
}

}  // namespace

float UsableSensitivity(const PirHeader& header) {
    // A sensitivity of 0 would make the logarithm in MagnitudeScale infinite.
    return std::isfinite(header.Sensitivity) && header.Sensitivity > 0 ? header.Sensitivity : 1.0f;
}

bool FrResponse::Bind(const PirHeader& header, int fftLength, int gatedLength) {
    // Checked before any member changes, so a refused call keeps the former binding. The minimum
    // of 16 leaves 8 bins, enough for the four-bin interpolation.
    if (!IsPow2(fftLength) || fftLength < 16 || header.SampleRate <= 0)
        return false;
    fftLength_ = fftLength;
    gatedLength_ = gatedLength;
    sampleRate_ = static_cast<float>(header.SampleRate);
    binWidth_ = sampleRate_ / static_cast<float>(fftLength);
    microphone_ = header.InputDevice == 1;
    sensitivity_ = UsableSensitivity(header);
    return true;
}

bool FrResponse::InitResponse(const PirHeader& header, const float* spectrum, const PirAnalysisSettings& settings) {
    const bool dual = settings.DualGate != 0;
    const int n = dual ? settings.DualGateFftLength : settings.FftLength;
    if (!spectrum || !Bind(header, n, settings.GateLength))
        return false;
    try {
        spectrum_.assign(spectrum, spectrum + n);
    } catch (const std::bad_alloc&) {
        spectrum_.clear();
        return false;
    }
    dualGate_ = dual;
    DelayForPhase = settings.PreDelay;
    LevelOffset = 0;
    count_ = kFrGridPoints;
    NeedsRecompute = true;
    return true;
}

bool FrResponse::SetResponse(const PirHeader& header, const float* spectrum, int fftLength, int gatedLength) {
    if (!spectrum)
        return false;
    std::vector<float> copy;
    try {
        // A length Bind is going to refuse copies nothing. Copying before Bind keeps the old
        // spectrum and its bin width together if memory runs out.
        copy.assign(spectrum, spectrum + (IsPow2(fftLength) ? fftLength : 0));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!Bind(header, fftLength, gatedLength))
        return false;
    spectrum_.swap(copy);
    LevelOffset = 0;
    BuildFrequencyGrid();
    NeedsRecompute = true;
    return true;
}

float FrResponse::ResolutionFrequency() const {
    // A gate shorter than the transform sets the resolution: 240 samples at 48000 Hz resolve 200
    // Hz, however long the transform is.
    const int span = gatedLength_ > 0 && gatedLength_ < fftLength_ ? gatedLength_ : fftLength_;
    return span > 0 ? sampleRate_ / static_cast<float>(span) : 0.0f;
}

const float* FrResponse::CurrentCurve() const {
    switch (PlotKind) {
    case kFrPhase: return Unwrap ? unwrapped_.data() : wrapped_.data();
    case kFrGroupDelay: return groupDelay_.data();
    default: return magnitude_.data();
    }
}

float* FrResponse::CurrentCurve() { return const_cast<float*>(static_cast<const FrResponse*>(this)->CurrentCurve()); }

// The upper limit is the size of the curve arrays; the lower one keeps the first and last index
// valid.
void FrResponse::SetCount(int count) { count_ = std::clamp(count, 1, kFrGridPoints); }

void FrResponse::Recompute() {
    if (!Bound())
        return;
    BuildFrequencyGrid();
    switch (PlotKind) {
    // Phase is computed for the plain magnitude view as well, since overlays of kinds 1 and 3
    // carry phases.
    case kFrMagnitude:
    case kFrMagnitudePhase:
        ComputeMagnitude();
        ComputePhase();
        break;
    case kFrPhase: ComputePhase(); break;
    case kFrGroupDelay: ComputeGroupDelay(); break;
    default: break;
    }
    NeedsRecompute = false;
}

void FrResponse::BuildFrequencyGrid() {
    const float b = static_cast<float>(std::max(Smoothing, 1));
    // Pulls both ends of the grid in by a quarter of a smoothing band. With Smoothing 3 the factor
    // is 1.0595, so at 48000 Hz the grid ends near 22653 Hz and not at 24000.
    const float quarterBand = std::pow(2.0f, 1.0f / (4.0f * b));
    const float low = std::max(0.5f, binWidth_ * quarterBand);
    const float high = sampleRate_ / 2.0f / quarterBand;
    LogFrequencyGrid(count_, freq_.data(), low, high);
}

void FrResponse::MapSpectrumToGrid(const float* values, float* out, bool dbMode) const {
    const int bins = fftLength_ / 2;
    const float df = binWidth_;
    int i = 0;
    // Where grid points lie closer than two bins, values are interpolated between bins. The
    // spacing grows with frequency, so the second loop takes over from the same i and averages
    // whole bins.
    for (; i + 1 < count_ && freq_[i + 1] - freq_[i] < 2 * df; ++i) {
        int n = static_cast<int>(std::floor(freq_[i] / df));
        // Picks bins n to n + 3 around the point: at 5.4 bins n is 4, giving bins 4 to 7. Bin 0 is
        // never used, and the limit below keeps n + 3 inside the array.
        n = n >= 3 ? n - 1 : 1;
        n = std::min(n, bins - 4);
        float four[4];
        for (int k = 0; k < 4; ++k)
            four[k] = dbMode ? 10.0f * std::log10(values[n + k]) : values[n + k];
        float y = InterpolateSpectrum(4, static_cast<float>(n) * df, df, four, freq_[i], 2);
        // Power is interpolated in dB, so the value turned back here is positive whatever the
        // interpolation gives.
        if (dbMode)
            y = std::pow(10.0f, std::max(y, -340.0f) / 10.0f);
        out[i] = y;
    }
    for (; i < count_; ++i) {
        // The band reaches to the geometric mean with each neighbour. The last point has no upper
        // neighbour and mirrors its lower edge: 990 below 1000 gives 1010.
        const float lower = i > 0 ? std::sqrt(freq_[i - 1] * freq_[i]) : freq_[i];
        const float upper = i + 1 < count_ ? std::sqrt(freq_[i] * freq_[i + 1]) : 2 * freq_[i] - lower;
        // The lower edge is rounded and the upper one cut. With 10 Hz bins, a band of 994 to 1016
        // Hz averages bins 99 to 101. Keeping hi at or above lo leaves at least one bin to divide
        // by.
        int lo = static_cast<int>(lower / df + 0.5f);
        int hi = std::max(static_cast<int>(upper / df), lo);
        hi = std::min(hi, bins - 1);
        lo = std::clamp(lo, 0, hi);
        double sum = 0;
        for (int k = lo; k <= hi; ++k)
            sum += values[k];
        out[i] = static_cast<float>(sum / (hi - lo + 1));
    }
}

// On a logarithmic grid half a band spans the same number of points everywhere, so counting from
// the first point is enough. With b = 3 and a start of 20 Hz, the result is the index of the first
// point above 22.45 Hz; 0 means no point lies beyond the edge.
int FrResponse::HalfBandPoints(int b) const {
    const float edge = freq_[0] * std::pow(2.0f, 1.0f / (2.0f * static_cast<float>(std::max(b, 1))));
    for (int j = 0; j < count_; ++j)
        if (freq_[j] > edge)
            return j;
    return 0;
}

void FrResponse::SmoothFractionalOctave(float* power) const {
    const int b = std::max(Smoothing, 1);
    const float q = BandFilterQ(b);
    const int d = HalfBandPoints(b);
    // Results go to a separate array because later points still need their unsmoothed neighbours.
    std::vector<float> smoothed(static_cast<std::size_t>(count_));
    for (int k = 0; k < count_; ++k) {
        double weighted = 0;
        double weights = 0;
        for (int j = std::max(k - d, 0); j <= std::min(k + d, count_ - 1); ++j) {
            const double w = BandFilterPowerGain(freq_[j], freq_[k], q);
            weighted += w * power[j];
            weights += w;
        }
        // Dividing by the sum of the weights keeps a flat curve flat, also at the ends where the
        // window is cut short.
        const float value = weights > 0 ? static_cast<float>(weighted / weights) : 0.0f;
        smoothed[k] = value == 0 ? kPowerFloor : value;
    }
    std::copy(smoothed.begin(), smoothed.end(), power);
}

// Takes b as an argument because the intercept phase is averaged with 3 whatever Smoothing is.
void FrResponse::SmoothMovingAverage(float* curve, int b) const {
    const int d = HalfBandPoints(b);
    const int last = count_ - 1;
    std::vector<float> averaged(static_cast<std::size_t>(count_));
    for (int i = 0; i < count_; ++i) {
        const int h = i < d ? d - i : i + d > last ? last - i : d;
        double sum = 0;
        int points = 0;
        for (int j = std::max(i - h, 1); j <= std::min(i + h, last); ++j, ++points)
            sum += curve[j];
        averaged[i] = points > 0 ? static_cast<float>(sum / points) : 0.0f;
    }
    std::copy(averaged.begin(), averaged.end(), curve);
}

float FrResponse::MagnitudeScale() const {
    // 20 log10 N undoes the 1/N of the transform.
    float scale = 20.0f * std::log10(static_cast<float>(fftLength_));
    if (microphone_) {
        switch (PressureUnit) {
        case kFrDbRe20uPaPer283V:
            scale += 20.0f * std::log10(2.83f) - 20.0f * std::log10(sensitivity_ * 0.00002f);
            break;
        case kFrDbRe1PaPerV: scale -= 20.0f * std::log10(sensitivity_); break;
        // For 16384 points and a sensitivity of 1 this gives 84.29 + 93.98 = 178.27 dB before the
        // level offset.
        default: scale -= 20.0f * std::log10(sensitivity_ * 0.00002f); break;
        }
    }
    return scale + LevelOffset;
}

bool FrResponse::ComputeMagnitude() {
    const int bins = fftLength_ / 2;
    auto power = WorkArray(bins);
    if (!power)
        return false;
    PowerSpectrum(fftLength_, spectrum_.data(), power.get(), kPowerFloor);
    MapSpectrumToGrid(power.get(), magnitude_.data(), true);
    // Smoothing averages power, so it has to come before the conversion to dB.
    SmoothFractionalOctave(magnitude_.data());
    const float scale = MagnitudeScale();
    for (int i = 0; i < count_; ++i)
        magnitude_[i] = 10.0f * std::log10(magnitude_[i]) + scale;
    CFrCompData& mic = GetMicFrComp();
    if (mic.UseForResponses)
        mic.ApplyToCurve(freq_.data(), magnitude_.data(), count_);
    return true;
}

bool FrResponse::ComputePhase() {
    const int bins = fftLength_ / 2;
    auto raw = WorkArray(bins);
    if (!raw)
        return false;
    const float* s = spectrum_.data();
    switch (PhaseKind) {
    case kFrMinimumPhase: MinimumPhase(fftLength_, s, raw.get()); break;
    case kFrExcessPhase:
        // ExcessPhase receives the array this call has just filled, so the order of the two
        // matters.
        PhaseSpectrumDelay(fftLength_, s, raw.get(), sampleRate_, DelayForPhase);
        ExcessPhase(fftLength_, s, raw.get());
        break;
    default: PhaseSpectrumDelay(fftLength_, s, raw.get(), sampleRate_, DelayForPhase); break;
    }
    raw[0] = 0;
    // Unwrapping comes before mapping and smoothing, because averaging across a 360 degree jump
    // would give phases that are not in the data.
    UnwrapPhase(bins, raw.get());

    float* p = unwrapped_.data();
    zeroedPoints_ = 0;
    if (PhaseKind != kFrPhaseIntercept) {
        MapSpectrumToGrid(raw.get(), p, false);
        SmoothMovingAverage(p, Smoothing);
    } else {
        // The phase extrapolated to 0 Hz along its tangent: a pure delay gives 0.
        const float df = binWidth_;
        for (int i = 0; i < count_; ++i) {
            int n = static_cast<int>(std::floor(freq_[i] / df));
            n = n >= 3 ? n - 1 : 1;
            // Points whose four bins would come too near the end of the array get 0.
            p[i] = n > bins - 5 ? 0.0f : InterpolateSpectrum(4, static_cast<float>(n) * df, df, raw.get() + n, freq_[i], 2);
        }
        SmoothMovingAverage(p, 3);
        std::vector<float> slope(static_cast<std::size_t>(count_), 0.0f);
        if (count_ >= 2) {
            // The negative slope of phase over angular frequency, a delay in seconds. Inner points
            // use both neighbours; the last point copies the one before it, hence the need for two
            // points.
            slope[0] = static_cast<float>((p[0] - p[1]) / ((freq_[1] - freq_[0]) * kTwoPi));
            for (int i = 1; i + 1 < count_; ++i)
                slope[i] = static_cast<float>((p[i - 1] - p[i + 1]) / ((freq_[i + 1] - freq_[i - 1]) * kTwoPi));
            slope[count_ - 1] = slope[count_ - 2];
        }
        // For a delay of 1 ms at 100 Hz the phase is -0.628 and the added term is 2 pi * 100 *
        // 0.001 = 0.628, which leaves 0.
        for (int i = 0; i < count_; ++i)
            p[i] = static_cast<float>(p[i] + kTwoPi * freq_[i] * slope[i]);
        int z = 0;
        const float edge = freq_[0] * std::pow(2.0f, 1.0f / 6.0f);
        for (int j = 0; j < count_; ++j)
            if (freq_[j] > edge) {
                z = j;
                break;
            }
        // The loops below clear z + 1 points at each end, so one point is cleared even when z is
        // 0.
        zeroedPoints_ = z;
        for (int i = 0; i <= z && i < count_; ++i)
            p[i] = 0;
        for (int i = std::max(count_ - z - 1, 0); i < count_; ++i)
            p[i] = 0;
    }
    for (int i = 0; i < count_; ++i) {
        // Sine and cosine need radians, so wrapping comes before p is converted: 190 degrees
        // becomes -170.
        wrapped_[i] = std::atan2(std::sin(p[i]), std::cos(p[i])) * kDegreesPerRadian;
        p[i] *= kDegreesPerRadian;
    }
    return true;
}

void FrResponse::ComputeGroupDelay() {
    const int bins = fftLength_ / 2;
    auto perBin = WorkArray(bins);
    if (!perBin) {
        // Without memory the curve is set to zero, so no values of an earlier response remain in
        // the drawn points.
        std::fill(groupDelay_.begin(), groupDelay_.begin() + count_, 0.0f);
        return;
    }
    // The leading :: is needed because the member flag of the same name hides the function.
    if (ExcessGroupDelay)
        ::ExcessGroupDelay(fftLength_, sampleRate_, spectrum_.data(), perBin.get());
    else
        GroupDelay(fftLength_, sampleRate_, spectrum_.data(), perBin.get());
    float* gd = groupDelay_.data();
    MapSpectrumToGrid(perBin.get(), gd, false);
    // Seconds become milliseconds before the delay is taken off: 0.0052 s with a delay of 5 ms
    // gives 0.2 ms.
    for (int i = 0; i < count_; ++i)
        gd[i] = gd[i] * 1000.0f - DelayForPhase;
    const int d = HalfBandPoints(Smoothing);
    std::vector<float> averaged(static_cast<std::size_t>(count_));
    for (int i = 0; i < count_; ++i) {
        const int lo = std::max(i - d, 0);
        const int hi = std::min(i + d, count_ - 1);
        double sum = 0;
        for (int j = lo; j <= hi; ++j)
            sum += gd[j];
        // The window is cut at the ends of the grid, so the sum is divided by the points really in
        // it.
        averaged[i] = static_cast<float>(sum / (hi - lo + 1));
    }
    std::copy(averaged.begin(), averaged.end(), gd);
}

// Goes from dB to power, smooths with the current setting and goes back. The scale, level offset
// and microphone correction are already in the curve and must not be added again.
void FrResponse::ResmoothEdited() {
    float* m = magnitude_.data();
    for (int i = 0; i < count_; ++i)
        m[i] = std::pow(10.0f, m[i] / 10.0f);
    SmoothFractionalOctave(m);
    for (int i = 0; i < count_; ++i)
        m[i] = 10.0f * std::log10(m[i]);
}
