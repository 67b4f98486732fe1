// impedance/DunxGraphSetup.h — what the Graph Setup dialog reads, refuses and applies to the
// impedance graph, without the dialog (no wx).
#pragma once

#include <string>

class CImpCurve;

namespace dunx {

class ImpedanceGraphModel;

inline constexpr const char* kMaxNotAboveMinMessage = "Max value must be greater than min value!";

// The texts of the dialog's four edits and its check box.
struct GraphSetupFields {
    std::string max, min, high, low;
    bool viewPhase = false;
};

struct GraphSetupValues {
    double max = 0, min = 0;
    int high = 0, low = 0;
    bool viewPhase = false;
};

// The graph's limits as the dialog opens with them: the frequencies cut to integers.
GraphSetupValues GraphSetupFromModel(const ImpedanceGraphModel& graph);
GraphSetupFields FieldsOf(const GraphSetupValues& values);

enum class GraphSetupField { None, Max, Min, High, Low };
// Reads the edits in order (Max 0.001 .. 10000000, Min 0 .. 10000000, High 10 .. 100000,
// Low 1 .. 50000), then refuses a maximum not above the minimum. On a refusal `failed`
// names the edit to correct and `message` says why; `values` is then incomplete.
bool ReadGraphSetup(const GraphSetupFields& fields, GraphSetupValues* values, GraphSetupField* failed,
                    std::string* message);

// "View all": low is the curve's first frequency cut to an integer, high its last rounded
// (both 0 without points); then a low of 0 or less becomes 1 and a high above 50000 becomes
// 50000.
void ViewAllFrequencies(const CImpCurve& curve, int* low, int* high);

// Update (withPhase false) and OK (true): maximum and minimum, the frequencies only when
// low is below high. The stored limits for the next start are left alone.
void ApplyGraphSetup(const GraphSetupValues& values, ImpedanceGraphModel& graph, bool withPhase);

}  // namespace dunx
