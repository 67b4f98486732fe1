// dsp/FrequencyAxis.cpp — band centres, spectrum interpolation and the two band axes.
#include "dsp/FrequencyAxis.h"

#include <algorithm>
#include <cmath>

#include "dsp/BandFilters.h"

namespace {

// Lays out frequency points on logarithmic, nominal or exact fractional-octave axes and turns
// linear FFT power spectra into values at those points. In both classes Init comes first: it reads
// the axis flags, then stores the bin width, band-edge factors and point frequencies that the
// later calls use. CLogFreqAxis::Smooth goes straight from power bins to dB. CBandAnalyzer works
// in steps: ComputeBands fills one power per band, a smoothing pass goes through the scratch array
// work_, and ComputeDb chains these steps over value_ before converting to dB.
const double kExactOctaves[kExactOctaveCount] = {0.48828125, 0.9765625, 1.953125, 3.90625, 7.8125,
                                                 15.625,     31.25,     62.5,     125,     250,
                                                 500,        1000,      2000,     4000,    8000,
                                                 16000,      32000,     64000,    128000};

// One decade of the R80 preferred numbers.
const double kR80[80] = {1.00, 1.03, 1.06, 1.09, 1.12, 1.15, 1.18, 1.22, 1.25, 1.28, 1.32, 1.36, 1.40, 1.45,
                         1.50, 1.55, 1.60, 1.65, 1.70, 1.75, 1.80, 1.85, 1.90, 1.95, 2.00, 2.06, 2.12, 2.18,
                         2.24, 2.30, 2.36, 2.43, 2.50, 2.58, 2.65, 2.72, 2.80, 2.90, 3.00, 3.07, 3.15, 3.25,
                         3.35, 3.45, 3.55, 3.65, 3.75, 3.87, 4.00, 4.12, 4.25, 4.37, 4.50, 4.62, 4.75, 4.87,
                         5.00, 5.15, 5.30, 5.45, 5.60, 5.80, 6.00, 6.15, 6.30, 6.50, 6.70, 6.90, 7.10, 7.30,
                         7.50, 7.75, 8.00, 8.25, 8.50, 8.75, 9.00, 9.25, 9.50, 9.75};

struct NominalTables {
    float series[kNominalSeries24Count];
    float third[kThirdOctaveNominalCount];
    float octave[kOctaveNominalCount];
    float half[kHalfOctaveNominalCount];

    NominalTables() {
        double decade = 1;
        for (int i = 0; i < kNominalSeries24Count; ++i) {
            // Each run of 80 entries is one decade, so series[80] is 10 and series[399] is 9.75 *
            // 10^4 = 97500.
            if (i > 0 && i % 80 == 0) decade *= 10;
            series[i] = float(kR80[i % 80] * decade);
        }
        // The coarser tables are strides through the same series: third[1] = series[8] = 1.25,
        // half[1] = series[12] = 1.40, octave[1] = series[24] = 2.00.
        for (int i = 0; i < kThirdOctaveNominalCount; ++i) third[i] = series[8 * i];
        for (int i = 0; i < kOctaveNominalCount; ++i) octave[i] = series[24 * i];
        for (int i = 0; i < kHalfOctaveNominalCount; ++i) half[i] = series[12 * i];
    }
};

const NominalTables& Tables() {
    // Built on the first call, so the tables are ready even when another static initialiser asks
    // for them.
    static const NominalTables tables;
    return tables;
}

// Index of the first of `count` ascending frequencies at or above f; the last index when f
// is at or above the last one; -1 when there are none.
int FirstAtOrAbove(const float* freq, int count, float f) {
    if (count <= 0) return -1;
    if (f >= freq[count - 1]) return count - 1;
    for (int i = 0; i < count; ++i)
        if (freq[i] >= f) return i;
    // Reached only when a comparison involves NaN: otherwise the last entry, already known to lie
    // above f, ends the loop.
    return -1;
}

// The 1/b-octave points of the exact octave series in [lo, hi], at most max.
int ExactBandPoints(int b, double lo, double hi, float* out, int max) {
    const double ratio = std::pow(2.0, 1.0 / b);
    int count = 0;
    for (int k = 0; k < kExactOctaveCount && kExactOctaves[k] <= hi; ++k) {
        // Each octave restarts from its exact centre, so rounding from the repeated multiplication
        // cannot build up over more than b steps. For b = 3 the octave at 1000 gives 1000, 1259.9
        // and 1587.4.
        double v = kExactOctaves[k];
        for (int j = 0; j < b; ++j, v *= ratio)
            if (v >= lo && v <= hi && count < max) out[count++] = float(v);
    }
    return count;
}

// Akima cubic on the interval from point i to i + 1, with t the position inside it in samples.
// Needs 3 <= n <= 64 and 0 <= i <= n - 2: the end slopes are extended from two real ones, and the
// slope array has room for 64 points.
float Akima(int n, const float* y, int i, double t) {
    // Slopes m[k + 2] = y[k + 1] - y[k], two extended at each end.
    double m[64 + 4];
    const int segments = n - 1;
    for (int k = 0; k < segments; ++k) m[k + 2] = double(y[k + 1]) - y[k];
    m[1] = 2 * m[2] - m[3];
    m[0] = 2 * m[1] - m[2];
    m[segments + 2] = 2 * m[segments + 1] - m[segments];
    m[segments + 3] = 2 * m[segments + 2] - m[segments + 1];
    auto derivative = [&](int k) { // at point k: slopes m[k], m[k+1] | m[k+2], m[k+3] around it
        // Each side's slope is weighted by how much the slopes change on the other side, so the
        // calmer side wins. Slopes 0, 0 | 1, 3 give w1 = 2 and w2 = 0, hence a derivative of 0: a
        // flat stretch stays flat up to the bend.
        const double w1 = std::fabs(m[k + 3] - m[k + 2]), w2 = std::fabs(m[k + 1] - m[k]);
        // Equal slopes on both sides would give 0/0; the mean of the two adjacent slopes stands
        // in.
        if (w1 + w2 == 0) return (m[k + 1] + m[k + 2]) / 2;
        return (w1 * m[k + 1] + w2 * m[k + 2]) / (w1 + w2);
    };
    const double d0 = derivative(i), d1 = derivative(i + 1), slope = m[i + 2];
    return float(y[i] + d0 * t + (3 * slope - 2 * d0 - d1) * t * t + (d0 + d1 - 2 * slope) * t * t * t);
}

} // namespace

