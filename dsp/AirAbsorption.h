// dsp/AirAbsorption.h — atmospheric absorption of sound (ISO 9613-1) for one state of the air.
#pragma once

// One state of the air: the relaxation frequencies and exponential factors are computed once
// in SetConditions, so AttenuationNp can be called per frequency bin cheaply.
class CAirAbsorption {
public:
    // Temperature in °C, relative humidity in %, pressure ratio pa / 101.325 kPa.
    void SetConditions(double temperatureC, double relativeHumidity, double pressureRatio);

    // Absorption coefficient in nepers per metre (times 8.686 it is ISO 9613-1's dB/m).
    double AttenuationNp(double frequency) const;

    // m/s in the stored state: 331.0 (1 + 0.165 h / 100) sqrt(T / 273.16). The constants
    // differ from the free SpeedOfSound on purpose: the scale-model conversion uses these.
    double SpeedOfSound() const;

private:
    double T = 293.15;
    double hr = 50.0;
    double pr = 1.0;
    double Tr = 1.0;
    double TrSqrt = 1.0;
    double TrPowMinus3 = 1.0;
    double prClassical = 1.0;
    double frO = 1.0;
    double frN = 1.0;
    double nitrogenFactor = 0.0; // 0.1068 exp(-3352 / T)
    double oxygenFactor = 0.0;   // 0.01275 exp(-2239.1 / T)
};
