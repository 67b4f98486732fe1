// room/StiOctSplMeter.cpp — the speech and noise octave-level meter's steps.
#include "room/StiOctSplMeter.h"

#include "core/LevelLimits.h"
#include "dsp/FrequencyWeighting.h"
#include "platform/CLocaleText.h"
#include "room/StiLevels.h"

#include <cmath>

LevelMeterConfig StiOctSplMeter::EngineConfig() const {
    LevelMeterConfig config;
    config.sampleRate = rate;
    config.channels = 1;
    config.dcBlocker = true;
    config.weighting = 'A';
    config.bandsPerOctave = 1;
    config.bandCentres.assign(data.bandFreq, data.bandFreq + kStiOctBands);
    config.decimationStages = 0;
    config.weightings = {true, false, false, false};
    config.integrationTime = intgTime;
    return config;
}

void StiOctSplMeter::Start(int sampleRate) {
    rate = sampleRate;
    engine.Configure(EngineConfig());
    data.intgTime = intgTime;
}

void StiOctSplMeter::StoreBlockLevels(float offset) {
    if (generateSpeech)
        data.signalValid = 1;
    else
        data.noiseValid = 1;
    // Held where they are measured, so that the record, its export and the speech levels
    // handed over are what their readers take, whatever the calibration and the input.
    double* levels = generateSpeech ? data.signalLevel : data.noiseLevel;
    for (int i = 0; i < kStiOctBands; ++i)
        levels[i] = HeldMeterLevel(engine.BandLevel(0, i, MeterTimeWeighting::Linear, offset));
    const double wideband = HeldMeterLevel(engine.WidebandLevel(0, MeterTimeWeighting::Linear, offset));
    (generateSpeech ? data.signalLevelA : data.noiseLevelA) = wideband;
}

std::string StiOctSplMeter::LevelText(double level) { return CFormat("%.2f dBA", level); }

const char* StiOctSplMeter::SignalGroupCaption() const {
    return data.signalIncludesNoise ? "Speech+noise A-weighted SPL" : "Speech A-weighted SPL";
}

std::string StiOctSplMeter::Title() const {
    const std::size_t slash = data.fileName.find_last_of('/');
    return "Octave SPL (" + (slash == std::string::npos ? data.fileName : data.fileName.substr(slash + 1)) + ")";
}

void StiOctSplMeter::HandOverToSti() const {
    float* speech = GetStiSpeechLevel();
    float* noise = GetStiNoiseLevel();
    float* snr = GetStiSnr();
    // The STI octaves 125 Hz .. 8 kHz are the record's bands 2 .. 8.
    for (int j = 0; j < kStiBandCount; ++j) {
        const double signal = data.signalLevel[j + 2];
        const double ln = data.noiseLevel[j + 2];
        speech[j] = data.signalIncludesNoise ? SpeechFromSpeechPlusNoise(signal, ln) : float(signal);
        noise[j] = float(ln);
        snr[j] = float(speech[j] - ln);
    }
    // 500 Hz and 2 kHz.
    GetRastiSnr()[0] = float(speech[2] - data.noiseLevel[4]);
    GetRastiSnr()[1] = float(speech[4] - data.noiseLevel[6]);
}

bool StiOctSplMeter::ImportNoise(const std::string& path) {
    double levels[kStiOctBands];
    if (!ReadTenOctaveLevels(path, kStiOctNominalFrequencies, levels, kStiOctBands, 1))
        return false;
    double energy = 0;
    for (int i = 0; i < kStiOctBands; ++i) {
        data.noiseLevel[i] = levels[i];
        const double a = WeightingGainA(float(kStiOctNominalFrequencies[i]));
        energy += std::pow(10.0, levels[i] / 10) * a * a;
    }
    // Ten bands at the bound sum to 11 dB above it: the total is held where it is summed.
    data.noiseLevelA = HeldMeterLevel(10 * std::log10(energy));
    data.noiseValid = 1;
    generateSpeech = true;
    return true;
}
