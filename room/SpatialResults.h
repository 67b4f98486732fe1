// room/SpatialResults.h — what the two spatial-parameter windows share: the mode, one
// calculator of each kind and the table they show (no wx).
#pragma once

#include "room/SpatialParameters.h"
#include "room/SpatialTable.h"

#include <string>

// The refusal of a stored pair (current and overlay response), or "" when they can be used.
std::string StoredPairRefusal(const PirHeader& current, const PirHeader& overlay);

class SpatialResults {
public:
    // 1 IACC (binaural pair), 0 LF (omnidirectional and figure-of-eight).
    int Mode = 1;
    CIaccData Iacc;
    CLFData Lf;
    SpatialTable Table = NewSpatialTable();

    // Computes the mode's parameters of the pair; the table shows them when the calculator
    // computed, and keeps what it showed when it refused.
    bool Estimate(const float* first, const PirHeader& firstHeader, const float* second,
                  const PirHeader& secondHeader);

    // The exports describe what the table holds; before any estimate, the mode.
    SpatialKind ExportKind() const;
};
