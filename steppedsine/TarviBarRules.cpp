// steppedsine/TarviBarRules.cpp — the measurement bar's rules.
#include "steppedsine/TarviBarRules.h"

#include "platform/UserMessages.h"
#include "steppedsine/TarviFormat.h"
#include "ui/EditChecks.h"
#include "steppedsine/TarviSettings.h"

#include <cstdlib>

namespace tarvi {

// Applies one measurement-bar entry at a time and stores the result only once it has passed its
// checks. The two up-downs guard each other: the start may rise only as far as the stop, and the
// stop may fall only as far as the start, equality included. A typed entry that is refused leaves
// the caller's value untouched.
bool StepStartFrequency(TarviSettings& s, int change) {
    if (change <= 0) {
        const float next = NextFrequencyStepUp(s.TarviStartFr);
        if (next > s.TarviStopFr)
            return false;
        s.TarviStartFr = next;
        return true;
    }
    s.TarviStartFr = NextFrequencyStepDown(s.TarviStartFr);
    return true;
}

bool StepStopFrequency(TarviSettings& s, int change) {
    if (change <= 0) {
        const float next = NextFrequencyStepUp(s.TarviStopFr);
        // At 48000 Hz the bound is about 22857 Hz, a little under half the sample rate.
        if (next > s.SampleRate / 2.1f)
            return false;
        s.TarviStopFr = next;
        return true;
    }
    const float next = NextFrequencyStepDown(s.TarviStopFr);
    if (next < s.TarviStartFr)
        return false;
    s.TarviStopFr = next;
    return true;
}

// Index 0 gives 6, 1 gives 12 and 4 gives 48; StepIndexFromResolution inverts this because 6 / 12
// truncates to 0.
int ResolutionFromStepIndex(int index) { return index <= 0 ? 6 : 12 * index; }

int StepIndexFromResolution(int resolution) { return resolution / 12; }

bool ReadDelayText(const std::string& text, float* delaySeconds) {
    const std::string read = text.substr(0, 10);
    for (char c : read)
        if (c != ' ' && c != '.' && (c < '0' || c > '9'))
            return false;
    *delaySeconds = static_cast<float>(std::strtod(read.c_str(), nullptr) / 1000.0);
    return true;
}

int ParseFloatInRange(const std::string& text, float low, float high, float* value) {
    if (text == "+" || text == "-")
        return 2;
    double v = 0;
    // A NaN fails both comparisons and so ends as code 3.
    const int code = !ParseNumberEdit(text, &v) ? 1 : (v >= low && v <= high) ? 0 : 3;
    if (code == 0) {
        *value = static_cast<float>(v);
        return 0;
    }
    ShowMessage("Given value is out of range.\nCharacters must be a number.\n", MessageKind::Error);
    return code;
}

}  // namespace tarvi
