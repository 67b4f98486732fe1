// impedance/ImpCurve.cpp — the impedance curve's grid, cursor, resonance search and the
// reduction of FFT-resolution spectra to the grid.
#include "impedance/ImpCurve.h"

#include "core/LevelLimits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

void RiseStrictly(float* frequency, int count, float lower, float upper) {
    // Rounded to floats, neighbouring points of a narrow band can meet: each is moved up past
    // the one below, then down under the one above, within [lower, upper]. The band holds
    // `count` floats at least, so both passes end strictly rising.
    const float inf = std::numeric_limits<float>::infinity();
    for (int i = 1; i < count; ++i)
        frequency[i] = std::max(frequency[i], std::nextafter(frequency[i - 1], inf));
    if (count > 0)
        frequency[count - 1] = std::min(frequency[count - 1], upper);
    for (int i = count - 2; i >= 0; --i)
        frequency[i] = std::max(lower, std::min(frequency[i], std::nextafter(frequency[i + 1], -inf)));
}

}  // namespace

CImpCurve::CImpCurve() { SetGrid(48000.0f, 65536, 5.0f, 20000.0f); }

ImpGridBand GridBandOf(float rate, int size, float low, float high) {
    ImpGridBand band;
    // 0.90703 = 40000/44100: 20 kHz at 44.1 kHz, the upper edge of the converters' flat band.
    band.upper = rate / 2.0 * 0.9070294784580499;
    band.lower = size > 0 ? 2.0 * rate / size : band.upper / 2;
    if (high > low) {
        const double upper = std::min<double>(band.upper, high), lower = std::max<double>(band.lower, low);
        // A cut-off that meets the other end exactly leaves a band of no width, as the
        // points store it (floats): one frequency, no band to lay a grid over.
        band.cutOffsLeaveNoBand = !(static_cast<float>(lower) < static_cast<float>(upper));
        if (!band.cutOffsLeaveNoBand) {
            band.upper = upper;
            band.lower = lower;
        }
    }
    return band;
}

void CImpCurve::SetGrid(float rate, int size, float low, float high) {
    sampleRate = rate;
    fftSize = size;
    const ImpGridBand band = GridBandOf(rate, size, low, high);
    const double upper = band.upper, lower = band.lower;
    int octaves = 0;
    if (lower > 0)
        for (double f = lower; f < upper && octaves < kImpCurveMaxPoints; f *= 2.0)
            ++octaves;
    count = std::clamp(48 * std::max(octaves, 1), 48, kImpCurveMaxPoints);
    const float lowerPoint = static_cast<float>(lower), upperPoint = static_cast<float>(upper);
    // A band that holds fewer floats than points (cut-offs a fraction of a hertz apart high
    // up) gets one point per float. Positive floats count up with their bit patterns.
    if (!std::signbit(lowerPoint) && lowerPoint <= upperPoint) {
        const std::uint32_t floats = std::bit_cast<std::uint32_t>(upperPoint) - std::bit_cast<std::uint32_t>(lowerPoint) + 1;
        count = static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(count), floats));
    }
    SetLogFrequencies(lowerPoint, upperPoint);
    RiseStrictly(frequency, count, lowerPoint, upperPoint);
    if (cursor >= count)
        cursor = count - 1;
}

void CImpCurve::SetLogFrequencies(float lower, float upper) {
    if (count < 1)
        return;
    frequency[0] = lower;
    if (count < 2)
        return;
    const double step = std::log10(static_cast<double>(upper) / lower) / (count - 1);
    for (int i = 1; i < count; ++i)
        frequency[i] = static_cast<float>(lower * std::pow(10.0, i * step));
}

int CImpCurve::Append(float f, float m, float p) {
    if (count >= kImpCurveMaxPoints - 1)
        return 0;
    frequency[count] = f;
    magnitude[count] = m;
    phase[count] = p;
    ++count;
    return 1;
}

void CImpCurve::CopyFrom(const CImpCurve& other) {
    count = other.count;
    cursor = other.cursor;
    fftSize = other.fftSize;
    sampleRate = other.sampleRate;
    std::copy_n(other.frequency, count, frequency);
    std::copy_n(other.magnitude, count, magnitude);
    std::copy_n(other.phase, count, phase);
}

float CImpCurve::MaxMagnitude() const {
    return count > 0 ? *std::max_element(magnitude, magnitude + count) : 0.0f;
}

float CImpCurve::MinMagnitude() const {
    return count > 0 ? *std::min_element(magnitude, magnitude + count) : 0.0f;
}

void CImpCurve::CursorLeft(int n) {
    if (n > 0 && count > 0)
        cursor = std::max(cursor - n, 0);
}

void CImpCurve::CursorRight(int n) {
    if (n > 0 && count > 0)
        cursor = std::min(cursor + n, count - 1);
}

