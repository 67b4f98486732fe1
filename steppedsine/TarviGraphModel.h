// steppedsine/TarviGraphModel.h — what Tarvi's view shows, in numbers (no wx): the view's
// working copy of the graph settings, the four plot types with their axes, the level offset
// of each record, the title, read-out and legend texts, the curves as pixel strokes, and the
// stepping and fitting of the limits.
#pragma once

#include "ui/FrequencyGraphModel.h"

#include <string>
#include <vector>

class TarviDocData;
struct TarviData;

namespace tarvi {

struct TarviGraphSettings;

enum TarviPlotType : int {
    kPlotMagnitude = 0,
    kPlotPhase = 1,
    kPlotMagnitudePhase = 2,
    kPlotMagnitudeDistortion = 3,
};

// The curves a show flag stands for, in the record's order of the settings.
enum TarviCurve : int { kCurveThd = 0, kCurveD2, kCurveD3, kCurveD4, kCurveD5, kCurveD6plus, kCurveCount };

// Pens of the view's pen set: 0..5 the curve pens, kOverlayPen + i overlay pen i + 1.
inline constexpr int kOverlayPen = 11;

struct TarviStroke {
    int pen = 0;
    std::vector<IntSegment> lines;
};

// A legend row: its name and the colour word (of the view's colour set) of its square.
struct TarviLegendEntry {
    std::string text;
    int colourWord = 0;
    bool operator==(const TarviLegendEntry&) const = default;
};

// Where the program's name goes: down inside the plot's right edge (a second axis uses the
// margin), down beside the plot, or in one line above it when the column would reach the legend.
enum class ProgramMarkPlace { InsidePlot, BesidePlot, AbovePlot };

class TarviGraphModel : public FrequencyGraphModel {
public:
    // Starts from the stored settings; the commands change the working copy and the stored
    // record together, so the record holds the last state for the next start.
    explicit TarviGraphModel(TarviGraphSettings& stored);

    // The document drawn (not owned); null draws the empty graph.
    void SetDocument(TarviDocData* doc) { doc_ = doc; }
    TarviDocData* Document() const { return doc_; }
    // The current record, or null without a document.
    TarviData* Current() const;

    float LowFrequency() const override { return low_; }
    float HighFrequency() const override { return high_; }
    FrequencyScale Scale() const override { return FrequencyScale::Logarithmic; }
    // The y axis of the plot drawn: the phase window in the Phase plot, else the levels.
    float Top() const override;
    float Range() const override;

    int PlotType() const { return plotType_; }
    int Units() const { return units_; }
    bool Shows(int curve) const { return show_[curve]; }
    float LevelTop() const { return levelTop_; }
    float LevelRange() const { return levelRange_; }
    float PhaseTop() const { return phaseTop_; }
    float PhaseBottom() const { return phaseBottom_; }
    float ImpedanceMax() const { return impedanceMax_; }
    float ImpedanceMin() const { return impedanceMin_; }
    // Stored as well.
    void SetPlotType(int type);
    void SetUnits(int units);
    void SetLevelTop(float top);
    // The view's copy only, as the setup dialog's Update writes them.
    void SetLevelRange(float range) { levelRange_ = range; }
    void SetFrequencyRange(float low, float high) { low_ = low, high_ = high; }
    void SetShow(int curve, bool on) { show_[curve] = on; }
    void SetImpedanceRange(float maximum, float minimum) { impedanceMax_ = maximum, impedanceMin_ = minimum; }
    // Every field of the stored record into the view (after the setup dialog's OK).
    void CopyFromSettings();

    // The paint's own numbers: the current record's level offset, the divisions and grid
    // step of the level range (10 in the Phase plot), and a fit asked for by a file load.
    void PrepareForPaint();
    int Divisions() const { return divisions_; }
    float GridStep() const { return gridStep_; }
    float CurrentLevelOffset() const { return levelOffset_; }
    void RequestFitTop() { fitTopPending_ = true; }
    bool FitTopPending() const { return fitTopPending_; }

