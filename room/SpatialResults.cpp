// room/SpatialResults.cpp — the estimate behind the spatial-parameter windows.
#include "room/SpatialResults.h"

// Decides whether a stored pair can be used, and runs the calculator that Mode selects on a pair
// of responses. Estimate hands over the responses, computes, and only after success writes the
// rows into Table. It does not call StoredPairRefusal, so that check belongs to the caller.
std::string StoredPairRefusal(const PirHeader& current, const PirHeader& overlay) {
    if (current.SampleRate != overlay.SampleRate)
        return "Sample rate of current OIR and overlay different!";
    if (current.SampleRate < 32000)
        return "Sample rate smaller than 32000Hz!";
    if (current.NumSamples != overlay.NumSamples)
        return "Sample length of current PIR and overlay different!";
    return {};
}

bool SpatialResults::Estimate(const float* first, const PirHeader& firstHeader, const float* second,
                              const PirHeader& secondHeader) {
    if (Mode == 1) {
        Iacc.SetResponses(first, firstHeader, second, secondHeader);
        if (!Iacc.Compute())
            return false;
        ShowIaccRows(Table, Iacc);
        return true;
    }
    Lf.SetResponses(first, firstHeader, second, secondHeader);
    if (!Lf.Compute())
        return false;
    ShowLfRows(Table, Lf);
    return true;
}

SpatialKind SpatialResults::ExportKind() const {
    // Rows already shown win over Mode: after an IACC estimate and a switch to LF the table still
    // holds IACC values, and an LF heading over them would be wrong.
    if (Table.kind != SpatialKind::None)
        return Table.kind;
    return Mode == 1 ? SpatialKind::Iacc : SpatialKind::Lf;
}
