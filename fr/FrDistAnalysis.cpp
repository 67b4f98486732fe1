// fr/FrDistAnalysis.cpp — gates, grid mapping, smoothing and levels of the distortion analysis.
#include "fr/FrDistAnalysis.h"

#include "core/PirHeader.h"
#include "core/ViewSettingsRecords.h"
#include "dsp/BandFilters.h"
#include "dsp/Fft.h"
#include "dsp/FrequencyAxis.h"
#include "dsp/SpectrumUtils.h"
#include "fr/FrCompData.h"

#include <algorithm>
#include <cmath>

namespace {
// Turns one recorded response into four level curves on a common logarithmic grid. SetData gates
// and transforms the samples and fixes the grid; ComputeCurves then takes each kept spectrum
// through bin power, grid mapping, smoothing, decibels and the optional microphone correction.
// Because the spectra are kept, a new smoothing, unit or offset needs only another ComputeCurves,
// which recompute_ signals. Without a successful SetData, ComputeCurves returns at once. Powers
// are floored on the way so that the logarithms stay finite.
constexpr float kPowerFloor = 1e-30f;
// The power floor is -300 dB, and a spline may undershoot it between bins. Stopping at -340 dB
// gives a power of 1e-34, still a normal float.
constexpr float kInterpolatedDbFloor = -340.0f;
constexpr int kAkima = 2;
}  // namespace

std::vector<float> MakeFrDistGrid(float df, float fs, int ns) {
    // With fs 48000, N 65536 and ns 3, df is 0.732 and the grid runs from 0.776 to about 22653 Hz.
    const float low = std::max(df * std::pow(2.0f, 1.0f / (4.0f * ns)), 0.5f);
    const float high = fs / 2 * std::pow(2.0f, -1.0f / (4.0f * ns));
    std::vector<float> grid(kFrDistGridCount);
    LogFrequencyGrid(kFrDistGridCount, grid.data(), low, high);
    return grid;
}

int CountGridPointsBelow(const std::vector<float>& grid, float limit) {
    return static_cast<int>(std::lower_bound(grid.begin(), grid.end(), limit) - grid.begin());
}

void MapToFrequencyGrid(const float* power, int fftLength, float df, const std::vector<float>& grid, float* curve,
                        bool inDb) {
    const int count = static_cast<int>(grid.size());
    // The bin at half the sampling rate is left out, as bin 0 is by the lower clamps.
    const int lastBin = fftLength / 2 - 1;
    int i = 0;
    // Where the grid is denser than two bins, a spline through four bins around the point.
    for (; i + 1 < count && grid[i + 1] - grid[i] < 2 * df; ++i) {
        // The four bins start one below the point's own, which puts the point in the middle
        // interval: at 10.4 df, n is 10 and bins 9 .. 12 are used. The clamp moves the group
        // inward at both ends.
        const int n = static_cast<int>(grid[i] / df);
        const int first = std::clamp(n > 2 ? n - 1 : 1, 1, std::max(lastBin - 3, 1));
        float points[4];
        for (int j = 0; j < 4; ++j) {
            const float p = power[first + j];
            points[j] = inDb ? 10.0f * std::log10(std::max(p, kPowerFloor)) : p;
        }
        float value = InterpolateSpectrum(4, first * df, df, points, grid[i], kAkima);
        if (inDb)
            value = std::pow(10.0f, std::max(value, kInterpolatedDbFloor) / 10.0f);
        curve[i] = value;
    }
    // Above it, the mean power of each point's band. The first point always lies in the
    // spline region, so every point here has a lower neighbour; should it not, the point's
    // own bin serves as its band.
    for (; i < count; ++i) {
        const float lo = i > 0 ? std::sqrt(grid[i - 1] * grid[i]) : grid[i];
        const float hi = i + 1 < count ? std::sqrt(grid[i] * grid[i + 1]) : grid[i] + (grid[i] - lo);
        // With df 1 and points 96, 100 and 104, the edges of the middle band are 97.98 and 101.98,
        // so bins 97 .. 101 are averaged. b is never below a, so the divisor is at least 1.
        const int a = std::clamp(static_cast<int>(lo / df), 1, lastBin);
        const int b = std::clamp(static_cast<int>(hi / df), a, lastBin);
        float sum = 0;
        for (int k = a; k <= b; ++k)
            sum += power[k];
        curve[i] = sum / static_cast<float>(b - a + 1);
    }
}