const double* ExactOctaveCentres() { return kExactOctaves; }
const float* NominalSeries24() { return Tables().series; }
const float* ThirdOctaveNominals() { return Tables().third; }
const float* OctaveNominals() { return Tables().octave; }
const float* HalfOctaveNominals() { return Tables().half; }

float InterpolateSpectrum(int n, float f0, float df, const float* y, float f, int method) {
    const double e = (double(f) - f0) / df;
    int i = int(std::floor(e));
    double t = e - i;
    if (method == 0) {
        const int j = std::clamp(i, 0, n - 2);
        // Outside the samples t leaves 0 .. 1 and the end interval is extended. With n = 4 and e =
        // 4.5, j becomes 2 and t becomes 2.5.
        t += i - j;
        return float(y[j] + t * (double(y[j + 1]) - y[j]));
    }
    if (method == 1) {
        // Catmull-Rom needs p[i-1] .. p[i+2]; the extended sequence has p[-1] and p[n].
        const int j = std::clamp(i, 0, n - 2);
        t += i - j;
        auto p = [&](int k) -> double {
            // Extends the parabola through the three end samples: 0, 1, 4 gives p(-1) = 0 - 3 + 4
            // = 1.
            if (k < 0) return 3.0 * y[0] - 3.0 * y[1] + y[2];
            if (k >= n) return 3.0 * y[n - 1] - 3.0 * y[n - 2] + y[n - 3];
            return y[k];
        };
        const double t2 = t * t, t3 = t2 * t;
        return float(((2 * t2 - t3 - t) * p(j - 1) + (3 * t3 - 5 * t2 + 2) * p(j) + (t + 4 * t2 - 3 * t3) * p(j + 1) +
                      (t3 - t2) * p(j + 2)) /
                     2);
    }
    // Akima is unchanged by scaling the samples, so the division by df and the multiplication
    // back cancel; n is at most 64 here (the band analyser passes 4).
    const int m = std::min(n, 64);
    const int j = std::clamp(i, 0, m - 2);
    t += i - j;
    return Akima(m, y, j, t);
}

int PickNominalFrequencies(int b, float lo, float hi, float* out, int* count) {
    const float* series = NominalSeries24();
    // Integer division: b = 3 steps by 8 entries. A b outside 1 .. 24 falls back to octave steps.
    // No capacity is passed, so out must have room for all picks, up to 400 when b = 24.
    const int step = b > 0 && b <= 24 ? 24 / b : 24;
    int n = 0;
    for (int i = 0; i < kNominalSeries24Count; i += step) {
        if (series[i] > hi) break;
        if (series[i] >= lo) out[n++] = series[i];
    }
    if (count) *count = n;
    return n;
}

