// impedance/SetupDialogModels.h — what the Measurement Setup and Cable Impedance Compensation
// dialogs show, refuse and hand on, without the dialogs (no wx).
#pragma once

#include <array>
#include <string>

namespace dunx {

struct CableCompSettings;
struct DunxFlags;
struct ImpMeasurementSettings;

// The Measurement Setup dialog's fields. Times are in milliseconds, the way the dialog shows
// the stored seconds; the combos are item indices.
struct MeasurementSetup {
    int refChannel = 1;  // 0 "Left", 1 "Right"
    double referenceResistor = 100;
    double highCutOffHz = 20000;
    double lowCutOffHz = 20;
    int sampleRateIndex = 6;
    int resolutionIndex = 0;  // 0 "1/24 octave", 1 "1/48 octave"
    double intgTimeMs = 200;
    double transitTimeMs = 100;
    double intraDelayMs = 100;
    bool muteSwitchOff = true;
    int fftSizeIndex = 0;
    int avgType = 0;  // 0 "None", 1 "Linear", 2 "Exp"
    int numAverages = 100;
    bool asynchronousAveraging = false;
};

// The dialog's edits, in the order OK reads them.
enum class SetupEdit { ReferenceResistor, HighCutOff, LowCutOff, IntgTime, TransitTime, IntraDelay, NumAverages };
inline constexpr int kSetupEditCount = 7;
using SetupEditTexts = std::array<std::string, kSetupEditCount>;

// The fields as the dialog opens with the live record and the mute flag.
MeasurementSetup MeasurementSetupOf(const ImpMeasurementSettings& settings, bool muteSwitchOff);
// "Default": every field from the defaults record except the mute choice shown.
MeasurementSetup MeasurementSetupDefaults(const MeasurementSetup& shown, const ImpMeasurementSettings& defaults);

// The edits' texts for the fields.
SetupEditTexts SetupEditTextsOf(const MeasurementSetup& setup);
// Reads the edits in order into `setup`. On a refusal `failed` names the first edit to
// correct, `message` says why and `setup` is left as it was.
bool ReadSetupEdits(const SetupEditTexts& texts, MeasurementSetup* setup, SetupEdit* failed, std::string* message);

// The main frame on OK: every field into the record (sizes and rates from the combos'
// tables, seconds from milliseconds, 48 points per octave for the "1/48 octave" item) and
// the mute choice into the flags. Captures skip their extra blocks after a change of set-up.
void ApplyMeasurementSetup(const MeasurementSetup& setup, ImpMeasurementSettings& settings, DunxFlags& flags);

// The Cable Impedance Compensation dialog's fields: the inductance in nanohenry.
struct CableComp {
    double resistance = 0;
    double inductanceNh = 0;
    bool enabled = false;
};
enum class CableEdit { Resistance, Inductance };
inline constexpr int kCableEditCount = 2;
using CableEditTexts = std::array<std::string, kCableEditCount>;

CableComp CableCompOf(const CableCompSettings& settings);
CableEditTexts CableEditTextsOf(const CableComp& cable);
bool ReadCableEdits(const CableEditTexts& texts, CableComp* cable, CableEdit* failed, std::string* message);
// OK: the resistance, the inductance in henry and the enable flag into the settings.
void ApplyCableComp(const CableComp& cable, CableCompSettings& settings);

}  // namespace dunx
