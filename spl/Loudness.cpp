// spl/Loudness.cpp — main loudness of the critical bands, their upper slopes, and the
// integration over the critical-band rate.
#include "spl/Loudness.h"

#include "spl/LoudnessTables.h"

#include <algorithm>
#include <cmath>

namespace {

// The results of the last ComputeLoudness; the meters copy them right after the call.
double g_mainLoudness[kMainLoudnessValues];
double g_specificLoudness[kSpecificLoudnessValues];

// Levels of the three lowest critical bands from the corrected intensities of 25 .. 250 Hz.
void LowCriticalBandLevels(const double* levels, double* criticalBandLevels) {
    double intensity[kLowBands];
    for (int i = 0; i < kLowBands; ++i) {
        int range = 0;
        while (range < kLowBandRanges - 1 &&
               levels[i] > LowRangeLimits[range] - LowBandReductions[range][i])
            ++range;
        intensity[i] = std::pow(10.0, (levels[i] + LowBandReductions[range][i]) / 10);
    }
    const double sums[3] = {
        intensity[0] + intensity[1] + intensity[2] + intensity[3] + intensity[4] + intensity[5],
        intensity[6] + intensity[7] + intensity[8], intensity[9] + intensity[10]};
    // A sum of zero (a band at minus infinity) leaves the critical band far below threshold.
    for (int k = 0; k < 3; ++k)
        criticalBandLevels[k] = sums[k] > 0 ? 10 * std::log10(sums[k]) : -HUGE_VAL;
}

}  // namespace

void ComputeMainLoudness(const double* levels, double* mainLoudness, int diffuse) {
    double bandLevel[kCriticalBands];
    LowCriticalBandLevels(levels, bandLevel);
    for (int i = 3; i < kCriticalBands; ++i) bandLevel[i] = levels[i + 8];  // 315 Hz .. 12.5 kHz

    for (int i = 0; i < kCriticalBands; ++i) {
        double level = bandLevel[i] - EarTransmission[i];
        if (diffuse) level += DiffuseFieldDifference[i];
        double loudness = 0;
        const double threshold = ThresholdInQuiet[i];
        if (level > threshold) {
            level -= CriticalBandAdaptation[i];
            loudness = 0.0635 * std::pow(10.0, 0.025 * threshold) *
                       (std::pow(0.75 + 0.25 * std::pow(10.0, 0.1 * (level - threshold)), 0.25) - 1);
            if (loudness < 0) loudness = 0;
        }
        mainLoudness[i] = loudness;
    }
    const double lowestBandFactor = 0.4 + 0.32 * std::pow(mainLoudness[0], 0.2);
    if (lowestBandFactor < 1) mainLoudness[0] *= lowestBandFactor;
    mainLoudness[kCriticalBands] = 0;
}

double IntegrateSpecificLoudness(const double* mainLoudness, double* specific) {
    double total = 0, lowerRate = 0, lowerLoudness = 0;
    double nextRate = 0.1;  // grows by repeated addition so that it meets every 0.1 Bark step
    int k = 0, slopeRange = 0;
    auto emit = [&](double value) {
        if (specific && k < kSpecificLoudnessValues) specific[k] = value;
        ++k;
        nextRate += 0.1;
    };
    for (int i = 0; i < kMainLoudnessValues; ++i) {
        // The margin lets the last 0.1 Bark step of each band land inside it despite rounding.
        const double upperRate = CriticalBandUpperLimits[i] + 0.0001;
        const int group = std::min(std::max(i - 1, 0), kSlopeGroups - 1);
        const double bandLoudness = mainLoudness[i];
        do {
            double rate, loudness;
            if (lowerLoudness > bandLoudness) {  // falling slope
                const double steepness = UpperSlopeSteepness[slopeRange][group];
                loudness = std::max(SlopeRangeLimits[slopeRange], bandLoudness);
                double width = (lowerLoudness - loudness) / steepness;
                rate = lowerRate + width;
                if (!(upperRate >= rate)) {
                    rate = upperRate;
                    width = upperRate - lowerRate;
                    loudness = lowerLoudness - width * steepness;
                }
                total += width * (lowerLoudness + loudness) / 2;
                while (nextRate <= rate) emit(lowerLoudness - (nextRate - lowerRate) * steepness);
            } else {  // flat at the band's core loudness
                if (lowerLoudness < bandLoudness) {
                    slopeRange = kSlopeRanges - 1;
                    for (int j = 0; j < kSlopeRanges - 1; ++j)
                        if (SlopeRangeLimits[j] < bandLoudness) {
                            slopeRange = j;
                            break;
                        }
                }
                rate = upperRate;
                loudness = bandLoudness;
                total += loudness * (rate - lowerRate);
                while (nextRate <= rate) emit(loudness);
            }
            while (slopeRange < kSlopeRanges - 1 && SlopeRangeLimits[slopeRange] >= loudness)
                ++slopeRange;
            lowerRate = rate;
            lowerLoudness = loudness;
        } while (lowerRate < upperRate);
    }
    return std::max(total, 0.0);
}

double ComputeLoudness(const double* levels, int diffuse) {
    ComputeMainLoudness(levels, g_mainLoudness, diffuse);
    return IntegrateSpecificLoudness(g_mainLoudness, g_specificLoudness);
}

const double* GetSpecificLoudness() { return g_specificLoudness; }

double SoneToPhon(double sone) {
    if (sone < 0) sone = 0;
    if (sone >= 1) return 40 + 10 * std::log2(sone);
    return 40 * std::pow(sone + 0.0005, 0.35);
}
