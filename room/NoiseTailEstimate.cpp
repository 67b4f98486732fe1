// room/NoiseTailEstimate.cpp — iterative background-noise estimate on interval energies, and the
// integration that follows it.
#include "room/DecayKernel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Finds where a decay sinks into its background noise, then integrates the decay into a level
// curve in dB. EstimateNoiseTail sums the energy into intervals, fits a line to the falling part
// and takes the crossing with the noise level, refining both in turn. It leaves its findings, with
// the pointer to the caller's buffer, in the shared current estimate. IntegrateDecayFromEstimate
// reads that estimate and overwrites the same buffer, so it must run second, while the buffer
// still exists.
double Level(double energy) { return 10.0 * std::log10(energy); }

// trunc(x + 0.5) kept inside int range: a nearly flat line sends the crossing far away.
int RoundToInterval(double x) { return static_cast<int>(std::clamp(x + 0.5, -1e9, 1e9)); }

// The strict comparison makes the earliest of equal maxima win; the range must hold at least one
// interval.
int FirstMax(const std::vector<double>& e, int from, int to) {
    int k = from;
    for (int i = from + 1; i < to; ++i)
        if (e[i] > e[k]) k = i;
    return k;
}

int FirstMin(const std::vector<double>& e, int from, int to) {
    int k = from;
    for (int i = from + 1; i < to; ++i)
        if (e[i] < e[k]) k = i;
    return k;
}

double Mean(const std::vector<double>& e, int from, int to) {
    if (to <= from) return 0.0;
    double sum = 0.0;
    for (int i = from; i < to; ++i) sum += e[i];
    return sum / (to - from);
}

void IntervalEnergies(const float* energy, int count, int samples, std::vector<double>& e) {
    e.assign(static_cast<size_t>(count), 0.0);
    for (int k = 0; k < count; ++k)
        for (int i = k * samples; i < (k + 1) * samples; ++i) e[k] += energy[i];
}

} // namespace

