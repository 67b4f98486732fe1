// spl/ChannelLevels.h — the two-channel level meter's measurement on the live-meter engine:
// both inputs in dBV, wideband with a frequency weighting and in 30 third-octave bands, the
// 26 bands below 8 kHz behind a half-band decimator. Headless; the meter dialog forwards.
#pragma once

#include "audio/LevelMeterEngine.h"

#include <string>

class CThirdOct2ChData;

// The dialog's time-weighting choices, in the order of its combo box.
enum ChannelLevelsTimeWeighting { kChSlow = 0, kChFast = 1, kChImpulse = 2, kChUser = 3 };

// The first band whose centre is at least 8 kHz: the bands from it up run at the input rate.
int FirstFullRateBand();

// The engine set up for the meter: both rings, no DC blocker, the wideband weighting letter
// ('A', 'C', else none), the averagers of the chosen time weighting for the rate each band
// runs at, and the user time for the linear ones (0: Leq without end).
LevelMeterConfig ChannelLevelsConfig(int sampleRate, int weightLetter, int timeWeighting, double userTime);

// What the record stores as its time weighting: 1, 0.125, 0.035 or the user's time.
double ChannelLevelsIntegrationTime(int timeWeighting, double userTime);

// The engine's levels after a block, with the dBV offsets of the left and right inputs, into
// the record: 30 band levels and the wideband level of each channel, and the weighting letter.
void TakeChannelLevels(const CLevelMeterEngine& engine, int timeWeighting, double leftOffset, double rightOffset,
                       CThirdOct2ChData* record);

// "L %.2f dBV(%c)" or "R %.2f dBV(%c)" of the record's wideband level.
std::string ChannelLevelText(const CThirdOct2ChData& record, int channel);

// The letter of the "Freq. weighting" combo's entry: "ACZ"[index].
int WeightLetterOfIndex(int index);
// The combo entry of a stored letter: 'A' 0, 'C' 1, anything else 2.
int WeightIndexOfLetter(int letter);
