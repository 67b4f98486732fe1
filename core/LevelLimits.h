// core/LevelLimits.h — the range of levels a record file may hold: finite and within
// ±200 dB, the floor the generator and the meters write for a silent band. A read value
// beyond it was not written by a measurement, and its powers (10^(L/10)) and sums would
// overflow into infinities in every analysis and export that follows.
#pragma once

#include "dsp/CurveLevels.h"

#include <cmath>

inline constexpr double kLevelLimitDb = kMaxCurveLevelDb;

inline bool UsableLevel(double db) { return std::isfinite(db) && std::fabs(db) <= kLevelLimitDb; }

// An impedance magnitude in ohms under the same rule: 200 dB re 1 ohm. A larger one comes from
// no measurement, and fitting a graph's axis to it overflows the axis's ticks.
inline constexpr double kImpedanceLimitOhm = 1e10;

inline bool UsableImpedance(double ohm) { return std::isfinite(ohm) && std::fabs(ohm) <= kImpedanceLimitOhm; }

template <typename T>
bool AllUsableLevels(const T* levels, long count) {
    for (long i = 0; i < count; ++i)
        if (!UsableLevel(double(levels[i])))
            return false;
    return true;
}

template <typename T>
bool AllFiniteValues(const T* values, long count) {
    for (long i = 0; i < count; ++i)
        if (!std::isfinite(double(values[i])))
            return false;
    return true;
}
