// steppedsine/DistGraphModel.h — the numbers of the distortion-against-frequency window (no wx):
// the range tables and their fits, the log-log mapping with its grid and labels, the curves of
// the current record and of one overlay, the cursor on the distortion points, the read-out and
// the legend.
#pragma once

#include "ui/GraphModel.h"
#include "ui/PlotMapping.h"

#include <array>
#include <string>
#include <vector>

struct TarviData;
class TarviDocData;

namespace tarvi {

struct DistGraphSettings;

// The choices of the four range combos, in the order they are listed.
inline constexpr std::array<float, 3> kDistTopValues = {100, 10, 1};
inline constexpr std::array<float, 5> kDistBottomValues = {0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f};
inline constexpr std::array<float, 7> kDistLowFrequencies = {5, 10, 20, 50, 100, 200, 500};
inline constexpr std::array<float, 7> kDistHighFrequencies = {1000, 2000, 5000, 10000, 20000, 30000, 50000};

// The index of a stored value in its table by exact equality; 0 (the first entry) otherwise.
int RangeIndex(const float* table, int size, float value);
template <std::size_t N>
int RangeIndex(const std::array<float, N>& table, float value) {
    return RangeIndex(table.data(), static_cast<int>(N), value);
}

// The fits of the two Autofit buttons; each returns false (nothing set) without distortion
// points. The frequency fit never chooses 50 kHz.
bool FitFrequencyRange(const TarviData& record, float* low, float* high);
bool FitDistortionRange(const TarviData& record, float* top, float* bottom);

// The cursor over the points that carry distortion values (the first nD2); each does nothing
// without such points.
void MoveDistCursorLeft(TarviData& record, int n);
void MoveDistCursorRight(TarviData& record, int n);
// The new cursor index: 0 below the first frequency, else the first distortion point at or
// above f; -1 (cursor unchanged) when there is none.
int SetDistCursorAtFrequency(TarviData& record, float f);

// Axis label texts.
std::string DistFrequencyLabel(double hz);
std::string DistPercentLabel(double percent);

// The twelve curves: 0 .. 5 current THD, D2 .. D6+, 6 .. 11 the overlay's.
enum DistCurve : int { kDistThd = 0, kDistD2, kDistD3, kDistD4, kDistD5, kDistD6plus };
inline constexpr int kDistCurveCount = 6;
inline constexpr int kDistOverlayCurve = 6;

// A curve drawn: the pen (of the program's pen set), the legend text, the polyline in pixels.
struct DistStroke {
    int curve = 0;
    int pen = 0;
    std::string legend;
    std::vector<IntPoint> points;
};

struct DistTick {
    int pixel = 0;
    std::string label;  // empty for unlabelled lines
};

class DistGraphModel : public GraphModel {
public:
    DistGraphModel();

    void SetDocument(TarviDocData* doc) { doc_ = doc; }
    TarviDocData* Document() const { return doc_; }
    // The record and the overlay drawn; null when there is none.
    TarviData* Current() const;
    const TarviData* Overlay() const;

    // Ranges and the curve flags, the current ones from the settings; the overlay flags off.
    void LoadFrom(const DistGraphSettings& settings);
    void SetDistortionRange(float top, float bottom) { top_ = top, bottom_ = bottom; }
    void SetFrequencyRange(float low, float high) { low_ = low, high_ = high; }
    float Top() const { return top_; }
    float Bottom() const { return bottom_; }
    float Low() const { return low_; }
    float High() const { return high_; }
    void SetShow(int curve, bool on) { show_[curve] = on; }
    bool Shows(int curve) const { return show_[curve]; }

    // The plot is the client less cx at the left, cx * 5 / 6 at the right (the legend) and
    // 3.5 cy at the top and bottom; cx, cy the extent of "123456789".
    void ComputeMargins(const IntRect& client, int textCx, int textCy) override;
    int XPixel(double hz) const;
    int YPixel(double percent) const;

    // Sub-grid lines at 2 .. 9 of each decade, only 2, 4, 6, 8 when 9 and 10 of the first
    // decade lie fewer than `minGap` pixels apart; labelled at 2 and 5 (2 when thinned).
    std::vector<DistTick> FrequencyGrid(int minGap) const;
    std::vector<DistTick> FrequencySubGrid(int minGap) const;
    std::vector<DistTick> PercentGrid() const;
    std::vector<DistTick> PercentSubGrid(int minGap) const;

    // The overlay's curves first, then the current record's, each as flagged and present.
    std::vector<DistStroke> Strokes() const;
    // The legend rows from the bottom up: D2 .. D6+, THD, then the overlay's.
    std::vector<DistStroke> LegendRows() const;
    // The cursor's x, false without distortion points.
    bool CursorX(int* x) const;
    // The read-out at the cursor: the frequency, then the values of the first and second line
    // (each empty when no value of it is shown); nothing without distortion points.
    bool Readout(std::string* frequency, std::string* line1, std::string* line2) const;

    // Arrow keys: the cursor moves by the key step, which then grows by one; any key's release
    // starts again at 1. True when the view must repaint.
    bool ArrowKey(int direction);
    void ResetKeyStep() { keyStep_ = 1; }
    int KeyStep() const { return keyStep_; }
    // A press or a drag at pixel x inside the plot; true when a point was found.
    bool CursorAtPixel(int x);

private:
    TarviDocData* doc_ = nullptr;
    float top_ = 100, bottom_ = 0.00001f, low_ = 20, high_ = 20000;
    bool show_[2 * kDistCurveCount] = {};
    int keyStep_ = 1;
};

}  // namespace tarvi
