// spl/ThirdOctMeter.h — the third-octave SPL and loudness meter without its window: the 30
// third-octave bands at the nominal centres 20 Hz .. 16 kHz, all at the full input rate; the
// A, C or Z weighted wideband level; the time weighting of bands and wideband alike; and the
// loudness of the band levels after every block. Headless; the meter dialog and the time
// recorder forward to it.
//
// Use:
//   ThirdOctMeter meter;              // set weighting, timeWeighting, userTime, diffuseField, rate
//   meter.Start();                    // at the start of a run: designs the chain, clears it
//   then, per 100 ms block, either
//     meter.engine.ReadBlock(left, right, channel)   // from the recording rings, or
//     meter.engine.ProcessBlock(0, samples, n)       // from samples at hand
//   and meter.StoreBlockLevels(offset) with the channel's calibration offset in dB
//   (MeterCalibrationOffset): the record `data` then holds the levels, N and N'.
// ProcessSamples does the last two steps at once.
#pragma once

#include "audio/LevelMeterEngine.h"
#include "spl/ThirdOctSplData.h"

#include <string>

class ThirdOctMeter {
public:
    // The dialog's choices by index: weighting A, C, Z; Slow, Fast, Impulse, user time;
    // 44100 or 48000 Hz.
    static int WeightingLetterOfIndex(int index) { return index == 0 ? 'A' : index == 1 ? 'C' : 'Z'; }
    static int IndexOfWeightingLetter(int letter) { return letter == 'A' ? 0 : letter == 'C' ? 1 : 2; }
    static int RateOfIndex(int index) { return index == 0 ? 44100 : 48000; }

    // The record's time constant of the time weighting: 1, 0.125, 0.035 or the user's time.
    double TimeConstant() const;
    MeterTimeWeighting EngineWeighting() const;

    // One microphone channel, DC blocker, the weighting letter, the record's 30 bands at the
    // input rate (no decimation), with the selected averager only.
    LevelMeterConfig EngineConfig() const;
    // Configures the engine and clears every state; the record takes the time constant.
    void Start();
    // After the engine took a block: the 30 band levels and the wideband level (plus the
    // calibration offset) into the record with the weighting letter, then the loudness in
    // the chosen field with its specific loudness.
    void StoreBlockLevels(double offset);
    // Feeds `n` samples of the measured channel through the chain and stores the levels.
    void ProcessSamples(const float* samples, int n, double offset);

    // "LAS 65.23 dB": the letter, 'S', 'F' or 'I' (none for a user time) and the level.
    std::string SplText() const;
    // "N 4.12 Sone\r\nLN 60.42 Phon\n\r".
    std::string LoudnessText() const;

    CThirdOctSplData data;
    CLevelMeterEngine engine;
    int weighting = 'A';
    int timeWeighting = 0;  // 0 Slow, 1 Fast, 2 Impulse, 3 user
    double userTime = 10;   // s, 1 .. 10000
    int diffuseField = 1;
    int rate = 48000;
};

inline constexpr const char* kThirdOctMeterOverrunMessage = "This computer is slow for realtime octave filtering";
