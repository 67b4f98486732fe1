// dsp/Distortion.cpp — the distortion measures over a power spectrum.
#include "dsp/Distortion.h"

#include <algorithm>
#include <cmath>

#include "dsp/FrequencyWeighting.h"

namespace {

// Sizes the stack array of tone bins in ComputeTdn, which cuts longer lists to this length before
// filling it.
constexpr int kMaxTones = 168;

int BinOf(float f, float df) { return int(f / df + 0.5f); }

int HalfWidth(int k) { return std::clamp(int(0.001 * k + 0.5), 1, 5); }

// Squared weighting gain at bin i (unweighted: 1).
double WeightPower(int weighting, int i, float df) {
    const float f = float(i) * df;
    float g;
    switch (weighting) {
    case 1: g = WeightingGainA(f); break;
    case 2: g = WeightingGainB(f); break;
    case 3: g = WeightingGainC(f); break;
    default: return 1.0;
    }
    return double(g) * g;
}

// The first bin with the largest power among 1 .. m-1; 1 when no power exceeds 0.
int FundamentalBin(const float* P, int m) {
    int h = 1;
    float best = 0;
    for (int i = 1; i < m; ++i)
        if (P[i] > best) best = P[i], h = i;
    return h;
}

// The largest power of bins first .. last (inclusive, below m), from 0.
float LargestIn(const float* P, int first, int last, int m) {
    float best = 0;
    for (int i = std::max(first, 0); i <= last && i < m; ++i) best = std::max(best, P[i]);
    return best;
}

// Works on powers, so callers take the square root, and they must rule out a zero reference first.
// With distortion 1 and reference 99 the total form gives 1/100 (10 %), the other 1/99 (10.05 %).
double Ratio(double distortion, double reference, int relativeToTotal) {
    return relativeToTotal ? distortion / (reference + distortion) : distortion / reference;
}

// Power of a two-tone product at frequency t; 0 for products within 4 bins of DC or the top.
double ProductPower(const float* P, int m, float df, float t) {
    // Differences that go negative, such as H - 7L when H is below 7L, also stop here and add
    // nothing.
    if (t <= 4 * df || t >= (m - 4) * df) return 0;
    return PeakPowerNearBin(P, BinOf(t, df), m);
}

} // namespace

float PeakPowerNearBin(const float* P, int k, int m) {
    const int w = HalfWidth(k);
    // Keeps bin 0 (DC) out of the search window: k = 1 gives 0, while k = 2 searches bins 1 to 3.
    if (k <= w) return 0;
    return LargestIn(P, k - w, k + w, m);
}

double ComputeThdN(const float* P, int m, float df, int weighting, float fLow, int relativeToTotal) {
    int kLow = int(fLow / df + 0.5f);
    const int h = FundamentalBin(P, m);
    // A fundamental below the low limit pulls the limit down to half its bin, so noise just under
    // the tone still counts: h = 20 with kLow = 30 gives 10.
    if (h < kLow) kLow = h / 2;
    const int hi = std::min((14 * h) / 10, m);
    // The fundamental's band is about 0.6 h to 1.4 h; h = 100 gives lo = 200 - 140 = 60 and hi =
    // 140.
    const int lo = std::max(2 * h - (14 * h) / 10, 1);
    double F = 0, D = 0;
    for (int i = lo; i < hi; ++i) F += P[i];
    for (int i = std::max(kLow, 0); i < m; ++i)
        if (i < lo || i > hi) D += P[i] * WeightPower(weighting, i, df);
    if (F == 0) return 100;
    return std::min(100.0, 100 * std::sqrt(Ratio(D, F, relativeToTotal)));
}

