// analyser/GraphLimits.h — the limits within which the spectrum and transfer-function graphs
// keep their level and frequency axes (no wx).
#pragma once

inline constexpr float kMaxTop = 200;          // dB, the highest top of a level axis
inline constexpr float kMinRange = 0.1f;       // dB
inline constexpr float kMaxRange = 200;        // dB
inline constexpr float kMinFrequency = 0.1f;   // Hz, the lowest low end of a frequency axis
inline constexpr float kMaxFrequency = 100000; // Hz
