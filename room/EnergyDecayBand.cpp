// room/EnergyDecayBand.cpp — the decay graph's evaluation of one band.
#include "room/EnergyDecayBand.h"

#include "core/PirHeader.h"
#include "dsp/BandFilters.h"
#include "room/DecayKernel.h"
#include "room/RevEstData.h"

#include <algorithm>
#include <cstring>

namespace {

// First index from `from` up to end - 1 below `level`; `notFound` when none.
int FirstBelow(const float* curve, int from, int end, double level, int notFound) {
    for (int i = from; i < end; ++i)
        if (curve[i] < level)
            return i;
    return notFound;
}

// Works on a copy, so `samples` stays unchanged for a second pass. A centre of 0 means the wide
// band and skips the filter. Squaring comes last because the filter needs the signed samples.
void BandEnergy(const float* samples, int n, const DecayBandSetup& s, float fs, bool reversed, float* out) {
    std::memcpy(out, samples, sizeof(float) * static_cast<std::size_t>(n));
    if (s.centre != 0.0f) {
        if (reversed)
            FilterBandReverse(out, n, s.bandsPerOctave, s.centre, fs);
        else
            FilterBand(out, n, s.bandsPerOctave, s.centre, fs);
    }
    SquareSamples(out, n);
}

// Energy curve, then the decay curve in place of the energy.
void Curves(float* decay, float* energy, int n, const DecayBandSetup& s, float fs, bool estimated) {
    // The energy curve has to be taken first, as the integration overwrites `decay`. With
    // `estimated` set, the latest EstimateNoiseTail call must have been made on this same buffer.
    EnergyCurveDb(decay, energy, n);
    if (estimated)
        IntegrateDecayFromEstimate();
    else
        IntegrateDecayWithTail(decay, n, s.tail, s.method, fs);
}

double NonNegative(double t) { return t < 0 ? 0 : t; }

}  // namespace

