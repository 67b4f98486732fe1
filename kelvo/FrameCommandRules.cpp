// kelvo/FrameCommandRules.cpp — checks and arithmetic of the main frame's commands.
#include "kelvo/FrameCommandRules.h"

#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "core/ViewSettingsRecords.h"

#include <cstdlib>
#include <cstring>

namespace {

// Checks and converts the main frame's delay texts, computes the pre-delay, and copies style flags
// and system colours into the graph settings. The text check and DelayEditValue cut at the same
// length, so what was checked is exactly what is converted. The check looks at single characters
// and not at the form of the number.
bool HoldsOnly(const std::string& text, const char* allowed) {
    const std::string head = text.substr(0, kDelayEditChars);
    for (char c : head)
        if (!(c >= '0' && c <= '9') && !std::strchr(allowed, c))
            return false;
    return true;
}

}  // namespace

bool IsPositiveNumberText(const std::string& text) { return HoldsOnly(text, "."); }

bool IsSignedNumberText(const std::string& text) { return HoldsOnly(text, ".-"); }

float DelayEditValue(const std::string& text) {
    return static_cast<float>(std::atof(text.substr(0, kDelayEditChars).c_str()));
}

float PreDelayFromMarker(int cursor, int marker, int sampleRate) {
    if (sampleRate <= 0)
        return 0.0f;
    // Only the distance counts, so cursor and marker may lie in either order. Positions 300 and
    // 348 at 48000 Hz are 48 samples apart and give 1.0 ms.
    const long distance = std::labs(static_cast<long>(cursor) - marker);
    return static_cast<float>(distance * 1000.0 / sampleRate);
}

void ApplyThickFlagsToAllGraphs(int thickLines, int thickGrid) {
    SetPirViewThickPen(thickLines);
    SetPirViewThickGrid(thickGrid);
    // The records are unrelated types that share field names, hence generic lambdas: this one
    // needs ThickLines, the next one ThickLine.
    auto both = [&](auto* record) {
        record->ThickLines = thickLines;
        record->ThickGrid = thickGrid;
    };
    auto meter = [&](auto* record) {
        record->ThickLine = thickLines;
        record->ThickGrid = thickGrid;
    };
    both(GetCsdSettings());
    both(GetBurstDecaySettings());
    both(GetTranViewSettings());
    both(GetRtaViewSettings());
    both(GetFour2ViewSettings());
    both(GetFour1ViewSettings());
    FrViewSettings* fr = GetFrViewSettings();
    both(fr);
    // This record holds a second pair of flags beside the one that `both` has just written.
    fr->DftThickLines = thickLines;
    fr->DftThickGrid = thickGrid;
    DirectivitySettings* directivity = GetDirectivitySettings();
    directivity->PolarThickLine = thickLines;
    directivity->PolarThickGrid = thickGrid;
    meter(GetSplMeterSettings());
    meter(GetOctSplSettings());
    meter(GetOct3SplSettings());
    meter(GetTrOct3SplSettings());
    both(Get2Ch3OctSettings());
    GetAcParGraphSettings()->ThickGrid = thickLines;
}

void TakeSystemColors(GraphColors& set, ColorRef buttonFace, ColorRef buttonText) {
    set.marginBkg = buttonFace;
    set.labelText = buttonText;
    set.titleText = buttonText;
    set.accentText = buttonText == Rgb(0, 0, 0) ? Rgb(0xC0, 0, 0) : buttonText;
}
