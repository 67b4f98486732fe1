// room/SpatialParameters.cpp — IACC, LF and LFC of a response pair.
#include "room/SpatialParameters.h"

#include "core/SampleBuffers.h"
#include "dsp/BandFilters.h"
#include "dsp/SpectrumUtils.h"
#include "platform/UserMessages.h"
#include "room/DecayKernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// Computes the IACC or the LF and LFC of two responses, band by band. SetResponses supplies the
// pair, then Compute checks the length, finds a common start sample, allocates the work buffers
// and calls ComputeBand for each band. FilterBandPair refills those buffers from the untouched
// source responses, so a band can filter, shift and transform them freely. Ratios without energy
// in the denominator become NaN instead of 0, which would read as a real result.
constexpr const char* kAllocationFailed = "Allocation failed - restart program!";
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The comparison is also false for a NaN denominator, which therefore gives no value either.
double Ratio(double numerator, double denominator) {
    return denominator > 0 ? numerator / denominator : kNoValue;
}

// A window [begin, begin + length) of `source` moved to the start of `work`, zeros after it.
void MoveWindow(float* work, const float* source, int n, int begin, int length) {
    // Keeps the copy inside the source: with n = 8, begin = 6 and length = 4 only 2 samples are
    // moved and 6 zeros follow.
    length = std::clamp(length, 0, std::max(0, n - begin));
    // Callers pass the same buffer as source and destination, so the ranges may overlap and memcpy
    // would not do.
    std::memmove(work, source + begin, sizeof(float) * static_cast<std::size_t>(length));
    std::fill(work + length, work + n, 0.0f);
}

// A window reaching the end of the work buffer is cut one sample short of it.
int CutWindow(int begin, int length, int n) { return begin + length >= n ? n - begin - 1 : length; }

}  // namespace

bool SpatialValueDefined(double value) { return std::isfinite(value); }

void CSpatialParameters::SetResponses(const float* first, const PirHeader& firstHeader, const float* second,
                                      const PirHeader& secondHeader) {
    // Only the pointers are kept, while the headers are copied.
    first_ = first;
    second_ = second;
    firstHeader_ = firstHeader;
    secondHeader_ = secondHeader;
}

void CSpatialParameters::FilterBandPair(int band, float* work1, float* work2, int n) const {
    // The two responses may differ in length; each is cut or zero-padded to the same n, so later
    // loops can index both alike.
    const int count1 = std::clamp(firstHeader_.NumSamples, 0, n);
    const int count2 = std::clamp(secondHeader_.NumSamples, 0, n);
    std::memcpy(work1, first_, sizeof(float) * static_cast<std::size_t>(count1));
    std::fill(work1 + count1, work1 + n, 0.0f);
    std::memcpy(work2, second_, sizeof(float) * static_cast<std::size_t>(count2));
    std::fill(work2 + count2, work2 + n, 0.0f);
    if (band <= 0)
        return;
    const float fc = static_cast<float>(kSpatialBandCentres[band]);
    FilterBand(work1, n, 1, fc, static_cast<float>(firstHeader_.SampleRate));
    FilterBand(work2, n, 1, fc, static_cast<float>(secondHeader_.SampleRate));
}

int FindResponseEnd(const float* x, int n, double fs) {
    // The block count is chosen so that a block lasts about 40 ms, then limited. 65536 samples at
    // 48 kHz last 1.365 s, giving 34 blocks of 1927 samples; the 18 left over are ignored.
    int blocks = static_cast<int>((n / fs) / 0.04);
    if (blocks <= 15)
        blocks = 16;
    else if (blocks > 256)
        blocks = 256;
    const int length = n / blocks;
    // Fewer samples than blocks leave nothing to compare, so the end is reported as 0; the
    // caller's minimum window lengths then apply.
    if (length <= 0)
        return 0;
    std::vector<double> energy(static_cast<std::size_t>(blocks), 0.0);
    for (int k = 0; k < blocks; ++k)
        for (int i = k * length; i < (k + 1) * length; ++i)
            energy[static_cast<std::size_t>(k)] += static_cast<double>(x[i]) * x[i];
    const int loudest = static_cast<int>(std::max_element(energy.begin(), energy.end()) - energy.begin());
    // The search starts after the loudest block, so quiet samples ahead of the direct sound are
    // not taken for the end. If the loudest block is the last, it is itself the result.
    const int from = loudest + 1 < blocks ? loudest + 1 : loudest;
    const int quietest = static_cast<int>(std::min_element(energy.begin() + from, energy.end()) - energy.begin());
    return quietest * length;
}

double NormalisedCorrelationPeak(const float* c, int n, int lags, double e1, double e2) {
    // Tested in negated form so that a NaN product is refused along with 0.
    const double product = e1 * e2;
    if (!(product > 0))
        return kNoValue;
    double largest = 0;
    // In a circular correlation the lags from 0 up lie at the front and the negative ones at the
    // back. With n = 65536 and lags = 48 the two loops cover 0 to 47 and 65488 to 65535.
    for (int k = 0; k < lags && k < n; ++k)
        largest = std::max(largest, static_cast<double>(std::fabs(c[k])));
    for (int k = std::max(0, n - lags); k < n; ++k)
        largest = std::max(largest, static_cast<double>(std::fabs(c[k])));
    return largest / std::sqrt(product);
}

CIaccData::CIaccData() = default;

