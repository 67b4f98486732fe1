// impedance/Estimation.h — loudspeaker small-signal parameters from impedance curves by
// the closed-box, fixed-mass and added-mass methods: the free-air procedure they share,
// the method's mechanical part, the text report and the "tsp.csv" lines.
#pragma once

#include "impedance/ImpCurve.h"
#include "impedance/SpeakerModel.h"

#include <string>
#include <vector>

enum class EstimationMethod { ClosedBox, FixedMass, AddedMass };

// What the dialogs' controls hold.
struct EstimationInputs {
    float dcResistance = 4.0f;   // Re, ohm
    float diameterCm = 15.0f;    // effective membrane diameter
    float boxVolumeLitres = 10;  // closed box
    float massGrams = 10.0f;     // static membrane mass (fixed) or added mass (added)
    int inductanceKind = 0;      // 0 "Le + L2||R2", 1 "+ L3||R3", 2 "||K"
    bool estimateInductance = false;
    bool useLse = false;
    bool estimateRe = false;
    bool infiniteBaffle = false;
    bool constantCompliance = false;  // added mass only
};

// Resonance index, its frequency and magnitude, and the smallest magnitude above it.
struct CurveResonance {
    int index = 0;
    float fs = 0, zmax = 0, zmin = 0;
};
CurveResonance ResonanceOf(const CImpCurve& curve);

class TspEstimation {
public:
    // overlay: nullptr or a curve without points when there is none.
    TspEstimation(EstimationMethod method, const CImpCurve* measured, const CImpCurve* overlay);

    bool BadData() const { return bad_; }
    bool HasOverlay() const { return overlay_ != nullptr; }
    // The text the report shows before the first calculation (may mark the data bad).
    const std::string& InitialReport() const { return initialReport_; }

    // Runs the method; questions and messages go through the user-message sink. Choices the
    // user gives up on (the optimisation question) are cleared in `inputs`. False after an
    // early stop; the model's flags are then 0 (no estimate).
    bool Calculate(EstimationInputs& inputs);
    const SpeakerModel& Model() const { return model_; }

    // The report after a completed calculation, lines ended with "\r\n".
    std::string Report(const EstimationInputs& inputs) const;
    // The export's lines without line ends, localised for `decimalSeparator` ('.' or ',').
    std::vector<std::string> CsvLines(char decimalSeparator) const;
    // Writes the lines with "\r\n"; false when the file cannot be written.
    bool WriteCsv(const std::string& path, char decimalSeparator) const;

private:
    bool FreeAir(const CImpCurve& curve, EstimationInputs& inputs);
    bool ClosedBox(const CImpCurve& box, const EstimationInputs& inputs);
    void FixedMass(const EstimationInputs& inputs);
    bool AddedMass(const CImpCurve& loaded, const EstimationInputs& inputs);
    bool SecondCurveResonance(const CImpCurve& curve, const EstimationInputs& inputs, float& fs, float& qes) const;
    void StoreMechanical(float sd, float bl, float cms, float mms, float rms, float vas, float lp, float eta);

    EstimationMethod method_;
    const CImpCurve* measured_;
    const CImpCurve* overlay_;
    CurveResonance first_, second_;
    bool bad_ = false;
    std::string initialReport_;
    SpeakerModel model_;
    float freeAirZmax_ = 0;
    bool constantComplianceUsed_ = false;
};
