// spl/ThirdOctTimeRecSchedule.h — when the time recorder takes a record: the step from the
// step choice and the time weighting, the 100 ms blocks between records, the ring size of the
// steps choice, and the recorder's texts (no wx).
#pragma once

#include "spl/ThirdOctTimeRecData.h"

#include <string>

// The step in seconds: choice k > 0 is k tenths; "auto" (0) follows the time weighting:
// 0.5 s for Slow, 0.1 s for Fast and Impulse, and 0.1 floor(5 T) s for a user time T; never
// below 0.1 s. Time weighting: 0 Slow, 1 Fast, 2 Impulse, 3 user.
float TimeRecStep(int stepIndex, int timeWeighting, double userTime);
// Whole 100 ms blocks in a step (a float step of 0.3 s is three blocks, not 2.99).
int TimeRecBlocksPerRecord(float step);
// Whether the block just processed (counted from 0) ends with a record: the first block
// does, then every blocksPerRecord-th block counted from the start.
bool TimeRecTakesRecord(int blockCounter, int blocksPerRecord);
// The "Number of steps" choice (25, 50, 75, 100) that holds `recordsToKeep` records.
int TimeRecStepsIndexOfKeep(int recordsToKeep);
inline int TimeRecKeepOfStepsIndex(int index) { return 25 * (index + 1); }

// "LAF 65.23 dB": the set's weighting letter, S, F or I for the three standard time
// constants (compared in single precision), and the current record's wideband level.
std::string TimeRecLevelText(const CThirdOctTimeRecData& set, const CThirdOctTimeRecord& record);
// "N %.2f Sone\r\nLN %.2f Phon\n\r" of the current record's loudness.
std::string TimeRecLoudnessText(const CThirdOctTimeRecord& record);
// The file information the info dialog shows: count, integration time and step.
std::string TimeRecFileInfo(const CThirdOctTimeRecData& set);