int ListBandCentres(int b, float step, float lo, float hi, float* out, int max) {
    const double ratio = std::pow(2.0, 1.0 / b);
    int count = 0;
    for (int k = 0; k < kExactOctaveCount && kExactOctaves[k] <= hi; ++k) {
        // The range test uses the exact point, before snapping, so a result can land just outside
        // [lo, hi]: with step 100 and hi = 1280, the point 1259.9 is kept and stored as 1300.
        double v = kExactOctaves[k];
        for (int j = 0; j < b; ++j, v *= ratio)
            if (v >= lo && v <= hi && count < max) out[count++] = float(std::floor(0.5 + v / step) * step);
    }
    return count;
}

// ---- CLogFreqAxis ----

void CLogFreqAxis::Init(int b, float fs, int N) {
    b_ = b;
    fs_ = fs;
    fftSize_ = N;
    df_ = fs / N;
    ratio_ = std::pow(2.0, 1.0 / b);
    lowEdge_ = std::pow(2.0, -1.0 / (2 * b));
    highEdge_ = std::pow(2.0, 1.0 / (2 * b));

    // A band centred on c is c * (highEdge_ - lowEdge_) wide, so this start makes the lowest band
    // at least one bin wide, or two with shape weighting. With df_ = 10 and b = 3 that is 10 /
    // 0.2316 = 43.2 Hz, above the 3-bin floor of 30 Hz.
    const double low = std::max(3.0 * df_, (BandShapeWeighting ? 2.0 * df_ : double(df_)) / (highEdge_ - lowEdge_));
    // The two edge factors are reciprocal, so a band centred here has its upper edge exactly at fs
    // / 2.
    const double high = lowEdge_ * fs / 2;
    if (LogAxis) {
        count_ = kMaxPoints;
        freq_[0] = float(low);
        const double span = std::log10(high / low) / (kMaxPoints - 1);
        for (int j = 1; j < kMaxPoints; ++j) freq_[j] = float(low * std::pow(10.0, j * span));
    } else {
        count_ = ExactBandPoints(b, low, high, freq_, kMaxPoints);
    }
    // The cursor survives a new layout as long as its index still exists.
    if (cursor_ < 0 || cursor_ >= count_) cursor_ = 0;
}

namespace {

// A bin index from a frequency ratio, held to [low, high] before it becomes an int: a
// point far above the spectrum, or a ratio that is not a number, must not overflow the
// conversion nor reach past the power array.
int ClampedBin(double bin, int low, int high) {
    // The negated test also catches NaN, for which every ordered comparison is false.
    if (!(bin >= low)) return low;
    if (bin > high) return high;
    return int(bin);
}

} // namespace

void CLogFreqAxis::Smooth(const float* power, float offsetDb) {
    const int lastBin = fftSize_ / 2 - 1;
    // Scales the weighting to the band width: at either band edge |f/c - c/f| equals highEdge_ -
    // lowEdge_, so for every b the weight there is 1 / (1 + 1.0472^6) = 0.43, against 1 at the
    // centre.
    const double q = 1.0472 / (highEdge_ - lowEdge_);
    for (int p = 0; p < count_; ++p) {
        const double c = freq_[p];
        const double lo = c * lowEdge_, hi = c * highEdge_;
        double sum = 0, weights = 0;
        if (lastBin < 1) {
            // No bin between DC and the Nyquist bin: nothing to smooth.
        } else if (BandShapeWeighting) {
            // At least one bin, and never one past the last: a point above the spectrum
            // reads the last bin.
            const int first = ClampedBin(std::floor(lo / df_), 1, lastBin);
            const int last = ClampedBin(std::ceil(hi / df_), first, lastBin);
            for (int k = first; k <= last; ++k) {
                const double f = k * double(df_);
                const double w = 1.0 / (1.0 + std::pow(q * (f / c - c / f), 6));
                sum += w * power[k];
                weights += w;
            }
        } else {
            // The range is one bin wider on each side, since a bin covers k - 0.5 to k + 0.5 and
            // may reach into the band from outside. A band from 4.2 to 6.8 bins visits 3 .. 7 with
            // weights 0, 0.3, 1, 1, 0.3, which add up to its width of 2.6. Above the spectrum
            // first becomes lastBin + 1, and the loop is empty.
            const int first = ClampedBin(std::trunc(lo / df_) - 1, 1, lastBin + 1);
            const int last = ClampedBin(std::trunc(hi / df_) + 1, 0, lastBin);
            for (int k = first; k <= last; ++k) {
                const double binLo = (k - 0.5) * df_, binHi = (k + 0.5) * df_;
                const double overlap = std::min(binHi, hi) - std::max(binLo, lo);
                const double w = overlap > 0 ? overlap / df_ : 0.0;
                sum += w * power[k];
                weights += w;
            }
        }
        // Without Averaging the value is the band's total weighted power, which grows with band
        // width; with it, the mean per bin.
        if (Averaging) sum = weights > 0 ? sum / weights : 0.0;
        // The floor keeps log10 finite: an empty band reads -300 dB plus the offset.
        value_[p] = float(10 * std::log10(std::max(sum, 1e-30)) + offsetDb);
    }
}

