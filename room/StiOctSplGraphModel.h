// room/StiOctSplGraphModel.h — what the speech and noise octave-level graph shows: the
// signal and noise staircases of a CStiOctSplData record, its titles and the band cursor's
// read-out, with the level axis kept in the octave SPL meter's settings (no wx).
#pragma once

#include "room/StiOctSplData.h"
#include "ui/BandLevelGraphModel.h"

class StiOctSplGraphModel : public BandLevelGraphModel {
public:
    // Binds the level axis to the octave SPL meter's top and range.
    StiOctSplGraphModel();
    // The record shown (not owned): its bands, the signal in the first pen, the noise in
    // the second.
    void Attach(const CStiOctSplData* record);
    const CStiOctSplData* Record() const { return record_; }

    std::string TitleText() const override { return "Octave SPL"; }
    std::string LevelCaption() const override { return "dB"; }
    std::string XUnitText() const override { return "Frequency band (Hz)"; }
    // "Cursor: %7.1f Hz", then ", Ls+n = %.2f dB" and ", Ln = %.2f dB" for what is measured.
    std::vector<std::string> ReadoutTexts() const override;

private:
    const CStiOctSplData* record_ = nullptr;
};
