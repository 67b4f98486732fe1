// room/EnergyDecayBand.h — the energy decay of one band of a response as the decay graph
// evaluates it: decay and energy curves in dB, the ISO 3382 values of the band, and the
// cursor and marker of the user decay range (no wx).
#pragma once

struct PirHeader;

struct DecayBandSetup {
    float centre = 0;        // Hz, 0 for the wide band
    int bandsPerOctave = 1;
    int tail = -1;           // noise tail in samples; negative: estimated
    int method = 0;          // noise removal 0, 1, 2
};

struct DecayBandResults {
    double ts = 0, c80 = 0, c50 = 0, d50 = 0, edt = 0;
    double tUser = 0, rUser = 0, t20 = 0, rT20 = 0, t30 = 0, rT30 = 0;
};

// Fills decay[] and energy[] (n = header.NumSamples each) and gives the band's values. With
// no marker inside the response, cursor and marker go to the points 5 and 15 dB down the
// decay, so the user decay time is T10; a decay shorter than 50 ms reports T30 there. A
// short low band is evaluated a second time with the filter run backward; a second time
// replaces the first only when it is positive and shorter.
DecayBandResults EvaluateDecayBand(const float* samples, const PirHeader& header, const DecayBandSetup& setup,
                                   float* decay, float* energy, int* cursor, int* marker);
