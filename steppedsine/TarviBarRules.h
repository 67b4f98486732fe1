// steppedsine/TarviBarRules.h — what the measurement bar's controls and the setup dialog's
// frequency edits do to the stepped-sine settings, without a window: the start and stop
// up-downs over the frequency step table, the step combo, the delay edit and the typed
// start and stop frequencies.
#pragma once

#include <string>

namespace tarvi {

struct TarviSettings;

// An up press (a position change of 0 or less) moves the start frequency to the next larger
// table value, refused above the stop frequency; a down press to the next smaller one.
// Returns whether the value changed.
bool StepStartFrequency(TarviSettings& settings, int change);
// Up: the next larger value, refused above fs/2.1; down: the next smaller, refused below the
// start frequency.
bool StepStopFrequency(TarviSettings& settings, int change);
// Combo index 0 is 1/6 octave, every other index i is 1/(12 i).
int ResolutionFromStepIndex(int index);
int StepIndexFromResolution(int resolution);
// The delay edit in milliseconds: blanks, '.' and digits only (at most 10 characters read);
// anything else leaves the delay and returns false.
bool ReadDelayText(const std::string& text, float* delaySeconds);

// A typed frequency: 0 accepted (stored in `value`); 1 not a number; 2 a lone "+" or "-"
// (no message: the user is still typing); 3 outside low .. high. Codes 1 and 3 show
// "Given value is out of range.\nCharacters must be a number.\n".
int ParseFloatInRange(const std::string& text, float low, float high, float* value);

}  // namespace tarvi