int EstimateNoiseTail(float* e, int n, int method, float fs, float fc) {
    NoiseEstimate& est = CurrentNoiseEstimate();
    const int length = TrimRisingTail(e, n, fs);
    // Filled before the length test, so that even the early return leaves an estimate the
    // integration can use.
    est = NoiseEstimate{e, length, method, fs, 0, length - 1, length, 0.0};
    if (length < 2 * 32) return 0; // fewer samples than intervals: nothing to estimate

    const double intervalSeconds = fc < 100 ? 0.072 : fc < 200 ? 0.04 : fc < 300 ? 0.02 : 0.01;
    // Two seconds at 48 kHz with fc = 500 give 2 / 0.01 = 200 intervals of 480 samples.
    const int rawCount = static_cast<int>((length / fs) / intervalSeconds);
    int count = std::clamp(rawCount, 32, 2048);
    int s = length / count;
    // These last samples belong to no interval, so they are added back to the returned tail
    // lengths.
    int rem = length - count * s;
    std::vector<double> E;
    IntervalEnergies(e, count, s, E);
    const int kmax = FirstMax(E, 0, count);
    est.peakStart = kmax * s;

    // The early exits keep these values: the tail is then zero for method 2, and otherwise about
    // half an interval plus the remainder.
    int crossing = count - 1, levelPoint = count - 1, noisePoint = count, fitStart = kmax;
    const int kmin = FirstMin(E, kmax, count);
    // The first test also protects the index kmax + 1 in the second.
    bool earlyExit = kmax == count - 1 || E[kmax + 1] < 1e-10;
    if (!earlyExit && kmax + 6 < count) {
        bool allQuiet = true;
        // A ratio of 100 is 20 dB: if the six intervals after the peak are all that far down,
        // there is no slope to fit.
        for (int i = 1; i <= 6; ++i) allQuiet = allQuiet && E[kmax] / E[kmax + i] > 100.0;
        earlyExit = allQuiet;
    }
    if (!earlyExit && E[kmin] > 1e-20 && Level(E[kmax]) - Level(E[kmin]) < 10.0) earlyExit = true;

    if (!earlyExit) {
        const int k90 = (9 * length / 10) / s;
        // Starting no later than nine tenths of the record leaves the noise mean at least roughly
        // the last tenth.
        const int kn = std::min(kmin, k90);
        double noise = Mean(E, kn, count);
        double noiseLevel = Level(noise);
        int kc1 = kn;
        for (int k = kmax; k < kn && k < count; ++k)
            if (E[k] < 3.2 * noise) { kc1 = k; break; }
        // Too few intervals between peak and noise for a line: the tail is measured from kc1, and
        // tau stays as initialised.
        if (kc1 - kmax < 4) {
            const int after = count - kc1 - 1;
            const int tail = after * s + rem - (after > 0 ? s / 2 : 0);
            est.crossPoint = length - tail + s;
            est.noiseStart = length - tail + 2 * s;
            return tail;
        }
        double a = 0, b = 0, r = 0;
        fitStart = kmax + 1;
        levelPoint = kc1;
        if (!FitLineDb(E.data() + kmax + 1, 1.0, kc1 - kmax, a, b, r)) {
            crossing = noisePoint = kc1;
        } else {
            // Solves a + b * x = noise level for x. With a = -10, b = -2 and noise at -50 dB the
            // crossing lies 20 intervals on, and the point 10 dB below the noise 25 on.
            const int kc = kmax + 1 + RoundToInterval((noiseLevel - a) / b);
            const int k10 = kmax + 1 + RoundToInterval((noiseLevel - 10 - a) / b);
            crossing = kc;
            noisePoint = k10;
            if (kc < count - 1) {
                const double drop = Level(E[kmax + 1]) - Level(E[kc1]);
                // p is the number of intervals per 10 dB of decay: 160 intervals over 40 dB give
                // 40, which is halved twice to 10 while the count falls from 200 to 50.
                int p = drop > 0 ? static_cast<int>(10.0 * (kc1 - kmax - 1) / drop) : 1;
                // A p of zero would keep the doubling loop below running forever.
                p = std::max(p, 1);
                while (p < 3) { p *= 2; count *= 2; }
                while (p >= 20) { p /= 2; count /= 2; }
                count = std::clamp(std::min(count, rawCount), 32, 2048);
                const int oldS = s;
                s = length / count;
                rem = length - count * s;
                IntervalEnergies(e, count, s, E);
                const int kmax2 = FirstMax(E, 0, count);
                const int start = kmax2 == count - 1 ? kmax2 : kmax2 + 1;
                const int kmin2 = FirstMin(E, start, count);
                const int k90 = 9 * count / 10 - 1;
                // k10 counts old intervals and must be converted: 100 intervals of 480 samples
                // become 25 of 1920. The product needs 64 bits because k10 may be near 1e9.
                noisePoint = std::min(kmin2, static_cast<int>((static_cast<long long>(k10) * oldS) / s));
                fitStart = start;
                int previous = 0;
                // Each round takes the noise from the last crossing, refits the decay down to 5 dB
                // above it and moves the crossing; a repeated crossing ends the loop early.
                for (int round = 0; round < 4; ++round) {
                    noisePoint = std::max(start, std::min(noisePoint, k90));
                    noise = Mean(E, noisePoint, count);
                    noiseLevel = Level(noise);
                    levelPoint = noisePoint;
                    for (int k = start; k < noisePoint; ++k)
                        if (E[k] < 3.2 * noise) { levelPoint = k; break; }
                    if (levelPoint - start <= 0) { crossing = noisePoint = count - 1; break; }
                    if (!FitLineDb(E.data() + start, 1.0, levelPoint - start, a, b, r)) { crossing = levelPoint; break; }
                    crossing = std::clamp(start + RoundToInterval((noiseLevel - a) / b), start + 1, count - 1);
                    noisePoint = std::min(start + RoundToInterval((noiseLevel - 10 - a) / b), count - 1);
                    if (crossing == previous) break;
                    previous = crossing;
                }
            }
        }
    }

    if (noisePoint > count || noisePoint < 0) noisePoint = count;
    est.tau = 1e-6;
    int f = fitStart + 1;
    int m = levelPoint - f;
    // Skips the first quarter of a longer stretch, so the early decay does not set the slope: f =
    // 22 and m = 40 become f = 32 and m = 29.
    if (m > 7) { f += m / 4; m = levelPoint - f - 1; }
    double a = 0, b = 0, r = 0;
    if (m > 2 && FitLineDb(E.data() + f, static_cast<double>(s) / fs, m, a, b, r)) {
        // -60 / b is the time for a 60 dB fall, and ln(10^6) = 13.8155 turns it into the time
        // constant of exp(-t / tau). A slope of -60 dB/s gives about 0.072 s.
        est.tau = static_cast<float>(-60.0 / b) / 13.8155;
        // A poor fit falls back to a tiny tau, which makes the tail compensation in the
        // integration vanish.
        if (std::fabs(r) < 0.8) est.tau = 1e-6;
    }
    // A crossing extrapolated from a shallow fit may lie far beyond the record: count in 64
    // bits and hold the sample positions inside it (past the end means no noise tail).
    const auto toSample = [&](int interval) {
        return static_cast<int>(std::clamp<long long>(static_cast<long long>(interval) * s - s / 2, 0, length));
    };
    est.crossPoint = toSample(crossing);
    est.noiseStart = toSample(noisePoint);
    const int q = count - (method == 2 ? noisePoint : crossing);
    return q > 0 ? q * s - s / 2 + rem : 0;
}