int CLogFreqAxis::FindPoint(float f) {
    const int i = FirstAtOrAbove(freq_, count_, f);
    if (i >= 0) cursor_ = i;
    return i;
}

void CLogFreqAxis::CursorNext() {
    if (cursor_ < count_ - 1) ++cursor_;
}

void CLogFreqAxis::CursorPrev() {
    if (cursor_ > 0) --cursor_;
}

// ---- CBandAnalyzer ----

void CBandAnalyzer::Init(int b, float fs, int N) { InitBetween(b, fs, N, false, 0, 0); }

// f1 and f2 may come in either order; they only narrow the range that the spectrum itself allows.
void CBandAnalyzer::InitRange(int b, float fs, int N, float f1, float f2) { InitBetween(b, fs, N, true, f1, f2); }

void CBandAnalyzer::InitBetween(int b, float fs, int N, bool limit, float f1, float f2) {
    b_ = b;
    fs_ = fs;
    fftSize_ = N;
    df_ = fs / N;
    ratio_ = std::pow(2.0, 1.0 / b);
    lowEdge_ = std::pow(2.0, -1.0 / (2 * b));
    highEdge_ = std::pow(2.0, 1.0 / (2 * b));
    // Other values of b, including 2, 4 and 8, take the exact series even when nominal frequencies
    // are asked for.
    const bool nominal = !LogAxis && NominalFrequencies && (b == 1 || b == 3 || b == 6 || b == 12 || b == 24);

    double fmin = std::max(std::pow(2.0, 1.0 / (4 * b)) * df_, 0.5);
    if (nominal) fmin = std::max(fmin, 1.0);
    double fmax = std::pow(2.0, -1.0 / (4 * b)) * fs / 2;
    if (limit) {
        fmin = std::max(fmin, double(std::min(f1, f2)));
        fmax = std::min(fmax, double(std::max(f1, f2)));
    }

    if (LogAxis) {
        InitLogPoints(fmin, fmax);
    } else if (nominal) {
        int n = 0;
        // The nominal series has 400 entries; at most 400 of them can be picked.
        PickNominalFrequencies(b, float(fmin), float(fmax), centre_, &n);
        count_ = n;
    } else {
        count_ = ExactBandPoints(b, fmin, fmax, centre_, kMaxBands);
    }
    if (cursor_ < 0 || cursor_ >= count_) cursor_ = 0;
}

void CBandAnalyzer::InitLogPoints(double fmin, double fmax) {
    // 48 points for each started octave: 20 .. 20000 Hz spans 9.97 octaves and gets 480.
    int count = int(std::ceil(std::log2(fmax / fmin))) * 48;
    // Counts are multiples of 48, so 15 octaves give 720, exactly the array size, and wider spans
    // are held there. An empty span is raised to 48, which also keeps count - 1 from being zero or
    // negative below.
    if (count > 704) count = kMaxBands;
    if (count <= 32) count = 48;
    count_ = count;
    centre_[0] = float(fmin);
    const double span = std::log10(fmax / fmin) / (count - 1);
    for (int i = 1; i < count; ++i) centre_[i] = float(fmin * std::pow(10.0, i * span));
}

