// dsp/MathConstants.h — pi and two pi in the precisions the code computes in.
#pragma once

#include <numbers>

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2 * std::numbers::pi;
inline constexpr float kPiF = std::numbers::pi_v<float>;
inline constexpr float kTwoPiF = 2 * std::numbers::pi_v<float>;
