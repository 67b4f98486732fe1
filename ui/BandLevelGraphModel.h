// ui/BandLevelGraphModel.h — the band-staircase graph that the octave and third-octave
// meters share, in numbers: bands on a logarithmic frequency axis, level series drawn as
// staircases, a band cursor, and the level axis with its fit and spin steps (no wx).
//
// How a meter's graph is built on it:
//   1. Derive the model, give it its bands (SetBands) and its level axis (BindLevelAxis to
//      the two floats of its settings record), and override TitleText, LevelCaption,
//      XUnitText and ReadoutTexts.
//   2. Each level series is a pointer to the meter's own array with a flag that says
//      whether it holds a measurement, and the pen it is drawn in (SetSeries).
//   3. The window CBandLevelGraphWindow draws it and moves its cursor.
#pragma once

#include "ui/FrequencyGraphModel.h"

#include <functional>
#include <string>
#include <vector>

// The level ranges the Fit and Range steps choose from, dB.
inline constexpr float kBandGraphRanges[] = {1,  2,  5,  10, 20, 30, 40,  50,  60,
                                             70, 80, 90, 100, 120, 140, 160, 180, 200};

class BandLevelGraphModel : public FrequencyGraphModel {
public:
    struct Series {
        const double* levels = nullptr;  // one a band, dB
        const int* valid = nullptr;      // nonzero: drawn, and part of Fit
        GraphPenRef pen;
    };

    // Band centres (Hz), their bands per octave, and the frequency axis.
    void SetBands(std::vector<double> centres, int bandsPerOctave, float lowHz = 16, float highHz = 20000);
    const std::vector<double>& Centres() const { return centres_; }
    int BandCount() const { return int(centres_.size()); }
    void SetSeries(std::vector<Series> series) { series_ = std::move(series); }
    const std::vector<Series>& AllSeries() const { return series_; }

    // The level axis lives in the owner's settings: top and range, written back by every
    // change below. Until bound, the model keeps its own pair.
    void BindLevelAxis(float* top, float* range);
    float Top() const override { return *top_; }
    float Range() const override { return *range_; }
    float LowFrequency() const override { return low_; }
    float HighFrequency() const override { return high_; }
    FrequencyScale Scale() const override { return FrequencyScale::Logarithmic; }

    // The largest and smallest level of the valid series give the range (the first of
    // kBandGraphRanges above their difference, at least 10), the top rounded up to its
    // grid step (at most 200); with no valid series, 100 and 0.
    virtual void Fit();
    // One tenth of the range up (delta > 0) or down, within 0 .. 200, rounded up to the step.
    virtual void StepTop(int delta);
    // The next smaller range (delta > 0) or larger one; the top rounded up to its step.
    virtual void StepRange(int delta);
    void SetLevelAxis(float top, float range);

    int CursorBand() const { return cursorBand_; }
    void SetCursorBand(int band);
    // The first band whose centre is at or above the frequency under x (kept within the
    // bands and the axis). A graph that can show something other than bands moves its own
    // cursor there.
    virtual void SetCursorFromX(int x);
    virtual void CursorLeft();
    virtual void CursorRight();

    // Layout: the client less w at the left, w/2 at the right and 3 h at the top and bottom.
    void ComputeMargins(const IntRect& client, int textCx, int textCy) override;
    // Octave centres from 31.5 Hz labelled; with sub-grid, the third-octave frequencies in
    // between (every third of them is an octave and has its line already).
    std::vector<AxisTick> XAxisTicks() const override;
    bool CursorFrequency(double* frequency) const override;
    // The staircases of the valid series, in their pens.
    std::vector<GraphStroke> Strokes() const;

protected:
    // Fit treats a spread of levels below this as this (dB); the speech-level graph keeps
    // at least 10 dB, the octave meter fits the range to the spread itself.
    double fitMinimumSpread_ = 10;
    std::vector<double> centres_;
    int bandsPerOctave_ = 1;
    float low_ = 16;
    float high_ = 20000;
    std::vector<Series> series_;
    int cursorBand_ = 0;

private:
    float ownTop_ = 100;
    float ownRange_ = 100;
    float* top_ = &ownTop_;
    float* range_ = &ownRange_;
};
