// spl/ThirdOctMeter.cpp — the third-octave SPL and loudness meter's steps.
#include "spl/ThirdOctMeter.h"

#include "core/LevelLimits.h"
#include "spl/OctaveSplData.h"
#include "spl/OctaveSplMeter.h"

#include <cstdio>

double ThirdOctMeter::TimeConstant() const { return MeterTimeConstant(timeWeighting, userTime); }

MeterTimeWeighting ThirdOctMeter::EngineWeighting() const { return MeterEngineWeighting(timeWeighting); }

LevelMeterConfig ThirdOctMeter::EngineConfig() const {
    return FullRateBandMeterConfig(rate, weighting, timeWeighting, userTime, data.bandFreq, data.bandCount, 3);
}

void ThirdOctMeter::Start() {
    engine.Configure(EngineConfig());
    data.timeConstant = TimeConstant();
}

void ThirdOctMeter::StoreBlockLevels(double offset) {
    const MeterTimeWeighting w = EngineWeighting();
    // Held where they are measured: the record, the time recorder's records and the loudness
    // computed from them are then what their readers take, whatever the calibration.
    for (int k = 0; k < data.bandCount; ++k) data.bandLevel[k] = HeldMeterLevel(engine.BandLevel(0, k, w, offset));
    // The weighting filters leave a residue far below any input; it reads as silence.
    const double meanSquare = engine.WidebandMeanSquare(0, w);
    data.widebandLevel = meanSquare > 1e-20 ? HeldMeterLevel(MeterLevel(meanSquare, offset)) : -200.0;
    data.weightLetter = weighting == 'A' || weighting == 'C' ? weighting : 'Z';
    data.UpdateLoudness(diffuseField);
}

void ThirdOctMeter::ProcessSamples(const float* samples, int n, double offset) {
    engine.ProcessBlock(0, samples, n);
    StoreBlockLevels(offset);
}

std::string ThirdOctMeter::SplText() const {
    char text[64];
    std::snprintf(text, sizeof text, "L%c%s %.2f dB", char(data.weightLetter), TimeWeightingSuffix(data.timeConstant),
                  data.widebandLevel);
    return text;
}

std::string ThirdOctMeter::LoudnessText() const {
    char text[80];
    std::snprintf(text, sizeof text, "N %.2f Sone\r\nLN %.2f Phon\n\r", data.loudness, SoneToPhon(data.loudness));
    return text;
}
