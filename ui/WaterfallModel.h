// ui/WaterfallModel.h — waterfalls and sonograms of a level table in numbers: the plot
// geometry, the colour index of a level, hidden-line drawing by a floating horizon into a
// pixel buffer, the sonogram cells, and the lines and texts the window draws on top (no wx).
#pragma once

#include "core/GraphColors.h"
#include "ui/PixelBuffer.h"
#include "ui/PlotMapping.h"

#include <string>
#include <vector>

inline constexpr int kWaterfallPaletteSize = 250;
// The index of a level at the floor of the range: the visible range spans 0 .. 191.
inline constexpr int kWaterfallFloorIndex = 191;

// The palette index of `level` (dB, at most 0) in a range of `range` dB: the attenuation,
// clipped to the range, scaled so that the range ends at index 191.
int WaterfallColorIndex(float level, float range);

// Lines drawn pixel by pixel against a horizon (one y a column): a pixel shows only above
// everything drawn before in its column, and then becomes the column's horizon. Lines are
// drawn front to back. Colours are palette indices (clamped to 0 .. 249) or plain colours.
class FloatingHorizon {
public:
    static constexpr int kInitialColumns = 2000;

    // Binds the target and palette (250 entries, not owned); grows the horizon to the
    // target's width + 1 when it is wider than the buffer so far.
    void Bind(PixelBuffer* target, const ColorRef* palette);
    // Every column's horizon to `bottom`.
    void Reset(int bottom);
    int Columns() const { return static_cast<int>(horizon_.size()); }
    int HorizonAt(int x) const;

    void DrawHiddenLine(int x0, int y0, int x1, int y1, ColorRef color);
    // Colour index c0 at (x0, y0) moving linearly in y towards c1; a horizontal line keeps
    // the index of its lower end.
    void DrawHiddenGradientLine(int x0, int y0, int x1, int y1, int c0, int c1);
    // The same stepping and colours without the horizon: neither read nor changed.
    void DrawGradientLine(int x0, int y0, int x1, int y1, int c0, int c1);
    void DrawLine(int x0, int y0, int x1, int y1, ColorRef color);

private:
    enum class Paint { Plain, Gradient };
    void Step(int x0, int y0, int x1, int y1, int c0, int c1, ColorRef plain, Paint paint, bool hidden);
    void Plot(int x, int y, ColorRef color, bool hidden);

    std::vector<int> horizon_ = std::vector<int>(kInitialColumns, 0);
    PixelBuffer* target_ = nullptr;
    const ColorRef* palette_ = nullptr;
};

// The level table: levels[slice * sliceStride + k], slice 0 the earliest, frequencies
// ascending.
struct WaterfallTable {
    const float* levels = nullptr;
    int slices = 0;
    int frequencies = 0;
    int sliceStride = 0;
    const float* frequencyHz = nullptr;
    float Level(int slice, int k) const { return levels[static_cast<std::size_t>(slice) * sliceStride + k]; }
};

// What a view shows besides its table. The depth labels run from the front (j = 0) to the
// back (j = 5); the time labels of the sonogram from the top (j = 0) to the bottom (j = 10).
struct WaterfallOptions {
    float range = 30;            // R, dB
    bool colored = true;         // curves and the level bar in palette colours
    bool stepped = false;        // the palette is the stepped one
    bool sonogramGrid = false;   // sonogram ticks become grid lines
    float depthFactor = 0.9f;    // yd / R of the waterfall by frequency
    bool logFrequency = true;
    float fLow = 0, fHigh = 0;   // frequency axis limits (Hz)
    std::string title;
    std::vector<std::string> depthLabels;
    std::vector<std::string> timeLabels;
    std::string sonogramTimeCaption; // above the time labels, right-aligned to the plot
    std::string gatedText;           // beside "F(Hz)"; empty when none
    int periods = 0;                 // waterfall by periods: P and S
    int stepsPerPeriod = 1;
    ColorRef curveColor = 0, edgeColor = 0, background = 0;
};

enum class TextAnchor { Left, Center, Right };

// A text at (x, y): x by the anchor, y its top moved by dy text heights (dy = -0.5 centres
// it on y). `large` picks the title font.
struct WaterfallText {
    int x = 0;
    int y = 0;
    std::string text;
    TextAnchor anchor = TextAnchor::Left;
    float dy = 0;
    bool large = false;
};

struct WaterfallSegment {
    int x0, y0, x1, y1;
};

// What the window draws over the pixel buffer: grid-pen lines, texts and the place of the
// vertical program name.
struct WaterfallDrawing {
    IntRect plot;
    std::vector<WaterfallSegment> gridLines;
    std::vector<WaterfallSegment> subGridLines;  // in the sub-grid pen
    std::vector<WaterfallText> texts;
    IntPoint caption;
    bool captionNormalFont = true;
};

// A label of one number in a printf format ("%4.1f", "%.0fk", ...).
std::string WaterfallLabel(const char* format, double value);

// Axis font and text size of a client: the normal font below 700 x 500 pixels.
bool WaterfallUsesLargeAxisFont(const IntRect& client);

// A logarithmic frequency axis: ticks at the decades and 2 .. 9 times them inside
// [fLow, fHigh]; labelled are the decades and the 2 and 5 multiples ("%.0fk" from 1 kHz,
// else "%.0f"). Empty when the limits do not make a range.
struct FrequencyTick {
    double hz = 0;
    bool decade = false;
    std::string label; // empty when not labelled
};
std::vector<FrequencyTick> LogFrequencyTicks(double fLow, double fHigh);
// A linear axis up to fTop: multiples of 500, 1000, 2000 or 4000 Hz (by fTop) below fTop,
// labelled in kHz ("%.1fk" for the 500 Hz step, else "%.0fk").
std::vector<FrequencyTick> LinearFrequencyTicks(double fTop);
// The six level-axis texts from the top: "dB", then -R/5 .. -R as "%-4.1f".
std::vector<std::string> LevelAxisLabels(float range);
// The eleven colour-bar texts of the sonogram: "-0.0 dB", then -jR/10 as "%4.1f".
std::vector<std::string> SonogramBarLabels(float range);

// Each draws into `pixels` (the client's size, its background already filled) and returns
// what remains for the window. `cw`, `ch`: character width and height of the axis font.
// A table with fewer than two frequencies draws the axes only.
WaterfallDrawing DrawWaterfallByFrequency(PixelBuffer& pixels, FloatingHorizon& horizon, const ColorRef* palette,
                                          const WaterfallTable& table, const WaterfallOptions& options,
                                          const IntRect& client, int cw, int ch);
WaterfallDrawing DrawWaterfallByPeriods(PixelBuffer& pixels, FloatingHorizon& horizon, const ColorRef* palette,
                                        const WaterfallTable& table, const WaterfallOptions& options,
                                        const IntRect& client, int cw, int ch);
WaterfallDrawing DrawSonogram(PixelBuffer& pixels, const ColorRef* palette, const WaterfallTable& table,
                              const WaterfallOptions& options, const IntRect& client, int cw, int ch);

// The range spin of the decay windows: the shown range rounded to a multiple of 5 dB, then
// 5 dB up while below 70 (direction > 0) or 5 dB down while at least 10.
float StepWaterfallRange(float shown, int direction);
