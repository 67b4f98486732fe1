// spl/ThirdOctTimeRecSchedule.cpp — the time recorder's record schedule and texts.
#include "spl/ThirdOctTimeRecSchedule.h"

#include "platform/CLocaleText.h"
#include "spl/Loudness.h"

#include <algorithm>
#include <cmath>

// Turns the recorder's choices into a record schedule and into the display texts. TimeRecStep
// picks the step in seconds, TimeRecBlocksPerRecord converts it to a block count, and
// TimeRecTakesRecord tests the running block counter against that. On auto, a user time of 2.5 s
// gives 0.1 * floor(12.5) = 1.2 s.
float TimeRecStep(int stepIndex, int timeWeighting, double userTime) {
    float step = 0.1f;
    if (stepIndex > 0)
        step = stepIndex * 0.1f;
    else if (timeWeighting == 0)
        step = 0.5f;
    else if (timeWeighting == 3)
        step = static_cast<float>(0.1 * std::floor(5 * userTime));
    return std::max(step, 0.1f);
}

// The added 0.1 guards the truncation: 7 * 0.1f is slightly under 0.7, so the bare quotient would
// be cut to 6 instead of 7.
int TimeRecBlocksPerRecord(float step) { return std::max(1, static_cast<int>(step / 0.1 + 0.1)); }

// The first block is recorded at once; with 5 blocks per record the counters taken are 0, 4, 9,
// 14.
bool TimeRecTakesRecord(int blockCounter, int blocksPerRecord) {
    return blockCounter == 0 || (blockCounter + 1) % std::max(blocksPerRecord, 1) == 0;
}

int TimeRecStepsIndexOfKeep(int recordsToKeep) {
    return recordsToKeep <= 25 ? 0 : recordsToKeep <= 50 ? 1 : recordsToKeep <= 75 ? 2 : 3;
}

namespace {

// The letter of a standard time constant; none for a user's integration time.
const char* TimeLetter(float timeConstant) {
    // Exact comparison: a constant that is even slightly different gets no letter, and
    // TimeRecFileInfo then prints it in seconds.
    if (timeConstant == 1.0f)
        return "S";
    if (timeConstant == 0.125f)
        return "F";
    if (timeConstant == 0.035f)
        return "I";
    return "";
}

}  // namespace

std::string TimeRecLevelText(const CThirdOctTimeRecData& set, const CThirdOctTimeRecord& record) {
    return CFormat("L%c%s %.2f dB", char(set.weightLetter), TimeLetter(set.timeConstant), record.widebandLevel);
}

std::string TimeRecLoudnessText(const CThirdOctTimeRecord& record) {
    return CFormat("N %.2f Sone\r\nLN %.2f Phon\n\r", record.loudness, SoneToPhon(record.loudness));
}

std::string TimeRecFileInfo(const CThirdOctTimeRecData& set) {
    std::string text = CFormat("File contains %d measurements: \r\n", set.RecordCount());
    text += "Integration time:";
    const std::string letter = TimeLetter(set.timeConstant);
    if (letter == "S")
        text += " Slow";
    else if (letter == "F")
        text += " Fast";
    else if (letter == "I")
        text += " Impulse";
    else
        text += CFormat(" %.2f s", set.timeConstant);
    text += "\r\n";
    text += CFormat("Time step: %7.3f(s)\r\n", set.recordInterval);
    return text;
}