// The curve must hold powers on the whole grid, not just on the first count points, because a
// harmonic's band lies above the point it is computed for.
void SmoothBands(const std::vector<float>& grid, int count, float* curve, int harmonic, int ns) {
    const int total = static_cast<int>(grid.size());
    if (total == 0 || count <= 0)
        return;
    count = std::min(count, total);
    const float q = BandFilterQ(ns);
    const float halfBandTop = static_cast<float>(grid[0] * std::pow(2.0, 1.0 / (2.0 * ns)));
    // h is the number of points in half a band, measured at the grid's start; equal ratios make it
    // hold everywhere. With the 0.776 .. 22653 Hz grid and ns 3 it is 8, so a band spans 17
    // points.
    int h = 0;
    while (h + 1 < total && grid[h + 1] <= halfBandTop)
        ++h;
    // Results go to a separate buffer, since later points still need the unsmoothed neighbours.
    std::vector<float> out(count);
    for (int i = 0; i < count; ++i) {
        int j = i;
        if (harmonic >= 2 && i < total - h) {
            const float target = harmonic * grid[i];
            while (j < total - h && grid[j] < target)
                ++j;
        }
        double weighted = 0;
        double weights = 0;
        for (int m = j - h; m <= j + h; ++m) {
            // Bands cut off at the grid's ends are still true averages, as only the weights used
            // are summed.
            if (m < 0 || m >= total)
                continue;
            const double w = BandFilterPowerGain(grid[m], grid[j], q);
            weighted += w * curve[m];
            weights += w;
        }
        out[i] = static_cast<float>(weights > 0 ? weighted / weights : curve[j]);
    }
    for (int i = 0; i < count; ++i)
        curve[i] = std::max(out[i], kPowerFloor);
}

float FrDistReferenceLevel(int fftLength, bool calibrated, float sensitivity, int unit, float levelOffset) {
    float level = 20.0f * std::log10(static_cast<float>(fftLength));
    if (calibrated) {
        // This is the voltage of 20 uPa in dB. At 1 V/Pa it is -93.98, so unit 0 adds 93.98 dB,
        // unit 1 another 9.04 and unit 2 nothing. The sensitivity must be above zero.
        const float pascalRef = 20.0f * std::log10(sensitivity * 0.00002f);
        switch (unit) {
        case 1: level += 20.0f * std::log10(2.83f) - pascalRef; break;
        case 2: level -= 20.0f * std::log10(sensitivity); break;
        default: level -= pascalRef; break;
        }
    }
    return level + levelOffset;
}

float HarmonicPercent(float harmonicDb, float fundamentalDb) {
    // The division by 20 makes this an amplitude ratio: -40 dB gives 1 percent.
    return 100.0f * std::pow(10.0f, (harmonicDb - fundamentalDb) / 20.0f);
}

bool FrDistAnalysis::SetData(const PirHeader& header, const float* samples, int sampleCount,
                             const FrDistParams& params, int ns) {
    // Cleared first and set again only after the transforms, so a refused call leaves HasData
    // false.
    fftLength_ = 0;
    const int n = params.WindowLength;
    if (!IsPow2(n) || params.SampleRate <= 0 || !samples)
        return false;
    sampleRate_ = static_cast<float>(params.SampleRate);
    df_ = sampleRate_ / n;
    calibrated_ = header.InputDevice == 1;
    sensitivity_ = header.Sensitivity;
    const int starts[4] = {params.FundamentalWindowStart, params.HarmonicWindowStart[0],
                           params.HarmonicWindowStart[1], params.HarmonicWindowStart[2]};
    for (int k = 0; k < 4; ++k) {
        spectra_[k].assign(n, 0.0f);
        for (int i = 0; i < n; ++i) {
            const long index = static_cast<long>(starts[k]) + i;
            if (index >= 0 && index < sampleCount)
                spectra_[k][i] = samples[index];
        }
        RealFft(spectra_[k].data(), n);
    }
    fftLength_ = n;
    smoothing_ = ns;
    curves_.grid = MakeFrDistGrid(df_, sampleRate_, ns);
    const float high = curves_.grid.back();
    curves_.count[0] = kFrDistGridCount;
    // Harmonic k is kept only while k times the frequency stays below the grid's end: with 22653
    // Hz, the 2nd stops below 11326.5 Hz.
    for (int k = 2; k <= 4; ++k)
        curves_.count[k - 1] = CountGridPointsBelow(curves_.grid, high / k);
    recompute_ = true;
    return true;
}

void FrDistAnalysis::ComputeCurves(CFrCompData* micComp) {
    if (!HasData())
        return;
    std::vector<float> power(fftLength_ / 2 + 1, 0.0f);
    const float reference = FrDistReferenceLevel(fftLength_, calibrated_, sensitivity_, unit_, levelOffset_);
    const std::vector<float>& grid = curves_.grid;
    std::vector<float> frequencies;
    for (int k = 1; k <= 4; ++k) {
        std::vector<float>& curve = curves_.level[k - 1];
        curve.assign(kFrDistGridCount, 0.0f);
        PowerSpectrum(fftLength_, spectra_[k - 1].data(), power.data(), kPowerFloor);
        // The whole grid is mapped even where count is shorter, because smoothing harmonic k reads
        // the curve at k times the frequency.
        MapToFrequencyGrid(power.data(), fftLength_, df_, grid, curve.data(), true);
        const int count = curves_.count[k - 1];
        SmoothBands(grid, count, curve.data(), k, smoothing_);
        // Points from count onward stay plain powers, so readers must stop at HarmonicCount.
        for (int i = 0; i < count; ++i)
            curve[i] = 10.0f * std::log10(curve[i]) + reference;
        if (micComp) {
            // The microphone heard harmonic k at k times the fundamental's frequency.
            frequencies.resize(count);
            for (int i = 0; i < count; ++i)
                frequencies[i] = k * grid[i];
            micComp->ApplyToCurve(frequencies.data(), curve.data(), count);
        }
    }
    timeBandwidthLimit_ = df_;
    recompute_ = false;
}