int CImpCurve::SetCursorAtFrequency(float f) {
    if (count <= 0)
        return -1;
    int i = 0;
    while (i < count && frequency[i] < f)
        ++i;
    if (f >= frequency[count - 1])
        i = count - 1;
    if (i > 0 && i < count - 1 && f - frequency[i - 1] < frequency[i] - f)
        i = i - 1;
    cursor = i;
    return i;
}

void CImpCurve::FindResonance(int& index, float& mag) const {
    index = 0;
    mag = count > 0 ? magnitude[0] : 0.0f;
    if (count <= 0)
        return;
    const double degToRad = 0.017453292;
    double largest = magnitude[0] * std::cos(phase[0] * degToRad);
    for (int i = 1; i < count - 1; ++i) {
        const double real = magnitude[i] * std::cos(phase[i] * degToRad);
        if (phase[i] < 20.0f && real > largest) {
            largest = real;
            index = i;
        }
    }
    mag = magnitude[index];
}

void CImpCurve::FindResonanceAndMinimum(int& index, float& mag, int& minimumIndex, float& minimum) const {
    FindResonance(index, mag);
    minimumIndex = index;
    minimum = count > 0 ? magnitude[index] : 0.0f;
    for (int i = index + 1; i < count; ++i)
        if (magnitude[i] < minimum) {
            minimum = magnitude[i];
            minimumIndex = i;
        }
}

void CImpCurve::ReduceToGrid(const float* magnitudes, const float* phases) {
    const int bins = fftSize / 2;
    if (bins < 4 || sampleRate <= 0)
        return;
    const double binWidth = static_cast<double>(sampleRate) / fftSize;
    auto binOf = [&](float f) { return static_cast<int>(f / binWidth + 0.5); };
    for (int e = 0; e < count; ++e) {
        const float f = frequency[e];
        bool averaged = false;
        if (e >= 2 && e < count - 1) {
            const int k = binOf(f), previous = binOf(frequency[e - 1]), next = binOf(frequency[e + 1]);
            const int first = (previous + k) / 2, last = std::min((k + next) / 2 - 1, bins - 1);
            if (k - previous >= 11 && next - previous >= 11 && last >= first) {
                double magSum = 0, phaseSum = 0;
                for (int b = first; b <= last; ++b) {
                    magSum += magnitudes[b];
                    phaseSum += phases[b];
                }
                magnitude[e] = static_cast<float>(magSum / (last - first + 1));
                phase[e] = static_cast<float>(phaseSum / (last - first + 1));
                averaged = true;
            }
        }
        if (!averaged) {
            int n = static_cast<int>(std::floor(f / binWidth));
            n = n >= 3 ? n - 1 : 1;
            n = std::min(n, bins - 4);  // the four bins must lie in the arrays
            // The cubic may overshoot the bins it passes through, below 0 or above the bound.
            magnitude[e] = std::clamp(AkimaInterpolate(4, n * binWidth, binWidth, magnitudes + n, f), 0.0f,
                                      kImpedanceLimitOhm);
            phase[e] = AkimaInterpolate(4, n * binWidth, binWidth, phases + n, f);
        }
        if (phase[e] > 90.0f)
            phase[e] -= 180.0f;
        else if (phase[e] < -90.0f)
            phase[e] += 180.0f;
    }
}

float AkimaInterpolate(int n, double x0, double dx, const float* values, double x) {
    if (n <= 0)
        return 0.0f;
    if (n == 1 || dx == 0)
        return values[0];
    // d[k + 2] is the difference between samples k and k + 1; two extrapolated on each side.
    std::vector<double> d(n + 3);
    for (int k = 0; k < n - 1; ++k)
        d[k + 2] = static_cast<double>(values[k + 1]) - values[k];
    if (n == 2) {
        d[1] = d[0] = d[3] = d[4] = d[2];
    } else {
        d[1] = 2 * d[2] - d[3];
        d[0] = 2 * d[1] - d[2];
        d[n + 1] = 2 * d[n] - d[n - 1];
        d[n + 2] = 2 * d[n + 1] - d[n];
    }
    auto slope = [&](int i) {  // at sample i, from d(i-2) .. d(i+1)
        const double dm2 = d[i], dm1 = d[i + 1], d0 = d[i + 2], dp1 = d[i + 3];
        const double w1 = std::fabs(dp1 - d0), w2 = std::fabs(dm1 - dm2);
        if (w1 + w2 == 0)
            return 0.5 * (dm1 + d0);
        return (w1 * dm1 + w2 * d0) / (w1 + w2);
    };
    const double position = (x - x0) / dx;
    const int i = std::clamp(static_cast<int>(std::floor(position)), 0, n - 2);
    const double t = position - i;
    const double y0 = values[i], y1 = values[i + 1];
    const double s0 = slope(i), s1 = slope(i + 1);
    const double delta = y1 - y0;
    const double c2 = 3 * delta - 2 * s0 - s1;
    const double c3 = s0 + s1 - 2 * delta;
    return static_cast<float>(y0 + t * (s0 + t * (c2 + t * c3)));
}
