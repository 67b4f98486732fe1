// dsp/SpeedOfSound.h — the speed of sound in air from its temperature, humidity and pressure.
#pragma once

// The molar concentration of water vapour in %, as ISO 9613-1 gives it: with T = t + 273.15 K,
// h = hr * 10^(4.6151 - 6.8346 (273.16 / T)^1.261) / p.
double WaterVapourConcentration(double temperatureC, double relativeHumidity, double pressureRatio);

// m/s: c = 331.3 (1 + 0.162 h / 100) sqrt(T / 273.16), h from WaterVapourConcentration;
// `pressureRatio` is the ambient pressure over 101.325 kPa (the environment data use 1).
double SpeedOfSound(double temperatureC, double relativeHumidity, double pressureRatio);
