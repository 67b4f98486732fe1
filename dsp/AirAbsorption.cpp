// dsp/AirAbsorption.cpp — ISO 9613-1 relaxation frequencies and attenuation coefficient.
#include "dsp/AirAbsorption.h"

#include "dsp/SpeedOfSound.h"

#include <cmath>

// Reduces one state of the air to factors that AttenuationNp combines per frequency; until it
// runs, both relaxation factors are zero and only the classical term counts.
void CAirAbsorption::SetConditions(double temperatureC, double relativeHumidity, double pressureRatio) {
    T = temperatureC + 273.15;
    hr = relativeHumidity;
    pr = pressureRatio;
    Tr = T / 293.15;
    TrSqrt = std::sqrt(Tr);
    TrPowMinus3 = 1.0 / (Tr * Tr * Tr);
    prClassical = pressureRatio;
    const double h = WaterVapourConcentration(temperatureC, relativeHumidity, pressureRatio);
    frO = pr * (24.0 + 40400.0 * h * (0.02 + h) / (0.391 + h));
    frN = pr / TrSqrt * (9.0 + 280.0 * h * std::exp(-4.17 * (std::pow(Tr, -1.0 / 3.0) - 1.0)));
    nitrogenFactor = 0.1068 * std::exp(-3352.0 / T);
    oxygenFactor = 0.01275 * std::exp(-2239.1 / T);
}

double CAirAbsorption::AttenuationNp(double frequency) const {
    const double f2 = frequency * frequency;
    // Well below frO the oxygen part of the result grows with f2; far above, it levels off near
    // oxygenFactor * frO, before the temperature factors. Nitrogen does the same around frN.
    const double relaxation = oxygenFactor / (frO + f2 / frO) + nitrogenFactor / (frN + f2 / frN);
    return f2 * TrSqrt * (1.84e-11 / prClassical + TrPowMinus3 * relaxation);
}

double CAirAbsorption::SpeedOfSound() const {
    // The concentration is not kept by SetConditions, so it is computed again from the stored
    // state.
    const double h = WaterVapourConcentration(T - 273.15, hr, pr);
    return 331.0 * (1.0 + 0.165 * h / 100.0) * std::sqrt(T / 273.16);
}
