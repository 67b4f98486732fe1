// spl/ThirdOctTimeRecorder.cpp — the time recorder's start, blocks and opened files.
#include "spl/ThirdOctTimeRecorder.h"

#include <cmath>

double ThirdOctTimeRecorder::IntegrationTime() const {
    switch (timeWeighting) {
    case 0: return 1.0;
    case 1: return 0.125;
    case 2: return 0.035;
    default: return userTime;
    }
}

MeterTimeWeighting ThirdOctTimeRecorder::EngineWeighting() const {
    switch (timeWeighting) {
    case 0: return MeterTimeWeighting::Slow;
    case 1: return MeterTimeWeighting::Fast;
    case 2: return MeterTimeWeighting::Impulse;
    default: return MeterTimeWeighting::Linear;
    }
}

LevelMeterConfig ThirdOctTimeRecorder::EngineConfig() const {
    LevelMeterConfig config;
    config.sampleRate = rate;
    config.channels = 1;
    config.dcBlocker = true;
    config.weighting = weighting;
    config.bandsPerOctave = 3;
    config.bandCentres.assign(set.bandFreq, set.bandFreq + set.bandCount);
    config.decimationStages = 0;
    config.weightings = {false, false, false, false};
    config.weightings[std::size_t(EngineWeighting())] = true;
    config.integrationTime = userTime;
    return config;
}

void ThirdOctTimeRecorder::Start() {
    set.SetRecordsToKeep(set.RecordsToKeep());
    step_ = TimeRecStep(stepIndex, timeWeighting, userTime);
    blocksPerRecord_ = TimeRecBlocksPerRecord(step_);
    set.recordInterval = step_;
    set.timeConstant = static_cast<float>(IntegrationTime());
    engine_.Configure(EngineConfig());
    blockCounter_ = 0;
}

bool ThirdOctTimeRecorder::OnBlock(double offset) {
    const MeterTimeWeighting w = EngineWeighting();
    set.weightLetter = weighting;
    const double wideband = engine_.WidebandMeanSquare(0, w);
    current.widebandLevel = wideband > 1e-20 ? 10 * std::log10(wideband) + offset : -200;
    for (int k = 0; k < set.bandCount; ++k)
        current.bandLevel[k] = engine_.BandLevel(0, k, w, offset);
    current.ComputeLoudness(diffuseField ? 1 : 0);
    if (TimeRecTakesRecord(blockCounter_, blocksPerRecord_))
        set.AddRecord(current);
    ++blockCounter_;
    return blockCounter_ % 2 == 1;
}

void ThirdOctTimeRecorder::ShowNewestRecord() {
    // A file without records has no newest one: the display starts from a fresh record.
    current = set.RecordCount() > 0 ? set.GetOrderedRecord(set.RecordCount() - 1) : CThirdOctTimeRecord();
}
