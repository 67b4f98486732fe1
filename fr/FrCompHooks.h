// fr/FrCompHooks.h — what the program installs at start so that the layers below reach the
// two compensation curves: the stored settings restore and save them, and the speech-noise
// generator takes the artificial-mouth curve off its band levels.
#pragma once

#include "core/CoreSettingsPersistence.h"

// Hooks over GetMicFrComp and GetMouthFrComp for SetCompensationCurveHooks: a stored file
// is loaded without messages, and the flags and file names saved are the curves' own.
CompensationCurveHooks FrCompSettingsHooks();

// For SetSpeechLevelCompensation: while "UseMouthFRComp" is set, subtracts the
// artificial-mouth curve from the band levels at their frequencies (bands outside the
// curve's range unchanged).
void CompensateSpeechLevels(const float* frequencies, float* levelsDb, int count);

// Both of the above, installed.
void InstallFrCompHooks();
