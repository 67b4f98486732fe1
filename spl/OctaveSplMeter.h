// spl/OctaveSplMeter.h — the octave SPL and noise rating meter without its window: the
// engine's configuration from the dialog's choices, a block's levels and ratings into the
// record, and the two texts it shows.
#pragma once

#include "audio/LevelMeterEngine.h"
#include "spl/OctaveSplData.h"

#include <string>

// The meters' time-weighting index (0 Slow, 1 Fast, 2 Impulse, 3 user time): the record's
// time constant (1, 0.125, 0.035 or the user's time) and the engine's averager.
double MeterTimeConstant(int timeWeighting, double userTime);
MeterTimeWeighting MeterEngineWeighting(int timeWeighting);
// The engine of a one-channel band meter: the microphone channel through the DC blocker,
// the weighting letter for the wideband, `bandCount` bands of 1/bandsPerOctave octave at
// the input rate (no decimation), and only the averager of the time weighting.
LevelMeterConfig FullRateBandMeterConfig(int rate, int weighting, int timeWeighting, double userTime,
                                         const double* centres, int bandCount, int bandsPerOctave);

class OctaveSplMeter {
public:
    // The dialog's choices by index: weighting A, C, Z; Slow, Fast, Impulse, user time;
    // 44100 or 48000 Hz.
    static int WeightingLetterOfIndex(int index) { return index == 0 ? 'A' : index == 1 ? 'C' : 'Z'; }
    static int IndexOfWeightingLetter(int letter) { return letter == 'A' ? 0 : letter == 'C' ? 1 : 2; }
    static int RateOfIndex(int index) { return index == 0 ? 44100 : 48000; }
    // The record's integration time of a time weighting (3: the user's time).
    double IntegrationTime() const;
    MeterTimeWeighting EngineWeighting() const;

    // One microphone channel, DC blocker, the weighting letter and the record's ten octaves
    // at the full rate (no decimation), with the selected averager only.
    LevelMeterConfig EngineConfig() const;
    // Configures the engine and clears every state; the record takes the integration time.
    void Start();
    // After the engine took a block: band and wideband levels (with the calibration offset)
    // into the record with its weighting letter, then the five ratings.
    void StoreBlockLevels(double offset);

    // "LAS 54.21 dB": the letter, the time weighting's suffix (none for a user time that is
    // none of the three), and the wideband level.
    std::string SplText() const;
    // The rating of the selected scheme as the meter shows it.
    std::string RatingText() const;

    COctaveSplData data;
    CLevelMeterEngine engine;
    int weighting = 'A';
    int timeWeighting = 0;  // 0 Slow, 1 Fast, 2 Impulse, 3 user
    double userTime = 10;   // s, 1 .. 10000
    int scheme = 1;         // the rating shown
    int rate = 48000;
};

inline constexpr const char* kOctaveMeterOverrunMessage = "This computer is slow for realtime octave filtering";
