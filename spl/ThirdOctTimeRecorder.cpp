// spl/ThirdOctTimeRecorder.cpp — the time recorder's start, blocks and opened files.
#include "spl/ThirdOctTimeRecorder.h"

#include <algorithm>
#include <iterator>

// Records the third-octave meter chain's levels over time: Start hands the choices to the chain
// and fixes the schedule, then each OnBlock refreshes the current record and adds it to the set
// when due. A choice changed in between reaches the chain only with the next Start or
// EngineConfig.
void ThirdOctTimeRecorder::ApplyChoices() {
    meter_.weighting = weighting;
    meter_.timeWeighting = timeWeighting;
    meter_.userTime = userTime;
    meter_.diffuseField = diffuseField ? 1 : 0;
    meter_.rate = rate;
}

LevelMeterConfig ThirdOctTimeRecorder::EngineConfig() {
    ApplyChoices();
    return meter_.EngineConfig();
}

void ThirdOctTimeRecorder::Start() {
    set.SetRecordsToKeep(set.RecordsToKeep());
    step_ = TimeRecStep(stepIndex, timeWeighting, userTime);
    blocksPerRecord_ = TimeRecBlocksPerRecord(step_);
    set.recordInterval = step_;
    ApplyChoices();
    meter_.Start();
    // Time constant and bands are read back from the chain's data, so this must follow
    // meter_.Start().
    set.timeConstant = static_cast<float>(meter_.data.timeConstant);
    // The records hold what the chain measures: its bands.
    set.bandCount = meter_.data.bandCount;
    for (int k = 0; k < set.bandCount; ++k)
        set.bandFreq[k] = static_cast<float>(meter_.data.bandFreq[k]);
    blockCounter_ = 0;
}

bool ThirdOctTimeRecorder::OnBlock(double offset) {
    meter_.StoreBlockLevels(offset);
    const CThirdOctSplData& levels = meter_.data;
    set.weightLetter = levels.weightLetter;
    current.widebandLevel = levels.widebandLevel;
    std::copy(levels.bandLevel, levels.bandLevel + levels.bandCount, current.bandLevel);
    current.loudness = levels.loudness;
    std::copy(std::begin(levels.specificLoudness), std::end(levels.specificLoudness), current.specificLoudness);
    // The schedule is asked before the counter advances, so the first block counts as 0.
    if (TimeRecTakesRecord(blockCounter_, blocksPerRecord_))
        set.AddRecord(current);
    ++blockCounter_;
    // The counter has already advanced: blocks 1, 3 and 5 return true, blocks 2 and 4 false.
    return blockCounter_ % 2 == 1;
}

void ThirdOctTimeRecorder::ShowNewestRecord() {
    // A file without records has no newest one: the display starts from a fresh record.
    current = set.RecordCount() > 0 ? set.GetOrderedRecord(set.RecordCount() - 1) : CThirdOctTimeRecord();
}
