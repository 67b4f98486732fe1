// impedance/DunxGraphSetup.cpp — the Graph Setup dialog's checks and effects.
#include "impedance/DunxGraphSetup.h"

#include "impedance/ImpCurve.h"
#include "impedance/ImpedanceGraphModel.h"
#include "ui/EditChecks.h"

#include <cmath>
#include <cstdio>

namespace dunx {

GraphSetupValues GraphSetupFromModel(const ImpedanceGraphModel& graph) {
    GraphSetupValues v;
    v.max = graph.MagnitudeMax();
    v.min = graph.MagnitudeMin();
    // The cast drops the fraction, so a limit of 19999.9 Hz opens as 19999 and is applied as 19999
    // if the user confirms it unchanged.
    v.high = static_cast<int>(graph.HighFrequency());
    v.low = static_cast<int>(graph.LowFrequency());
    v.viewPhase = graph.PhaseView();
    return v;
}

GraphSetupFields FieldsOf(const GraphSetupValues& values) {
    // Floats as the edits show them: enough digits to give the same float back.
    auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.7g", v);
        return std::string(text);
    };
    return {number(values.max), number(values.min), std::to_string(values.high), std::to_string(values.low),
            values.viewPhase};
}

bool ReadGraphSetup(const GraphSetupFields& fields, GraphSetupValues* values, GraphSetupField* failed,
                    std::string* message) {
    *failed = GraphSetupField::None;
    // The chain stops at the first edit that fails, so only one message is produced and the later
    // members of `values` keep what they held before. The comparison of maximum with minimum comes
    // last because it needs both numbers read. Low and high are not compared here; ApplyGraphSetup
    // deals with that pair.
    if (!ReadNumberEdit(fields.max, 0.001, 10000000, &values->max, message))
        *failed = GraphSetupField::Max;
    else if (!ReadNumberEdit(fields.min, 0, 10000000, &values->min, message))
        *failed = GraphSetupField::Min;
    else if (!ReadIntegerEdit(fields.high, 10, 100000, &values->high, message))
        *failed = GraphSetupField::High;
    else if (!ReadIntegerEdit(fields.low, 1, 50000, &values->low, message))
        *failed = GraphSetupField::Low;
    else if (!(values->max > values->min)) {
        *failed = GraphSetupField::Max;
        *message = kMaxNotAboveMinMessage;
    }
    // The check box cannot fail, so it is copied even when an edit was refused.
    values->viewPhase = fields.viewPhase;
    return *failed == GraphSetupField::None;
}

void ViewAllFrequencies(const CImpCurve& curve, int* low, int* high) {
    *low = *high = 0;
    // Without this test an empty curve would index element -1 for its last point.
    if (curve.count > 0) {
        *low = static_cast<int>(curve.frequency[0]);
        *high = static_cast<int>(std::lround(curve.frequency[curve.count - 1]));
    }
    // A first point at 0.7 Hz is cut to 0 and raised to 1 here. An empty curve ends as low 1 and
    // high 0, a pair that ApplyGraphSetup does not put on the frequency axis.
    if (*low <= 0)
        *low = 1;
    if (*high > 50000)
        *high = 50000;
}

void ApplyGraphSetup(const GraphSetupValues& values, ImpedanceGraphModel& graph, bool withPhase) {
    graph.SetMagnitudeRange(static_cast<float>(values.min), static_cast<float>(values.max));
    // A pair that is equal or reversed leaves the graph's frequency range as it was, while the
    // magnitude range above has already been set.
    if (values.low < values.high)
        graph.SetFrequencyRange(static_cast<float>(values.low), static_cast<float>(values.high));
    if (withPhase)
        graph.SetPhaseView(values.viewPhase);
}

}  // namespace dunx
