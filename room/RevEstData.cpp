// room/RevEstData.cpp — band plans and the per-band chain of the decay kernel.
#include "room/RevEstData.h"

#include "core/MeterSettingsRecords.h"
#include "core/PirHeader.h"
#include "core/SampleBuffers.h"
#include "dsp/BandFilters.h"
#include "platform/UserMessages.h"
#include "room/DecayKernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Evaluates one response in every band of an octave or third-octave plan and keeps the results in
// arrays indexed by band, where index 0 with centre 0 is the unfiltered wideband. SetBandMode
// copies a plan into the record; ComputeAllBands cuts it to the sampling rate, runs ComputeBand on
// one shared work buffer and then forms the ratios from T20. ComputeBand rewrites that buffer in
// place, from samples to squares to decay curve, so clarity, definition and centre time must be
// taken before the integration and the decay times after it.
struct BandPlan {
    int count;
    double centres[CRevEstData::kMaxBands];
};

// In each plan the count must equal the number of listed centres, and the centres after the
// leading 0 must rise, because ComputeAllBands cuts at the first one too high. The longest plan
// fills all kMaxBands slots.
const BandPlan kOctave = {7, {0, 125, 250, 500, 1000, 2000, 4000}};
const BandPlan kOctaveExtended = {9, {0, 63, 125, 250, 500, 1000, 2000, 4000, 8000}};
const BandPlan kThird = {19, {0, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000, 2500,
                              3150, 4000, 5000}};
const BandPlan kThirdExtended = {23, {0, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600,
                                      2000, 2500, 3150, 4000, 5000, 6300, 8000}};

// First index from `from` up to end - 1 below `level`; end - 1 when none.
int FirstBelow(const float* curve, int from, int end, double level) {
    for (int i = from; i < end; ++i)
        if (curve[i] < level) return i;
    return end - 1;
}

struct RangePoints {
    int start, userEnd, t20End, t30End;
};

RangePoints FindRange(const float* curve, int from, int end, double userRange) {
    // An onset at or past the end leaves nothing to search; returning here keeps curve[from] from
    // being read outside the range.
    if (from >= end) return {from, end - 1, end - 1, end - 1};
    int j = from;
    for (int i = from; i < end; ++i)
        if (curve[i] < curve[from] - 5.0) { j = i; break; }
    // The end levels count from the start point, not from the onset. With the onset at 0 dB and
    // the start at -5.1 dB, T20 ends below -25.1 dB and T30 below -35.1 dB. If the curve never
    // falls 5 dB, the start stays at the onset.
    return {j, FirstBelow(curve, j, end, curve[j] - userRange), FirstBelow(curve, j, end, curve[j] - 20.0),
            FirstBelow(curve, j, end, curve[j] - 30.0)};
}

// The ratio of two band pairs' T20 over 500 Hz and 1 kHz; `checkValid` zeroes it when a
// present band has not been computed.
double T20Ratio(const CRevEstData& d, double f1, double f2, bool checkValid) {
    double top = 0, bottom = 0;
    for (int i = 0; i < d.nBands; ++i) {
        const double f = d.freq[i];
        // Exact comparison works because the centres are plain copies of the plan's whole numbers.
        if (f != f1 && f != f2 && f != 500 && f != 1000) continue;
        if (checkValid && !d.valid[i]) return 0.0;
        (f == f1 || f == f2 ? top : bottom) += d.t20[i];
    }
    return bottom == 0.0 ? 0.0 : top / bottom;
}

} // namespace

void TakeShorterDecayTime(double second, double secondR, double& time, double& r) {
    // A first time of 0 also stays, since no positive time is smaller. With 0.30 s in place, 0.25
    // s replaces it and 0.35 s does not.
    if (second > 0.0 && second < time) {
        time = second;
        r = secondR;
    }
}

CRevEstData::CRevEstData() {
    SetBandMode(3, 1);
    // The method is taken once, at construction; a later change in the settings reaches this
    // record only if its owner assigns noiseMethod again.
    noiseMethod = GetAcEstSettings()->Method;
}

void CRevEstData::Clear() {
    // Only the flags are reset. The numbers, the plan and the band count stay, so an entry means
    // something only while its flag is set.
    std::fill(std::begin(valid), std::end(valid), 0);
    name.clear();
    colorIndex = 0;
}

void CRevEstData::SetBandMode(int perOctave, int extended) {
    bandsPerOctave = perOctave;
    extendedRange = extended;
    const BandPlan& plan = perOctave == 1 ? (extended ? kOctaveExtended : kOctave)
                                          : (extended ? kThirdExtended : kThird);
    nBands = plan.count;
    // Results and flags are not touched, so after a change of plan they still belong to the old
    // centres until the bands are computed again or Clear is called.
    std::copy(plan.centres, plan.centres + plan.count, freq);
}

