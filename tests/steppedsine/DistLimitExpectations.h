// tests/steppedsine/DistLimitExpectations.h — what the distortion-limited level search must
// find for a device whose THD at each level is known in closed form.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

// THD in % against the fundamental of y = x + b·x³ driven by a sine of peak 10^(L/20):
// the fundamental is a + 3ba³/4 and the third harmonic ba³/4.
inline std::function<double(double)> CubicLawThd(double b) {
    return [b](double levelDb) {
        const double a = std::pow(10.0, levelDb / 20);
        return 100 * (b * a * a * a / 4) / (a + 0.75 * b * a * a * a);
    };
}

// The level each of `frequencies` ends on when the THD does not depend on the frequency:
// from the first grid level (-range - 1 dB) climb while at or below the limit, or descend
// while above it, by `step`, never above -1 dB nor below the start; the next frequency
// starts where the last ended.
inline std::vector<float> PredictedDistLimitLevels(const std::function<double(double)>& thdPercent, double limit,
                                                   double range, double step, int frequencies) {
    const double low = -range - 1, high = -1;
    double level = low;
    std::vector<float> levels;
    for (int f = 0; f < frequencies; ++f) {
        if (thdPercent(level) < limit)
            while (thdPercent(level) <= limit && level + step <= high + 1e-9)
                level += step;
        else if (thdPercent(level) > limit)
            while (thdPercent(level) > limit && level - step >= low - 1e-9)
                level -= step;
        levels.push_back(static_cast<float>(level));
    }
    return levels;
}