double ComputeThdAt(const float* P, int m, float df, float f0, int relativeToTotal) {
    const double A = PeakPowerNearBin(P, BinOf(f0, df), m);
    double H = 0;
    // With f0 at zero the step would never advance g, and the loop would not end.
    if (f0 > 0)
        for (float g = 2 * f0; g < m * df; g += f0) H += PeakPowerNearBin(P, BinOf(g, df), m);
    // Tested before H, so a silent spectrum reads 100 and not 0.
    if (A == 0) return 100;
    if (H == 0) return 0;
    return std::min(100.0, 100 * std::sqrt(Ratio(H, A, relativeToTotal)));
}

double ComputeThd(const float* P, int m, float, int relativeToTotal) {
    const int h = FundamentalBin(P, m);
    const double A = P[h];
    // The true frequency may lie a bin either side of h, and that uncertainty grows with the
    // harmonic number: h = 100 searches 198 to 202 for k = 2 and 297 to 303 for k = 3.
    const int lo = std::max(h - 1, 1), hi = std::min(h + 1, m);
    double H = 0;
    // High harmonics of a low fundamental have overlapping windows, so each starts no lower than
    // the last one ended. For h = 5, k = 3 ends at 18 and k = 4 would start at 16, so it starts at
    // 18.
    int previousUpper = hi;
    for (int k = 2; k * hi < m; ++k) {
        H += LargestIn(P, std::max(k * lo, previousUpper), k * hi, m);
        previousUpper = k * hi;
    }
    if (A == 0) return 100;
    if (H == 0) return 0;
    return std::min(100.0, 100 * std::sqrt(Ratio(H, A, relativeToTotal)));
}

double ComputeImd(const float* P, int m, float df, float f1, float f2, int withHarmonics) {
    const float L = std::min(f1, f2), H = std::max(f1, f2);
    const float products[20] = {H - L,     H + L,     H + 2 * L, H - 2 * L, 2 * H + L, H + 3 * L, H - 3 * L,
                                3 * H + L, H + 4 * L, H - 4 * L, 4 * H + L, H + 5 * L, H - 5 * L, 5 * H + L,
                                H + 6 * L, H - 6 * L, 6 * H + L, H + 7 * L, H - 7 * L, 7 * H + L};
    double S = 0;
    for (float t : products) S += ProductPower(P, m, df, t);
    const double T = ProductPower(P, m, df, L) + ProductPower(P, m, df, H);
    if (withHarmonics) {
        for (int k = 2; k <= 24; ++k) {
            const float t = k * L;
            if (t >= (m - 4) * df) break;
            // A harmonic of L that lands on H is the test tone itself, not distortion: with 1000
            // and 5000 Hz, k = 5 is skipped.
            if (t <= 4 * df || std::fabs(t - H) < 3 * df) continue;
            S += PeakPowerNearBin(P, BinOf(t, df), m);
        }
        for (int k = 2; k <= 9 && k * H < (m - 4) * df; ++k)
            if (k * H > 4 * df) S += PeakPowerNearBin(P, BinOf(k * H, df), m);
    }
    if (T == 0) return 100;
    // Relative to tones plus products, so it cannot pass 100 and needs no cap.
    return 100 * std::sqrt(S / (T + S));
}

double ComputeImdSmpte(const float* P, int m, float df, float f1, float f2, double* md2, double* md3) {
    const float L = std::min(f1, f2), H = std::max(f1, f2);
    const double AH = std::sqrt(ProductPower(P, m, df, H)), AL = std::sqrt(ProductPower(P, m, df, L));
    *md2 = *md3 = 0;
    if (AH == 0 || AL == 0) return 0;
    auto A = [&](float t) { return std::sqrt(ProductPower(P, m, df, t)); };
    *md2 = 100 * (A(H - L) + A(H + L)) / AH;
    *md3 = 100 * (A(H + 2 * L) + A(H - 2 * L)) / AH;
    double sum = 0;
    for (int k = 1; k <= 7; ++k) {
        // The two sidebands of a pair add as amplitudes, then the pairs combine as a root of
        // squares. Sidebands of 1 % each make r = 0.02, and two such pairs give 2.83 %.
        const double r = (A(H + k * L) + A(H - k * L)) / AH;
        sum += r * r;
    }
    return std::min(100.0, 100 * std::sqrt(sum));
}