    // The level top that shows the current record's largest level (with its offset), rounded
    // up by the last paint's grid step; 0 dB without points. In the Phase plot the phase
    // window goes back to -180 .. 180 and the answer is 180.
    float FitGraphTop();
    // Fit graph top: the level top becomes FitGraphTop (stored).
    void FitTop();

    // The limit steps of the keys, the wheel and the graph bar; true when something changed.
    bool StepTop(int direction);
    bool StepRange(int direction);
    bool StepFrequencyHigh(int direction);  // > 0 down, <= 0 up
    bool StepFrequencyLow(int direction);   // > 0 down, <= 0 up

    // Cursor keys: the cursor moves by the key step, which then grows by one, so a held key
    // accelerates; releasing it starts again at 1.
    void MoveCursor(int direction);
    void ResetKeyStep() { keyStep_ = 1; }
    int KeyStep() const { return keyStep_; }
    // A press or drag at client x: the cursor to the first point at or above the frequency
    // under it. The record's answer: the new index, or -1 (nothing moved).
    int CursorAtPixel(int x);

    // With w the width of "12345678" and h the text height: the plot is the client less
    // w + 2 at the left and right and 3 h + h / 2 at the top and bottom.
    void ComputeMargins(const IntRect& client, int textCx, int textCy) override;
    // Divisions + 1 lines from the bottom to the top; "%.1f" in the Phase plot, else "%6.2f"
    // for a range below 1 dB and "%6.1f" otherwise.
    std::vector<AxisTick> YAxisTicks() const override;
    // The n - 1 lines inside every division: n = 2 in the Phase plot, else by the grid step
    // and the division's height.
    std::vector<int> LevelSubGrid() const override;
    int LevelSubDivisions() const;
    // Tick marks: on the left edge 1/100 of the plot's width long at every minor level step
    // (division lines included), on the bottom edge 1/40 of its height at every decade and
    // its 2 .. 9 multiples.
    std::vector<IntSegment> EdgeTicks() const;

    std::string TitleText() const override;
    // The read-out lines at the cursor, the first one above the second.
    std::vector<std::string> ReadoutLines() const;
    bool CursorFrequency(double* frequency) const override;
    // Magnitude + Distortion: "Magn", then each shown and present curve of D2 .. D6+ and THD.
    std::vector<TarviLegendEntry> Legend() const;
    ProgramMarkPlace MarkPlace(int textHeight, int legendEntries) const;

    // The curves of the plot, in drawing order: the current record (with the shown harmonic
    // levels in the Magnitude + Distortion plot), then the visible overlays except in the
    // Phase plot, each at its own level offset.
    std::vector<TarviStroke> Strokes() const;

    // The phase axis on the right of the Magnitude + Phase plot: its span follows the
    // divisions, so -180 .. 180 takes the lower part of the plot.
    float RightPhaseSpan() const;
    int RightPhaseToY(double degrees) const;
    std::vector<AxisTick> RightPhaseTicks() const;
    TarviStroke RightPhaseStroke() const;

    static std::string PhaseAxisTitle();  // "Phase (°)", UTF-8

private:
    TarviGraphSettings& stored_;
    TarviDocData* doc_ = nullptr;
    int plotType_ = 0;
    float low_ = 20, high_ = 20000;
    float levelTop_ = 20, levelRange_ = 50;
    float phaseTop_ = 180, phaseBottom_ = -180;
    int units_ = 0;
    bool show_[kCurveCount] = {};
    float impedanceMax_ = 100, impedanceMin_ = 0;
    int divisions_ = 10;
    float gridStep_ = 5;
    float levelOffset_ = 0;
    bool fitTopPending_ = false;
    int keyStep_ = 1;
};

// The record's title part that names its units, e.g. "(dB re 20 uPa/V - smoothed 1/3 oct)".
std::string UnitsText(const TarviData& record, int units);

}  // namespace tarvi
