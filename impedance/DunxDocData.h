// impedance/DunxDocData.h — what Dunx's document holds, and its file, overlay and target
// operations, without the window framework.
#pragma once

#include "impedance/DunxSettings.h"
#include "impedance/ImpCurve.h"
#include "impedance/SpeakerModel.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// One target curve drawn under the measurement.
struct CTargetImp {
    enum Kind { kMagnitude = 0, kMagnitudeAndPhase = 1, kFromModel = 2 };
    explicit CTargetImp(int points) : count(points), frequencies(points), magnitudes(points), phases(points) {}
    int kind = kMagnitude;
    int count;
    std::vector<float> frequencies, magnitudes, phases;
    std::string name;
};

constexpr int kSpectrumFloats = 131072;

class DunxDocData {
public:
    DunxDocData();

    // What "New" leaves: zero spectra, the measured curve on the 48000 Hz, 32768-point grid
    // from 5 Hz to 20 kHz with every value 0, no model, no notes; overlay and targets stay.
    void ResetForNewDocument();

    // Reads a whole .zcv file into the measured curve (and the notes, for the current
    // layout). A refused file shows its message, returns false and changes nothing.
    bool ReadDocument(std::istream& in);
    bool WriteDocument(std::ostream& out) const;
    // Reads a .zcv file of either layout into the overlay (notes are skipped); a refused
    // file keeps the previous overlay.
    bool ReadOverlay(std::istream& in);

    void SetOverlay() { m_overlay.CopyFrom(m_measured); }
    void DeleteOverlay() { m_overlay.count = 0; }
    bool HasOverlay() const { return m_overlay.count > 0; }
    // measured := measured + overlay (or - overlay), point by point; refused with a
    // message when the curves' counts or any of their frequencies differ.
    bool CombineWithOverlay(bool subtract);

    // A target from read points, the offset added to the magnitudes; phases kept only
    // with `keepPhase` (kind 1), else 0 (kind 0).
    void AddTarget(const std::vector<float>& frequencies, const std::vector<float>& magnitudes,
                   const std::vector<float>& phases, float offset, bool keepPhase);
    void AddTargetFromMeasured(float offset, bool keepPhase);
    // A target of the model's impedance at the measured frequencies; false with
    // "First estimate driver parameters!" when there is no model.
    bool MakeTargetFromTsp();
    void DeleteTargets() { m_targets.clear(); }

    std::vector<float> m_spectrumA, m_spectrumB;  // packed complex spectra of the last FFT measurement
    int m_fftLength = 32768;
    int m_newSpectra = 0;
    CImpCurve m_measured;
    CImpCurve m_overlay;
    std::vector<std::unique_ptr<CTargetImp>> m_targets;
    dunx::ImpStreamFormat m_streamFormat;
    std::string m_notes;       // Windows-1252 bytes as stored
    std::string m_statusText;  // shown once with the cursor readout
    SpeakerModel m_model;
};
