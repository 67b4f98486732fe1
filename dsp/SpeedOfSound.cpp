// dsp/SpeedOfSound.cpp — speed of sound with the water vapour of humid air.
#include "dsp/SpeedOfSound.h"

#include <cmath>

double WaterVapourConcentration(double temperatureC, double relativeHumidity, double pressureRatio) {
    const double t = temperatureC + 273.15;
    const double c = 4.6151 - 6.8346 * std::pow(273.16 / t, 1.261);
    // Humidity goes in as a percentage, so the result is one too: 20 °C, 50 and ratio 1 give c ≈
    // -1.637 and h ≈ 1.15.
    return relativeHumidity * std::pow(10.0, c) / pressureRatio;
}

double SpeedOfSound(double temperatureC, double relativeHumidity, double pressureRatio) {
    const double t = temperatureC + 273.15;
    const double h = WaterVapourConcentration(temperatureC, relativeHumidity, pressureRatio);
    // Dividing by 100 turns h from percent into a fraction; 20 °C at 50 % gives about 343.9 m/s,
    // against 343.2 dry.
    return 331.3 * (1.0 + 0.162 * h / 100.0) * std::sqrt(t / 273.16);
}