double ComputeImdDfd(const float* P, int m, float df, float f1, float f2, double* dfd2, double* dfd3) {
    const float L = std::min(f1, f2), H = std::max(f1, f2), D = H - L;
    const double PL = ProductPower(P, m, df, L), PH = ProductPower(P, m, df, H);
    const double AL = std::sqrt(PL), AH = std::sqrt(PH);
    *dfd2 = *dfd3 = 0;
    if (AL == 0 || AH == 0) return 0;
    auto A = [&](float t) { return std::sqrt(ProductPower(P, m, df, t)); };
    *dfd2 = 100 * A(D) / (AL + AH);
    *dfd3 = 100 * (A(2 * L - H) + A(2 * H - L)) / (AL + AH);
    // For 19 and 20 kHz, D is 1 kHz, 2L - H is 18 kHz and 2H - L is 21 kHz.
    const float products[20] = {D,         H + L,     2 * L - H, 2 * H - L, 3 * L - 2 * H, 4 * L - 3 * H, 5 * L - 4 * H,
                                6 * L - 5 * H, 7 * L - 6 * H, 8 * L - 7 * H, 3 * H - 2 * L, 4 * H - 3 * L,
                                5 * H - 4 * L, 6 * H - 5 * L, 7 * H - 6 * L, 8 * H - 7 * L, H + 2 * L, 2 * H + L,
                                2 * D,     3 * D};
    double S = 0;
    for (float t : products) S += ProductPower(P, m, df, t);
    // Unlike dfd2 and dfd3, which divide amplitudes by AL + AH, this is a power ratio to the whole
    // of tones and products.
    return std::min(100.0, 100 * std::sqrt(S / (PL + PH + S)));
}

double ComputeTdn(const float* P, int m, float df, int weighting, int toneCount, const float* toneFreqs) {
    if (toneCount <= 0) return 100;
    toneCount = std::min(toneCount, kMaxTones);
    int bins[kMaxTones];
    double T = 0;
    for (int j = 0; j < toneCount; ++j) {
        // Only the nearest bin counts as the tone, so leakage into its neighbours is summed as
        // distortion. The clamp keeps a tone beyond the spectrum inside the array.
        bins[j] = std::clamp(BinOf(toneFreqs[j], df), 0, m - 1);
        T += P[bins[j]];
    }
    double D = 0;
    auto gap = [&](int first, int last) {
        // Tones in the same or adjacent bins give first > last, an empty gap.
        for (int i = std::max(first, 2); i <= last && i <= m - 2; ++i) D += P[i] * WeightPower(weighting, i, df);
    };
    gap(2, bins[0] - 1);
    for (int j = 1; j < toneCount; ++j) gap(bins[j - 1] + 1, bins[j] - 1);
    gap(bins[toneCount - 1] + 1, m - 2);
    if (T == 0 || D > 10 * T) return 1000;
    return 100 * std::sqrt(D / T);
}

double ComputeDim(const float* P, int m, float df, int, const float* toneFreqs) {
    const int sineBin = BinOf(toneFreqs[0], df);
    const float R = sineBin >= 0 && sineBin < m ? P[sineBin] : 0.0f;
    float sum = 0;
    for (int k = 1; k <= 9 && k * toneFreqs[1] <= m * df; ++k) {
        // The absolute value folds negative differences back: a 15000 Hz sine and a 3150 Hz square
        // give -750 at k = 5, read at 750 Hz.
        const int bin = BinOf(std::fabs(toneFreqs[0] - k * toneFreqs[1]), df);
        if (bin < m) sum += P[bin];
    }
    if (R == 0) return 0;
    return 100.0f * std::sqrt(sum / R);
}
