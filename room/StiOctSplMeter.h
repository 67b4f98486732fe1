// room/StiOctSplMeter.h — the speech and noise octave-level meter without its window: the
// engine's configuration, a block's levels into the record, the A-weighted texts, the
// imported noise, and the hand-over of the levels to the STI corrections.
#pragma once

#include "audio/LevelMeterEngine.h"
#include "room/StiOctSplData.h"

#include <string>

class StiOctSplMeter {
public:
    // The rates the meter offers, by index.
    static int RateOfIndex(int index) { return index == 0 ? 44100 : 48000; }

    // One microphone channel, DC blocker, A weighting and the record's ten octaves, all at
    // the full rate, averaged linearly over the integration time.
    LevelMeterConfig EngineConfig() const;
    // Configures the engine for `rate` and the integration time and clears every state;
    // the record keeps its levels until the first block overwrites them.
    void Start(int rate);
    // After the engine took a block: the levels (with the calibration offset, held to the
    // meters' level bound) go to the signal arrays while measuring the signal, to the noise
    // arrays otherwise.
    void StoreBlockLevels(float offset);

    // "%.2f dBA" of the A-weighted level, for the two level texts.
    static std::string LevelText(double level);
    // "Speech+noise A-weighted SPL" or "Speech A-weighted SPL".
    const char* SignalGroupCaption() const;
    // "Octave SPL (<file name>)".
    std::string Title() const;

    // Both levels count as recorded when the first band of each holds a value other than 0.
    bool BothRecorded() const { return data.SignalRecorded() && data.NoiseRecorded(); }
    // Writes StiSpeechLevel, StiNoiseLevel, StiSnr and RastiSnr from the octaves 125 Hz ..
    // 8 kHz, deriving the speech from speech plus noise when the signal holds both.
    void HandOverToSti() const;

    // The ten noise levels of a text file: the noise arrays, their A-weighted energy sum
    // (held to the meters' level bound), and the signal as the next measurement. False,
    // with the reader's message, otherwise.
    bool ImportNoise(const std::string& path);

    CStiOctSplData data;
    CLevelMeterEngine engine;
    double intgTime = 15.0;   // s, 1 .. 100
    bool generateSpeech = true;  // measure the signal (and play speech noise), else the noise
    int rate = 48000;
};

inline constexpr const char* kStiMeterMissingLevelsMessage =
    "Please, record both: the level of noise and level of speech signal!";
inline constexpr const char* kStiMeterOverrunMessage = "This computer is slow for realtime octave filtering";