bool CIaccData::Compute() {
    const int count = firstHeader_.NumSamples;
    const double fs = firstHeader_.SampleRate;
    if (!first_ || !second_ || count <= 0 || fs <= 0)
        return false;
    // The work length is a power of two for the correlation, and FilterBandPair fills the added
    // samples with zeros.
    const int n = IsPow2(count) ? count : NextPow2(static_cast<unsigned>(count));
    std::vector<float> work1, work2, correlation;
    try {
        work1.resize(static_cast<std::size_t>(n));
        work2.resize(static_cast<std::size_t>(n));
        correlation.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        ShowMessage(kAllocationFailed);
        return false;
    }
    // One start, the earlier onset, serves both channels; separate starts would remove the time
    // difference between them that the correlation measures.
    const int start = std::min(FindOnsetIndex(count, first_),
                               FindOnsetIndex(std::min(count, secondHeader_.NumSamples), second_));
    // With the default limit 0.6 s must follow the start, which is 28800 samples at 48 kHz.
    if ((count - start) / fs < LateLimit + 0.1) {
        ShowMessage("Effective IR length short!");
        return false;
    }
    workLength_ = n;
    correlation_ = correlation.data();
    for (int band = 0; band < kSpatialBandCount; ++band)
        ComputeBand(band, start, work1.data(), work2.data());
    // The buffer belongs to a local vector, so the pointer must not outlive this call. ComputeBand
    // returns at once when it finds it null.
    correlation_ = nullptr;
    workLength_ = 0;
    return true;
}

void CIaccData::ComputeBand(int band, int start, float* work1, float* work2) {
    const int n = workLength_;
    if (!correlation_ || n <= 0)
        return;
    const double fs = firstHeader_.SampleRate;
    // 1 ms in whole samples, for example 44 at 44.1 kHz.
    const int lags = static_cast<int>(std::lround(0.001 * fs));

    // Each window is cut from a freshly filtered pair, as the previous window's correlation
    // transformed the work buffers in place.
    auto windowIacc = [&](int begin, int length) {
        FilterBandPair(band, work1, work2, n);
        MoveWindow(work1, work1, n, begin, length);
        MoveWindow(work2, work2, n, begin, length);
        // The energies are taken before the correlation, which overwrites both work buffers.
        const double e1 = SumOfSquares(work1, n);
        const double e2 = SumOfSquares(work2, n);
        CrossCorrelation(n, work1, work2, correlation_);
        return NormalisedCorrelationPeak(correlation_, n, lags, e1, e2);
    };

    FilterBandPair(band, work1, work2, n);
    // The end is found on the first response as filtered for this band, so the windows can differ
    // in length between bands.
    const int end = FindResponseEnd(work1, n, fs);
    // A response that seems to end early still gets a window up to LateLimit, as the larger length
    // wins. This also covers an end that lies before the start.
    const int wholeLength = CutWindow(start, std::max(static_cast<int>(LateLimit * fs), end - start), n);
    const int earlyLength = CutWindow(start, static_cast<int>(EarlyLimit * fs), n);
    const int lateStart = start + earlyLength;
    const int lateLength =
        CutWindow(lateStart, std::max(static_cast<int>((LateLimit - EarlyLimit) * fs), end - lateStart), n);

    IaccA[band] = windowIacc(start, wholeLength);
    IaccE[band] = windowIacc(start, earlyLength);
    IaccL[band] = windowIacc(lateStart, lateLength);
}

bool CLFData::Compute() {
    const int count = firstHeader_.NumSamples;
    const double fs = firstHeader_.SampleRate;
    if (!first_ || !second_ || count <= 0 || fs <= 0)
        return false;
    std::vector<float> work1, work2;
    try {
        work1.resize(static_cast<std::size_t>(count));
        work2.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        ShowMessage(kAllocationFailed);
        return false;
    }
    const int peak = FindPeakIndex(first_, count);
    const int onset = FindOnsetIndex(count, first_);
    // Timing follows the first, omnidirectional response alone. The start lies at most 1 ms before
    // its peak: at 48 kHz with the peak at 1000, an onset of 900 gives 952, while an onset of 970
    // is kept.
    const int start = std::max(onset, peak - static_cast<int>(0.001 * fs));
    if ((count - start) / fs < 0.08) {
        ShowMessage("The IR length behind maximun < 80ms!");
        return false;
    }
    for (int band = 0; band < kSpatialBandCount; ++band)
        ComputeBand(band, start, work1.data(), work2.data());
    return true;
}

void CLFData::ComputeBand(int band, int start, float* work1, float* work2) {
    const int count = firstHeader_.NumSamples;
    const double fs = firstHeader_.SampleRate;
    FilterBandPair(band, work1, work2, count);
    // Rounding may put the 80 ms end one sample past a response that only just holds it.
    const int end = std::min(count, start + static_cast<int>(std::lround(WindowEnd * fs)));
    // At 48 kHz the lateral sum begins 240 samples after the start and both sums stop at 3840. The
    // limit to end keeps the start of the lateral window inside the response.
    const int lateralStart = std::min(end, start + static_cast<int>(std::lround(WindowStart * fs)));
    double omni = 0, lateral = 0, cosine = 0;
    for (int i = start; i < end; ++i)
        omni += static_cast<double>(work1[i]) * work1[i];
    for (int i = lateralStart; i < end; ++i) {
        lateral += static_cast<double>(work2[i]) * work2[i];
        // The magnitude is taken per sample, so products of opposite sign add up instead of
        // cancelling.
        cosine += std::fabs(static_cast<double>(work1[i]) * work2[i]);
    }
    // Both results share the omnidirectional energy from the start on, including the first 5 ms
    // that the lateral sums leave out.
    LF[band] = Ratio(lateral, omni);
    LFC[band] = Ratio(cosine, omni);
}
