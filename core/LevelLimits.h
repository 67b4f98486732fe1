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

// An impedance magnitude in ohms: 0 up to 10^30. The bound keeps the arithmetic on curves
// finite (the sum of two, products with 2·pi·f, the fits' squares in double); it does not judge
// the load: open terminals read as 10^11 ohm and more. The dividers of the measurements give at
// most 10^25 (a 1 Mohm reference over the smallest difference they take) and hold what cable
// compensation adds, as the sum of two curves is held, at the bound. A magnitude is never
// negative. A float, as the points are kept: a file that stores the bound itself passes.
inline constexpr float kImpedanceLimitOhm = 1e30f;

inline bool UsableImpedance(double ohm) { return ohm >= 0 && ohm <= kImpedanceLimitOhm; }

// A magnitude as a measurement or an operation on two curves stores it: beyond the bound (or
// NaN from an infinite cable setting) it is the bound.
inline float HeldImpedance(double ohm) { return ohm < kImpedanceLimitOhm ? static_cast<float>(ohm) : kImpedanceLimitOhm; }

// A phase in degrees: within one turn either way, whichever range a program wraps its angles
// into (-180..180 or 0..360). Every writer wraps its phases; a larger one comes from no
// measurement, and the exports would print it with thirty digits.
inline constexpr double kPhaseLimitDeg = 360;

inline bool UsablePhase(double degrees) { return std::fabs(degrees) <= kPhaseLimitDeg; }

// Levels a calibrated live meter measures, and the sums and speech levels derived from them.
// The calibrations the Audio devices dialog takes (full scale, external gain, microphone
// sensitivity, the right channel's difference) shift a band from its level re full scale by
// -176 to +464 dB, and a floating-point input has no full scale at all, so the records and
// text files of such levels take ±1000 dB: the bound keeps their arithmetic finite (the
// power of a ratio of two of them, 10^200, still fits a double), it does not judge the
// sound. A writer of these files holds each level to it where it is measured, summed or
// derived.
inline constexpr double kMeterLevelLimitDb = 1000;

inline bool UsableMeterLevel(double db) { return std::isfinite(db) && std::fabs(db) <= kMeterLevelLimitDb; }

// A difference of two meter levels, as a signal-to-noise ratio: up to twice the bound (a signal at
// its top over a noise at its bottom).
inline bool UsableMeterLevelRatio(double db) { return std::isfinite(db) && std::fabs(db) <= 2 * kMeterLevelLimitDb; }

// A meter level held to the bound; a NaN, which no sum of energies gives, to the floor.
inline double HeldMeterLevel(double db) {
    if (!(db >= -kMeterLevelLimitDb))
        return -kMeterLevelLimitDb;
    return db > kMeterLevelLimitDb ? kMeterLevelLimitDb : db;
}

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

// Frequencies of a curve never fall (equal neighbours pass): the cursor search and the lines
// between points take them in order. One rule for every curve file that keeps points in order.
template <typename T>
bool FrequenciesNeverFall(const T* frequencies, long count) {
    for (long i = 1; i < count; ++i)
        if (frequencies[i] < frequencies[i - 1])
            return false;
    return true;
}

template <typename T>
bool AllUsablePhases(const T* phases, long count) {
    return AllValuesPass(phases, count, UsablePhase);
}

template <typename T>
bool AllFiniteValues(const T* values, long count) {
    return AllValuesPass(values, count, [](double v) { return std::isfinite(v); });
}
