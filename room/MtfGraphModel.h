// room/MtfGraphModel.h — the modulation transfer function of one octave band of a response,
// from the FFT of its squared band signal, and what its graph shows in numbers: axes,
// curve, cursor (snapping to the peak under the mouse) and read-out (no wx).
#pragma once

#include "ui/FrequencyGraphModel.h"

#include <string>
#include <vector>

struct PirHeader;

class MtfGraphModel : public FrequencyGraphModel {
public:
    static constexpr int kMaxAnalysisLength = 0x40000;

    // The analysis length n is the record's length when that is a power of two, else the
    // next power of two up to 262144; the samples beyond the record count as 1e-10 (the
    // record is not changed). Computes the current band.
    void SetResponse(const PirHeader& header, const float* samples);
    // Bin k of the octave band at `centre` holds the MTF at k df, limited to
    // 0.00001 .. 0.99999; a band without energy (none beyond the padding's) holds 0.
    void ComputeBand(float centre);
    // The 4 kHz band needs half the rate above 5640 Hz, the 8 kHz band above 11280 Hz.
    bool BandAvailable(float centre) const;

    int AnalysisLength() const { return n_; }
    float SampleRate() const { return fs_; }
    float Df() const { return df_; }
    float BandCentre() const { return bandCentre_; }
    float Bin(int k) const { return bins_[std::size_t(k)]; }
    // The first bin drawn (0.3 Hz, at least bin 1) and the end of the bins drawn (20 Hz,
    // or n/2 - 2 when 20 Hz lies within two bins of half the rate).
    int FirstBin() const;
    int EndBin() const;

    int CursorBin() const { return cursorBin_; }
    void SetCursorBin(int bin) { cursorBin_ = bin; }
    // Keeps the cursor on a drawn bin above 0.3 Hz.
    void ClampCursor();
    // The bin under a mouse position, snapped to the largest value under its pixel column.
    void SetCursorFromX(int x);
    void CursorLeft();
    void CursorRight();

    float LowFrequency() const override { return 0.3f; }
    float HighFrequency() const override { return 20.0f; }
    FrequencyScale Scale() const override { return FrequencyScale::Logarithmic; }
    float Top() const override { return 1.0f; }
    float Range() const override { return 1.0f; }

    // The plot is the client less the width of "01234567" at both sides and three text
    // heights at the top and the bottom.
    void ComputeMargins(const IntRect& client, int textCx, int textCy) override;
    // Eleven lines 0, 0.1 .. 1 labelled "%5.2f".
    std::vector<AxisTick> YAxisTicks() const override;
    // Decades labelled, their 2 .. 9 multiples as sub-grid, 2 and 5 labelled too on a plot
    // at least 300 pixels wide.
    std::vector<AxisTick> XAxisTicks() const override;
    std::string TitleText() const override;
    std::string LevelCaption() const override { return "Modulation transfer function"; }
    std::string XUnitText() const override { return "Modulation frequency (Hz)"; }
    std::vector<std::string> ReadoutTexts() const override;
    bool CursorFrequency(double* frequency) const override;

    // The curve through the drawn bins.
    std::vector<IntSegment> Curve() const;

private:
    std::vector<float> samples_;  // the record, padded to n
    std::vector<float> bins_;
    int n_ = 0;
    float fs_ = 48000;
    float df_ = 1;
    float bandCentre_ = 500;
    int cursorBin_ = 0;
};