// `decay` and `energy` must each hold NumSamples floats. A negative setup.tail asks for an
// estimated noise tail. `cursor` and `marker` go both ways: a marker outside 0 .. n - 1 has both
// placed here, otherwise the caller's range is used as it stands.
DecayBandResults EvaluateDecayBand(const float* samples, const PirHeader& header, const DecayBandSetup& setup,
                                   float* decay, float* energy, int* cursor, int* marker) {
    DecayBandResults res;
    const int n = header.NumSamples;
    if (n < 1)
        return res;
    const float fs = static_cast<float>(header.SampleRate);
    std::memcpy(decay, samples, sizeof(float) * static_cast<std::size_t>(n));
    SquareSamples(decay, n);
    // A silent response gets flat curves at -100 dB and the default results, with cursor and
    // marker untouched.
    if (std::none_of(decay, decay + n, [](float e) { return e > 1e-20f; })) {
        std::fill(decay, decay + n, -100.0f);
        std::fill(energy, energy + n, -100.0f);
        return res;
    }
    const int broadOnset = FindOnsetIndex(n, decay);

    BandEnergy(samples, n, setup, fs, false, decay);
    // The band's onset may fall later than the wide-band one but not earlier.
    const int onset = std::max(FindOnsetIndex(n, decay), broadOnset);
    const bool estimated = setup.tail < 0;
    const int tail = estimated ? EstimateNoiseTail(decay, n, setup.method, fs, setup.centre) : setup.tail;
    int end = n - tail;
    if (onset < end)
        end = n;
    // These four need energy, so they come before Curves turns `decay` into dB. Centre time counts
    // from the wide-band onset, the ratios from the band's.
    res.c80 = Clarity80(header, decay, onset);
    res.c50 = Clarity50(header, decay, onset);
    res.d50 = Definition50(header, decay, onset);
    res.ts = CentreTime(header, decay, broadOnset, end);
    Curves(decay, energy, n, setup, fs, estimated);

    res.edt = EarlyDecayTime(header, decay, onset);
    // The default range starts 5 dB under the onset level and ends 10 dB lower, so from 0 dB it
    // spans about -5 to -15. If the lower level is not reached, marker becomes cursor + 1, too
    // short for a fit, and the time is 0.
    if (*marker < 0 || *marker >= n) {
        *cursor = FirstBelow(decay, onset, end, decay[std::min(onset, n - 1)] - 5.0, onset);
        const int from = std::clamp(*cursor, 0, n - 1);
        *marker = FirstBelow(decay, from, end, decay[from] - 10.0, *cursor + 1);
    }
    res.tUser = NonNegative(DecayTimeBetween(header, decay, *marker, *cursor, res.rUser));

    const int start = onset < end ? FirstBelow(decay, onset, end, decay[onset] - 5.0, onset) : onset;
    const int startClamped = std::clamp(start, 0, n - 1);
    // Both fits start 5 dB under the onset level, and their ends count from the level found there:
    // roughly -25 and -35 dB for an onset at 0. A level not reached ends the fit at end - 1, using
    // what decay there is.
    int t20End = FirstBelow(decay, start, end, decay[startClamped] - 20.0, end - 1);
    int t30End = FirstBelow(decay, start, end, decay[startClamped] - 30.0, end - 1);
    res.t20 = NonNegative(DecayTimeBetween(header, decay, t20End, start, res.rT20));
    res.t30 = NonNegative(DecayTimeBetween(header, decay, t30End, start, res.rT30));
    // Under 0.05 s, the user range takes over the T30 result and its coefficient.
    if (res.t30 < 0.05) {
        res.tUser = res.t30;
        res.rUser = res.rT30;
    }

    // A short low-band decay is dominated by the filter's own ringing; run backward, the
    // filter rings before the response instead.
    const double ringing = setup.bandsPerOctave == 3 ? 64.0 : 21.333334;
    // The limit shrinks as the centre rises: at 100 Hz it is 0.64 s for third octaves and about
    // 0.21 s otherwise.
    if (setup.centre > 0.0f && setup.centre < 2500.0f && res.t20 < ringing / setup.centre) {
        // The second pass overwrites both curves, so the caller receives the backward-filtered
        // ones, while the ratios and centre time stay from the first pass.
        BandEnergy(samples, n, setup, fs, true, decay);
        // Called for the shared estimate, which Curves integrates from; the returned length is
        // dropped and `end` stays as the first pass set it.
        if (estimated)
            EstimateNoiseTail(decay, n, setup.method, fs, setup.centre);
        Curves(decay, energy, n, setup, fs, estimated);
        double r = 0;
        const double user = DecayTimeBetween(header, decay, *marker, *cursor, r);
        const double userR = r;
        double edtR = 0;
        // This pass measures from index 0, not from the onset. EarlyDecayTime yields no
        // coefficient, so edtR only fills the parameter.
        TakeShorterDecayTime(EarlyDecayTime(header, decay, 0), 0.0, res.edt, edtR);
        const int j = FirstBelow(decay, 0, end, decay[0] - 5.0, 0);
        // Here a level not reached gives `end`, not end - 1. When that equals n, DecayTimeBetween
        // refuses it and the time is 0.
        t20End = FirstBelow(decay, j, end, decay[j] - 20.0, end);
        t30End = FirstBelow(decay, j, end, decay[j] - 30.0, end);
        double r30 = 0, r20 = 0;
        const double t30 = DecayTimeBetween(header, decay, t30End, j, r30);
        const double t20 = DecayTimeBetween(header, decay, t20End, j, r20);
        // The 0.05 s rule again, except that a T30 of 0 now leaves the user range's own time in
        // use.
        if (t30 > 0 && t30 < 0.05)
            TakeShorterDecayTime(t30, r30, res.tUser, res.rUser);
        else
            TakeShorterDecayTime(user, userR, res.tUser, res.rUser);
        TakeShorterDecayTime(t30, r30, res.t30, res.rT30);
        TakeShorterDecayTime(t20, r20, res.t20, res.rT20);
    }
    return res;
}
