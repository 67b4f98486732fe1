// spl/ChannelLevels.cpp — the two-channel level meter's configuration of the live-meter
// engine and its levels in dBV.
#include "spl/ChannelLevels.h"

#include "core/LevelLimits.h"
#include "spl/ThirdOct2ChData.h"

#include <cstdio>

namespace {

constexpr double kFullRateFrom = 8000;  // Hz: bands from here up need the whole input rate
// One order above the other meters' decimators: the 6.3 kHz band's upper edge lies within an
// octave of the decimated rate's Nyquist frequency.
constexpr int kDecimatorOrder = 5;

MeterTimeWeighting EngineWeighting(int timeWeighting) {
    switch (timeWeighting) {
    case kChFast: return MeterTimeWeighting::Fast;
    case kChImpulse: return MeterTimeWeighting::Impulse;
    case kChUser: return MeterTimeWeighting::Linear;
    default: return MeterTimeWeighting::Slow;
    }
}

}  // namespace

int FirstFullRateBand() {
    for (int k = 0; k < kThirdOctBands; ++k)
        if (kThirdOctCentres[k] >= kFullRateFrom) return k;
    return 0;
}

LevelMeterConfig ChannelLevelsConfig(int sampleRate, int weightLetter, int timeWeighting, double userTime) {
    LevelMeterConfig config;
    config.sampleRate = sampleRate;
    config.channels = 2;
    config.dcBlocker = false;
    config.weighting = weightLetter;
    config.bandsPerOctave = 3;
    config.bandCentres.assign(kThirdOctCentres, kThirdOctCentres + kThirdOctBands);
    config.decimationStages = 1;
    config.fullRateFrom = kFullRateFrom;
    config.decimatorOrder = kDecimatorOrder;
    config.weightings = {false, false, false, false};
    config.weightings[std::size_t(EngineWeighting(timeWeighting))] = true;
    config.integrationTime = userTime;
    return config;
}

double ChannelLevelsIntegrationTime(int timeWeighting, double userTime) {
    switch (timeWeighting) {
    case kChSlow: return 1.0;
    case kChFast: return 0.125;
    case kChImpulse: return 0.035;
    default: return userTime;
    }
}

void TakeChannelLevels(const CLevelMeterEngine& engine, int timeWeighting, double leftOffset, double rightOffset,
                       CThirdOct2ChData* record) {
    const MeterTimeWeighting weighting = EngineWeighting(timeWeighting);
    const int letter = engine.Config().weighting;
    record->weightChar = letter == 'A' || letter == 'C' ? letter : 'Z';
    // Every level is held where it is measured, so that the .VL3 reader takes what the
    // record holds, whatever the calibration and the input.
    // The weighting filters leave a residue far below any input; it reads as silence.
    const auto wideband = [&](int channel, double offset) {
        const double meanSquare = engine.WidebandMeanSquare(channel, weighting);
        return meanSquare > 1e-20 ? HeldMeterLevel(MeterLevel(meanSquare, offset)) : -200.0;
    };
    record->leftLevelW = wideband(0, leftOffset);
    record->rightLevelW = wideband(1, rightOffset);
    for (int k = 0; k < kThirdOctBands && k < engine.BandCount(); ++k) {
        record->leftLevel[k] = HeldMeterLevel(engine.BandLevel(0, k, weighting, leftOffset));
        record->rightLevel[k] = HeldMeterLevel(engine.BandLevel(1, k, weighting, rightOffset));
    }
}

std::string ChannelLevelText(const CThirdOct2ChData& record, int channel) {
    char text[48];
    std::snprintf(text, sizeof text, channel == 0 ? "L %.2f dBV(%c)" : "R %.2f dBV(%c)",
                  channel == 0 ? record.leftLevelW : record.rightLevelW, char(record.weightChar));
    return text;
}

int WeightLetterOfIndex(int index) { return index == 0 ? 'A' : index == 1 ? 'C' : 'Z'; }

int WeightIndexOfLetter(int letter) { return letter == 'A' ? 0 : letter == 'C' ? 1 : 2; }
