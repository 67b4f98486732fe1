// room/RastiDialogModel.h — what the RASTI window does, without a window: its two
// signal-to-noise ratios, the calculator, the report and the hand-over to RastiSnr.
#pragma once

#include "core/PirHeader.h"
#include "room/RastiCalc.h"

#include <string>

class RastiDialogModel {
public:
    // Copies RastiSnr into the fields.
    RastiDialogModel();

    // Sets the calculator up and, when the response can be rated, computes it without
    // correction.
    void Initialise(const PirHeader& header, const float* samples);
    std::string BoxText() const;  // the error text or the report
    std::string Report() const;   // empty when the response cannot be rated
    bool Rated() const { return calc.CanCompute(); }
    // The fields go into the calculator; the noise correction is applied when the
    // response is noise free (speech noise without averaging holds its noise already).
    void Apply();
    // Cancel and close: the fields go to RastiSnr.
    void StoreFields() const;

    float snr500;
    float snr2k;
    bool noiseApplied = false;
    CRastiCalc calc;
};