void IntegrateDecayFromEstimate() {
    const NoiseEstimate& est = CurrentNoiseEstimate();
    float* e = est.energy;
    const int n = est.length;
    if (e == nullptr || n <= 0) return;
    int m = est.method;
    if (est.crossPoint < n && est.crossPoint > 95 * n / 100) m = 1;
    // Comes second so that it wins: a crossing within the first 0.1 s selects method 2 whatever
    // was chosen before.
    if (est.crossPoint < static_cast<int>(0.1f * est.fs)) m = 2;
    const int cross = std::clamp(est.crossPoint, 0, n);
    // Must be summed before the noise is subtracted and the tail zeroed, as it later limits the
    // compensation.
    double rawTail = 0.0;
    if (m == 1)
        for (int i = cross; i < n; ++i) rawTail += e[i];
    const int noiseStart = std::max(0, est.noiseStart);
    auto subtractNoise = [&] {
        double sum = 0.0;
        for (int i = noiseStart; i < n; ++i) sum += e[i];
        // Callers make sure noiseStart is below n, or this would divide by zero.
        const float mean = static_cast<float>(sum / (n - noiseStart));
        for (int i = 0; i < n; ++i) e[i] -= mean;
    };
    if ((m == 0 || m == 1) && est.crossPoint < n) {
        if (noiseStart < 9 * n / 10) subtractNoise();
        for (int i = cross; i < n; ++i) e[i] = 0.0f;
    } else if (m == 2 && noiseStart < n) {
        subtractNoise();
    }
    long double acc = 0.0L;
    for (int i = n - 1; i >= 0; --i) {
        acc += e[i];
        e[i] = static_cast<float>(acc);
    }
    const double total = static_cast<double>(acc);
    double k = 0.0;
    if (m == 1 && est.tau != 0.0) {
        // w is the share of an exponential decay left at the crossing, and w / (1 - w) relates it
        // to the energy before it. With tau = 0.0724 s and 0.5 s from the peak, w is about 0.001.
        const double w = std::exp(-((est.crossPoint - est.peakStart) / static_cast<double>(est.fs)) / est.tau);
        if (w < 1.0) k = w / (1.0 - w);
        if (total > 0.0) k = std::min(k, 0.95 * rawTail / total);
    }
    for (int i = 0; i < n; ++i) {
        const double ratio = total > 0.0 ? std::max(0.0f, e[i]) / total : 0.0;
        // The floor is tested before k is added, so the zeroed tail reads -100 dB rather than the
        // level of k.
        e[i] = ratio >= 1e-10 ? static_cast<float>(10.0 * std::log10(ratio + k)) : -100.0f;
    }
}