bool CRevEstData::ComputeAllBands(const float* response, const PirHeader& header) {
    const SampleWork work = AllocateSampleWork(static_cast<size_t>(std::max(0, header.NumSamples)));
    if (!work) {
        ShowMessage("Memory allocation failed!");
        return false;
    }
    // The upper edge is centre * 2^(1/2) for octaves and centre * 2^(1/6) for thirds. At 16000 Hz
    // the 4 kHz octave ends at 5657 Hz and stays, while 8 kHz would end at 11314 Hz, above 8000,
    // so nBands becomes 8. The loop starts at 1 because wideband has no edge.
    const double edge = std::pow(2.0, 1.0 / (2.0 * (bandsPerOctave == 1 ? 1 : 3)));
    for (int i = 1; i < nBands; ++i)
        if (edge * freq[i] > header.SampleRate / 2.0) { nBands = i; break; }
    for (int i = 0; i < nBands; ++i) ComputeBand(i, work.get(), header, response);
    ComputeBassRatio();
    ComputeTrebleRatio();
    return true;
}

void CRevEstData::ComputeBassRatio() { bassRatio = T20Ratio(*this, 125, 250, true); }
void CRevEstData::ComputeTrebleRatio() { trebleRatio = T20Ratio(*this, 2000, 4000, false); }

void CRevEstData::ComputeBand(int band, float* work, const PirHeader& header, const float* response) {
    const int n = header.NumSamples;
    const float fs = static_cast<float>(header.SampleRate);
    const float fc = static_cast<float>(freq[band]);
    const int b = bandsPerOctave == 1 ? 1 : 3;

    std::memcpy(work, response, sizeof(float) * static_cast<size_t>(n));
    SquareSamples(work, n);
    // A silent or empty response has no onset or decay to measure. It gets zeros and counts as
    // computed.
    if (std::none_of(work, work + n, [](float e) { return e > 1e-20f; })) {
        tUser[band] = rUser[band] = t30[band] = rT30[band] = t20[band] = rT20[band] = 0.0;
        edt[band] = c80[band] = c50[band] = d50[band] = ts[band] = 0.0;
        valid[band] = 1;
        return;
    }
    const int m = FindOnsetIndex(n, work);

    // Squaring has destroyed the samples, so the filter needs a fresh copy.
    std::memcpy(work, response, sizeof(float) * static_cast<size_t>(n));
    if (fc != 0.0f) FilterBand(work, n, b, fc, fs);
    SquareSamples(work, n);
    // The band's onset may not come before that of the unfiltered response: with 480 unfiltered
    // and 455 filtered, 480 is used.
    const int u = std::max(FindOnsetIndex(n, work), m);

    // Besides returning the tail length this prepares the integration below, which takes no
    // arguments; the two calls belong together in this order.
    const int tail = EstimateNoiseTail(work, n, noiseMethod, fs, fc);
    int end = n - tail;
    if (u < end) end = n;
    c80[band] = Clarity80(header, work, u);
    c50[band] = Clarity50(header, work, u);
    d50[band] = Definition50(header, work, u);
    ts[band] = CentreTime(header, work, m, end);
    IntegrateDecayFromEstimate();

    const RangePoints range = FindRange(work, u, end, userRange);
    edt[band] = EarlyDecayTime(header, work, u);
    tUser[band] = DecayTimeBetween(header, work, range.userEnd, range.start, rUser[band]);
    t20[band] = DecayTimeBetween(header, work, range.t20End, range.start, rT20[band]);
    t30[band] = DecayTimeBetween(header, work, range.t30End, range.start, rT30[band]);

    // A short low-band decay is dominated by the filter's own ringing; the time-reversed
    // filter rings before the response instead, so its decay may be the shorter, truer one.
    const double ringing = b == 3 ? 64.0 : 21.333334;
    // For thirds at 125 Hz the limit is 64 / 125 = 0.512 s, for octaves 0.171 s. The test for a
    // positive centre keeps wideband out and prevents a division by zero.
    if (fc > 0.0f && fc < 2000.0f && t20[band] < ringing / fc) {
        std::memcpy(work, response, sizeof(float) * static_cast<size_t>(n));
        FilterBandReverse(work, n, b, fc, fs);
        SquareSamples(work, n);
        EstimateNoiseTail(work, n, noiseMethod, fs, fc);
        IntegrateDecayFromEstimate();
        // The search starts at 0 and not at the onset, since the reversed filter's ringing lies
        // before it. Only the decay times are revised; clarity, definition and centre time keep
        // their first-pass values.
        const RangePoints reversed = FindRange(work, 0, end, userRange);
        // A failed fit gives 0; each correlation stays with the time it belongs to.
        double edtR = 0; // EDT keeps no correlation
        TakeShorterDecayTime(EarlyDecayTime(header, work, 0), 0.0, edt[band], edtR);
        double r = 0;
        double second = DecayTimeBetween(header, work, reversed.t30End, reversed.start, r);
        TakeShorterDecayTime(second, r, t30[band], rT30[band]);
        second = DecayTimeBetween(header, work, reversed.t20End, reversed.start, r);
        TakeShorterDecayTime(second, r, t20[band], rT20[band]);
        second = DecayTimeBetween(header, work, reversed.userEnd, reversed.start, r);
        TakeShorterDecayTime(second, r, tUser[band], rUser[band]);
    }
    valid[band] = 1;
}
