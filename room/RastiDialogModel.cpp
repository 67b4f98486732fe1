// room/RastiDialogModel.cpp — the RASTI window's state and steps.
#include "room/RastiDialogModel.h"

#include "room/StiLevels.h"
#include "room/StiReports.h"

// Carries the two signal-to-noise ratios from the shared setting through an editable copy into the
// calculator and back, and chooses between report and error text; edits reach the results through
// Apply, and the shared setting through StoreFields.
RastiDialogModel::RastiDialogModel() : snr500(GetRastiSnr()[0]), snr2k(GetRastiSnr()[1]) {}

void RastiDialogModel::Initialise(const PirHeader& header, const float* samples) {
    calc.Setup(header, samples);
    if (!Rated())
        return;
    noiseApplied = false;
    calc.Compute(false);
}

std::string RastiDialogModel::BoxText() const {
    const std::string error = RastiErrorText(calc);
    return error.empty() ? Report() : error;
}

std::string RastiDialogModel::Report() const { return Rated() ? RastiReportText(calc, noiseApplied) : std::string(); }

void RastiDialogModel::Apply() {
    calc.snr500 = snr500;
    calc.snr2k = snr2k;
    // Remembered because Report passes it on with the results.
    noiseApplied = calc.noiseFree;
    calc.Compute(noiseApplied);
}

void RastiDialogModel::StoreFields() const {
    GetRastiSnr()[0] = snr500;
    GetRastiSnr()[1] = snr2k;
}
