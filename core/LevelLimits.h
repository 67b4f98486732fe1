// core/LevelLimits.h — the one rule for each quantity a file may hold, shared by every
// reader of that quantity: a level, an impedance magnitude, a frequency, a sampling rate.
// A value outside was not written by a measurement, and what follows it (powers, sums,
// logarithmic axes, reciprocals) would overflow into infinities.
#pragma once

#include "dsp/CurveLevels.h"

#include <cmath>

// Levels: finite and within ±200 dB, the floor the generator and the meters write for a
// silent band. Their powers (10^(L/10)) and sums then stay finite.
inline constexpr double kLevelLimitDb = kMaxCurveLevelDb;

inline bool UsableLevel(double db) { return std::isfinite(db) && std::fabs(db) <= kLevelLimitDb; }

// A ratio of two such levels, as a signal-to-noise ratio: their difference, up to twice the
// bound (a band whose noise lies at the -200 dB floor gives a ratio above 200 dB).
inline bool UsableLevelRatio(double db) { return std::isfinite(db) && std::fabs(db) <= 2 * kLevelLimitDb; }

// An impedance magnitude in ohms under the same rule: 200 dB re 1 ohm. A larger one comes from
// no measurement, and fitting a graph's axis to it overflows the axis's ticks.
inline constexpr double kImpedanceLimitOhm = 1e10;

inline bool UsableImpedance(double ohm) { return std::isfinite(ohm) && std::fabs(ohm) <= kImpedanceLimitOhm; }

// A frequency of a point or a band: from a hundred-thousandth of a hertz (below any bin of
// the longest record at the lowest rate) to 10 MHz (twenty times the highest rate). Every
// curve is drawn on a logarithmic axis, and the reports divide by 2·pi·f: 0, a negative
// value or a denormal (whose reciprocal overflows) has no place there. Floats, as the
// points are kept: a file that stores the bound itself passes.
inline constexpr float kLowestFrequencyHz = 1e-5f;
inline constexpr float kHighestFrequencyHz = 1e7f;

inline bool UsableFrequency(double hz) { return hz >= kLowestFrequencyHz && hz <= kHighestFrequencyHz; }

// A sampling rate: what the sound devices and the imports take, 1 kHz to 500 kHz.
inline constexpr int kLowestSampleRateHz = 1000;
inline constexpr int kHighestSampleRateHz = 500000;

inline bool UsableSampleRate(double hz) { return hz >= kLowestSampleRateHz && hz <= kHighestSampleRateHz; }

// A microphone's sensitivity in V/Pa: a normal positive float up to 10 V/Pa (1 for a line
// input). Levels in pascals divide by it or take its logarithm, and it is shown in mV/Pa:
// 0, -0, a denormal or a huge value would come out of them as an infinity.
inline constexpr double kLargestSensitivityVPerPa = 10;

inline bool UsableSensitivity(float vPerPa) {
    return std::isnormal(vPerPa) && vPerPa > 0 && vPerPa <= kLargestSensitivityVPerPa;
}

// The microphone sensitivity setting in mV/Pa, as the devices dialog takes it and as the
// calibration may estimate it: its thousandth is then a usable sensitivity in V/Pa.
inline constexpr float kLowestMicSensMvPerPa = 0.0001f;
inline constexpr float kHighestMicSensMvPerPa = 1000 * kLargestSensitivityVPerPa;

inline bool UsableMicSensSetting(double mvPerPa) {
    return mvPerPa >= kLowestMicSensMvPerPa && mvPerPa <= kHighestMicSensMvPerPa;
}

// Whether every one of `count` values passes `usable`.
template <typename T, typename Rule>
bool AllValuesPass(const T* values, long count, Rule usable) {
    for (long i = 0; i < count; ++i)
        if (!usable(double(values[i])))
            return false;
    return true;
}

template <typename T>
bool AllUsableLevels(const T* levels, long count) {
    return AllValuesPass(levels, count, UsableLevel);
}

template <typename T>
bool AllUsableFrequencies(const T* frequencies, long count) {
    return AllValuesPass(frequencies, count, UsableFrequency);
}

template <typename T>
bool AllFiniteValues(const T* values, long count) {
    return AllValuesPass(values, count, [](double v) { return std::isfinite(v); });
}