void CBandAnalyzer::ComputeBands(const float* power, float* out, int dbInterpolation) {
    const int lastBin = fftSize_ / 2 - 1;
    // Both loops share i: the first stops at the first gap of two bins or more, and the second
    // takes all the remaining bands. The last band has no right neighbour and so always falls to
    // the second.
    int i = 0;
    // Bands closer together than two bins: interpolate the spectrum at the centre.
    for (; i + 1 < count_ && centre_[i + 1] - centre_[i] < 2 * df_; ++i) {
        const int n = int(std::floor(centre_[i] / df_));
        // Picks four bins around the centre, skipping DC and staying below the Nyquist bin: a
        // centre at 5.3 bins gives n = 5 and reads bins 4 .. 7.
        const int start = std::max(1, std::min(n >= 3 ? n - 1 : 1, lastBin - 3));
        float values[4];
        for (int k = 0; k < 4; ++k) {
            const float p = power[start + k];
            values[k] = dbInterpolation ? float(10 * std::log10(std::max(double(p), 1e-34))) : p;
        }
        float v = InterpolateSpectrum(4, start * df_, df_, values, centre_[i], 2);
        // The -340 dB limit matches the 1e-34 floor above, so an undershoot of the cubic cannot
        // fall below it.
        if (dbInterpolation) v = float(std::pow(10.0, std::max(v, -340.0f) / 10));
        out[i] = v;
    }
    // Wider bands: the mean power of the bins between the geometric midpoints.
    for (; i < count_; ++i) {
        double lower, upper;
        // The first band has no left neighbour, so the ratio to its right-hand midpoint is
        // mirrored downwards; a lone band uses the nominal edge factor.
        if (i > 0) lower = std::sqrt(double(centre_[i - 1]) * centre_[i]);
        else if (count_ > 1) lower = centre_[0] * std::sqrt(double(centre_[0]) / centre_[1]);
        else lower = centre_[0] * lowEdge_;
        if (i + 1 < count_) upper = std::sqrt(double(centre_[i]) * centre_[i + 1]);
        else upper = 2.0 * centre_[i] - lower;
        // The lower edge is rounded and the upper one truncated. With df_ = 10 and edges 894.4 and
        // 1118.0 the band takes bins 89 .. 111 and the next starts at 112. An edge whose fraction
        // is below one half, such as 111.3, puts bin 111 in both bands.
        const int first = std::clamp(int(lower / df_ + 0.5), 1, std::max(1, lastBin));
        // Holding last at or above first guarantees one bin, so the division below is never by
        // zero.
        const int last = std::max(first, std::min(int(upper / df_), lastBin));
        double sum = 0;
        for (int k = first; k <= last; ++k) sum += power[k];
        out[i] = float(sum / (last - first + 1));
    }
}

int CBandAnalyzer::SmoothingHalfWidth() const {
    // Counts the points within half a band above the first centre and adds one. Fractional-octave
    // centres give 1, since the next centre is already beyond; a logarithmic axis with b = 3 gives
    // about 9. The first centre is taken to represent the whole axis.
    const double above = centre_[0] * highEdge_;
    for (int i = 0; i < count_; ++i)
        if (centre_[i] > above) return i;
    return count_;
}

void CBandAnalyzer::SmoothBands(float* values) {
    if (count_ <= 0) return;
    const int d = SmoothingHalfWidth();
    for (int i = 0; i < count_; ++i) {
        // Near the top the window shrinks on both sides to stay centred: with 100 bands and d = 8,
        // band 97 averages 95 .. 99. At the bottom it is only cut off at index 1.
        const int e = i + d > count_ - 1 ? count_ - i - 1 : d;
        double sum = 0;
        int n = 0;
        for (int j = std::max(1, i - e); j <= std::min(count_ - 1, i + e); ++j, ++n) sum += values[j];
        // Results go to work_ first, because writing in place would feed smoothed values into the
        // next means.
        work_[i] = n > 0 ? float(sum / n) : 0.0f;
    }
    std::copy(work_, work_ + count_, values);
}

void CBandAnalyzer::SmoothBandsWeighted() {
    if (count_ <= 0) return;
    const int d = SmoothingHalfWidth();
    const float q = BandFilterQ(b_);
    for (int i = 0; i < count_; ++i) {
        double sum = 0, weights = 0;
        for (int j = std::max(0, i - d); j <= std::min(count_ - 1, i + d); ++j) {
            const double w = BandFilterPowerGain(centre_[j], centre_[i], q);
            sum += w * value_[j];
            weights += w;
        }
        // Dividing by the weights actually used makes up for windows cut off at either end.
        const float v = weights > 0 ? float(sum / weights) : 0.0f;
        work_[i] = v == 0 ? 1e-30f : v;
    }
    std::copy(work_, work_ + count_, value_);
}

void CBandAnalyzer::ComputeDb(const float* power, float offsetDb) {
    // Smoothing must come before the dB conversion, so that powers are averaged and not levels.
    ComputeBands(power, value_, 1);
    SmoothBandsWeighted();
    for (int i = 0; i < count_; ++i)
        value_[i] = float(10 * std::log10(std::max(double(value_[i]), 1e-30)) + offsetDb);
}

int CBandAnalyzer::FindBand(float f) {
    const int i = FirstAtOrAbove(centre_, count_, f);
    if (i >= 0) cursor_ = i;
    return i;
}

void CBandAnalyzer::CursorNext() {
    if (cursor_ < count_ - 1) ++cursor_;
}

void CBandAnalyzer::CursorPrev() {
    if (cursor_ > 0) --cursor_;
}
