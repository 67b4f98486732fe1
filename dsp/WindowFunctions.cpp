// dsp/WindowFunctions.cpp — window formulas, names, correction factors and the tail taper.
#include "dsp/WindowFunctions.h"
#include "dsp/MathConstants.h"

#include <cmath>

#include "dsp/FirFilter.h"

namespace {

// Computes window weights for spectrum analysis and tapers the tail of impulse responses.
// ApplyWindow multiplies data by the weights and MakeWindow writes them out. Both take the Kaiser
// types through KaiserValues and the other shapes through CosineWindowValue, so one type has the
// same weights either way. GetWindowCorrection looks level factors up by type, while WindowGains
// measures the same kinds of factor from a finished window array. No state is kept between calls,
// and the work is done in the caller's arrays.
constexpr float kKaiser5Beta = 15.707963f;  // 5 pi
constexpr float kKaiser7Beta = 21.991148f;  // 7 pi

const char* const kWindowNames[8] = {"Uniform",  "Hanning", "Blackman3", "Blackman4",
                                     "Kaiser5",  "Kaiser7", "Flat-top",  "Exponential"};
const char* const kIrWindowNames[4] = {"Uniform", "Han12%%", "Han25%%", "Han50%%"};

// The cosine of a single-precision argument, rounded to float.
inline double CosF(float x) {
    return double(float(std::cos(double(x))));
}

// Value of window `type` (1..3, 6, 7) at sample i of n. The argument is formed in single
// precision; the coefficients are the float values of the constants, combined in double.
float CosineWindowValue(int type, int i, int n) {
    // The period is n, not n - 1, so the last sample stops one step short of the first one's
    // value. Hanning with n = 8 has a step of pi/4: i = 0 gives 0, i = 2 gives 0.5, i = 4 gives 1
    // and i = 7 gives 0.146.
    const float step = float(2 * kPi / n);
    const float x = step * float(i);
    switch (type) {
    case 1:
        return float(0.5 - 0.5 * CosF(x));
    case 2:
        return float(double(0.42f) - 0.5 * CosF(x) + double(0.08f) * CosF(2 * x));
    case 3:
        return float(double(0.35875f) - double(0.48829f) * CosF(x) + double(0.14128f) * CosF(2 * x) -
                     double(0.01168f) * CosF(3 * x));
    case 6:
        // In the middle of the window the terms add up to 1 + 1.93 + 1.29 + 0.388 + 0.0322 =
        // 4.6402, so the division brings the peak to 1.
        return float((1.0 - double(1.93f) * CosF(x) + double(1.29f) * CosF(2 * x) - double(0.388f) * CosF(3 * x) +
                      double(0.0322f) * CosF(4 * x)) /
                     double(4.6402f));
    case 7: {
        // Falls from 1 at i = 0 towards exp(-2), about 0.135, at the end of the record.
        const float exponent = -2.0f * float(i) / float(n);
        return float(std::exp(double(exponent)));
    }
    default:
        return 1.0f;
    }
}

template <typename Apply>
void KaiserValues(int n, float beta, Apply apply) {
    // A single point would make the divisor n - 1 below zero.
    if (n <= 1) return;
    const double i0Beta = BesselI0(beta);
    for (int i = 0; i < n; ++i) {
        // With n = 5, r is -1, -0.5, 0, 0.5, 1: the middle weight is 1 and both ends are 1 /
        // I0(beta).
        const double r = double(2 * i - (n - 1)) / double(n - 1);
        const double arg = 1.0 - r * r;
        apply(i, float(BesselI0(beta * std::sqrt(arg > 0 ? arg : 0.0)) / i0Beta));
    }
}

}  // namespace

void ApplyKaiserWindow(float* data, int n, float beta) {
    KaiserValues(n, beta, [data](int i, float w) { data[i] *= w; });
}

void MakeKaiserWindow(float* out, int n, float beta) {
    KaiserValues(n, beta, [out](int i, float w) { out[i] = w; });
}

void ApplyWindow(int type, float* data, int n) {
    switch (type) {
    case 4: ApplyKaiserWindow(data, n, kKaiser5Beta); return;
    case 5: ApplyKaiserWindow(data, n, kKaiser7Beta); return;
    case 1: case 2: case 3: case 6: case 7:
        for (int i = 0; i < n; ++i) data[i] *= CosineWindowValue(type, i, n);
        return;
    default: return;
    }
}

void MakeWindow(int type, float* out, int n) {
    switch (type) {
    case 4: MakeKaiserWindow(out, n, kKaiser5Beta); return;
    case 5: MakeKaiserWindow(out, n, kKaiser7Beta); return;
    case 1: case 2: case 3: case 6: case 7:
        for (int i = 0; i < n; ++i) out[i] = CosineWindowValue(type, i, n);
        return;
    default: return;
    }
}

float GetWindowCorrection(int type, int kind) {
    struct Corrections { float rms, amplitude, enbw; };
    // Indexed directly by window type, so the rows must stay in the order of the type numbers. Row
    // 0 only holds the place of Uniform, which has already returned 1.
    static const Corrections table[7] = {
        {1.0f, 1.0f, 1.0f},
        {1.6329f, 2.0f, 1.5f},
        {1.812f, 2.3812f, 1.7268f},
        {1.9689f, 2.7878f, 2.0044f},
        {2.110209f, 3.18845f, 2.2831f},  // ENBW of the 5-pi Kaiser window: 2.2831 bins
        {2.296909f, 3.763688f, 2.684972f},
        {2.3898f, 4.6402f, 3.7703f},
    };
    if (type < 1 || type > 6) return 1.0f;
    switch (kind) {
    case 1: return table[type].rms;
    case 2: return table[type].amplitude;
    // The table holds a power bandwidth; the root makes it an amplitude factor. Hanning's 1.5 bins
    // give 1.2247.
    case 3: return std::sqrt(table[type].enbw);
    default: return 1.0f;
    }
}

const char* GetWindowName(int type) {
    return type >= 0 && type <= 6 ? kWindowNames[type] : kWindowNames[0];
}

const char* GetIrWindowName(int type) {
    return type >= 0 && type <= 3 ? kIrWindowNames[type] : kIrWindowNames[0];
}

void TaperTailHalfHann(int type, float* data, int n) {
    int length;
    switch (type) {
    case 1: length = n / 4; break;
    case 2: length = n / 2; break;
    case 3: length = n; break;
    default: return;
    }
    // A tail of one sample has no falling half (its period would be zero): unchanged.
    if (length <= 1) return;
    // With n = 1024 and type 1, length is 256 and start 768. The loop begins at half the length,
    // so samples 896 to 1023 are scaled, and at the last one the cosine is back at 1 and the
    // factor is 0.
    const int start = n - length;
    for (int i = length / 2; i < length; ++i)
        data[start + i] *= float(0.5 - 0.5 * std::cos(2 * kPi * i / (length - 1)));
}

// The four Hanning points 0, 0.5, 1, 0.5 have sum 2 and sum of squares 1.5, which gives amplitude
// 2, rms 1.633 and enbw 1.5, in line with the Hanning row of GetWindowCorrection.
void WindowGains(const float* w, int n, float* amplitude, float* rms, float* enbw) {
    float sum = 0, sumSquares = 0;
    for (int i = 0; i < n; ++i) {
        sum += w[i];
        sumSquares += w[i] * w[i];
    }
    *amplitude = float(n) / sum;
    *rms = 1.0f / std::sqrt(sumSquares / float(n));
    *enbw = float(n) * sumSquares / (sum * sum);
}
