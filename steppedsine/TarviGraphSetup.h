// steppedsine/TarviGraphSetup.h — what the Graph Setup dialog of Tarvi's view reads, refuses
// and applies, without the dialog (no wx).
#pragma once

#include "steppedsine/TarviGraphModel.h"

#include <string>

namespace tarvi {

struct TarviGraphSettings;

struct TarviGraphSetupValues {
    double top = 0, range = 0;
    int high = 0, low = 0;
    double impedanceMax = 0, impedanceMin = 0;
    int units = 0, plotType = 0;
    bool show[kCurveCount] = {};
};

// The texts of the six edits; the combos and check boxes as they are.
struct TarviGraphSetupFields {
    std::string top, range, high, low, impedanceMax, impedanceMin;
    int units = 0, plotType = 0;
    bool show[kCurveCount] = {};
};

// As the dialog opens: the view's limits (the frequencies cut to whole hertz), units, plot
// type and impedance axis, and the show flags of the stored settings.
TarviGraphSetupValues SetupFromView(const TarviGraphModel& view, const TarviGraphSettings& stored);
// "Default": every control from the default settings.
TarviGraphSetupValues SetupFromSettings(const TarviGraphSettings& settings);
TarviGraphSetupFields FieldsOf(const TarviGraphSetupValues& values);

enum class TarviSetupField { None, Top, Range, High, Low, Max, Min };
// Reads the edits in the dialog's order: top -300 .. 300, range 0.1 .. 200, high 10 .. 100000
// and low 1 .. 50000 (whole numbers), max and min 0 .. 10000000. On a refusal `failed` names
// the edit and `message` says why; nothing is to be applied then.
bool ReadTarviGraphSetup(const TarviGraphSetupFields& fields, TarviGraphSetupValues* values, TarviSetupField* failed,
                         std::string* message);

// "Update": top, range, units, plot type and show flags to the stored settings and the view,
// the frequencies to both only when low is below high, the impedance limits to the view as
// typed.
void ApplySetupUpdate(const TarviGraphSetupValues& values, TarviGraphSettings& stored, TarviGraphModel& view);
// "OK": to the stored settings only (the view copies them afterwards): the frequencies when
// low is below high, a range of at least 0.1, and the impedance limits in order.
void ApplySetupOk(const TarviGraphSetupValues& values, TarviGraphSettings& stored);

}  // namespace tarvi
