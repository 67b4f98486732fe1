// directivity/DirectivityGraphModel.h — what the directivity view shows, in numbers: the
// waterfalls by angle and by frequency, the full and half polar plots, and the contour and
// colour maps, each drawn into a pixel buffer with the lines, rings, curves and texts the
// window puts on top (no wx).
#pragma once

#include "core/GraphColors.h"
#include "directivity/ContourLines.h"
#include "directivity/DirectivityData.h"
#include "ui/PixelBuffer.h"
#include "ui/PlotMapping.h"
#include "ui/WaterfallModel.h"

#include <memory>
#include <string>
#include <vector>

struct CPolarCurve;

inline constexpr int kDirectivityColorCount = 250;
inline constexpr int kDirectivityModeCount = 7;
inline constexpr double kContourFrameLevel = -20000.0;

enum DirectivityDrawMode : int {
    kDirWaterfallByAngle = 0,
    kDirWaterfallByFrequency = 1,
    kDirContourPlot = 2,
    kDirFilledContour = 3,
    kDirColorMap = 4,
    kDirPolarFull = 5,
    kDirPolarHalf = 6,
};

// What the dialog sets on the view.
struct DirectivityViewState {
    int DrawMode = kDirWaterfallByAngle;
    bool Stepped = false;       // the colour table holds the 10-step map
    bool ColoredCurves = true;
    bool SonogramGrid = false;
    bool ThickLine = false;
    bool ThickGrid = false;
    float Range = 25;           // dB
    int TopDivision = 0;        // 0 .. 2
    bool RefTo0dB = false;
    bool ShowDI = true;
    int BandIndex = 0;
    float BandFrequency = 1000;
};

// The colours a drawing uses: the current colour set's words and the 250-entry table.
struct DirectivityPalette {
    const ColorRef* Table = nullptr; // 250 entries, index 0 the top of the scale
    ColorRef Paired = 0;
    ColorRef Background = 0;
    ColorRef Text = 0;
    ColorRef Plot = 0;
    ColorRef Grid = 0;
    ColorRef SubGrid = 0;
    ColorRef Overlay[kOverlayColorCount] = {};
    bool IndividualOverlayColors = true;
};

// Colour-table index of a level L in a range R: 0 at 0 dB, 249 at -R. Levels above the top
// of the scale (possible in files made elsewhere) take index 0, below -R index 249.
int DirectivityColorIndex(double level, double range);
// The stepped fill's index of a contour at level S: one step further down when it encloses
// a dip. Above 249 it is off the scale (the caller takes the paired colour); never below 0.
int SteppedFillIndex(double level, double range, bool dip);

// Fonts a text is drawn in.
enum class DirFont { Small, Normal, Large, Axis };

// A text at (x, y), moved left by Ax of its width and down by Dy of its height.
struct DirectivityText {
    int X = 0;
    int Y = 0;
    std::string Text;
    float Ax = 0;
    float Dy = 0;
    DirFont Font = DirFont::Axis;
    bool Opaque = false; // on the graph background
};

// Pens: -2 grid, -1 sub-grid, 0 plot1, 1 .. 15 overlay pen k - 1.
inline constexpr int kDirPenGrid = -2;
inline constexpr int kDirPenSubGrid = -1;
inline constexpr int kDirPenPlot = 0;

struct DirectivityLine {
    int X0, Y0, X1, Y1;
    int Pen;
};

struct DirectivityRing {
    int Cx, Cy, Radius;
    bool Half; // the upper half only
    int Pen;
};

struct DirectivityCurve {
    std::vector<IntPoint> Points;
    int Pen = kDirPenPlot;
};

struct DirectivitySquare {
    int X, Y, Side;
    ColorRef Color;
};

// What remains for the window after the pixels: pen lines, rings, curves, legend squares and
// texts, and the place of the vertical program name.
struct DirectivityDrawing {
    IntRect Plot;
    std::vector<DirectivityLine> Lines;
    std::vector<DirectivityRing> Rings;
    std::vector<DirectivityCurve> Curves;
    std::vector<DirectivitySquare> Squares;
    std::vector<DirectivityText> Texts;
    IntPoint Caption;
    DirFont CaptionFont = DirFont::Normal;
    bool CaptionVisible = false;
};

// Text sizes the layouts need: the character width and height of the normal font, and the
// width of one character of the small font and its height.
struct DirectivityMetrics {
    int Cw = 8;
    int Ch = 16;
    int SmallCw = 6;
    int SmallCh = 12;
};

// ---- waterfalls ------------------------------------------------------------------------

// Waterfall-1 (a frequency response per angle) and Waterfall-2 (a polar response per
// frequency). A set of one angle, or of one frequency, is drawn as the plain curve without
// depth. `pixels` is the client's size with its background filled.
DirectivityDrawing DrawDirectivityWaterfall(PixelBuffer& pixels, FloatingHorizon& horizon, const CDirectivityData& data,
                                            const DirectivityViewState& state, const DirectivityPalette& palette,
                                            const IntRect& client, const DirectivityMetrics& metrics);

// ---- polar plots -----------------------------------------------------------------------

struct PolarLayout {
    int Cx = 0, Cy = 0, Radius = 0;
    bool Half = false;
};
PolarLayout ComputePolarLayout(const IntRect& client, int cw, int ch, bool half);

// The top of the polar scale and the texts of its rings from the outside in: "0°/ %d dB"
// and five "%d" values R/5 apart.
double PolarTop(int topDivision, double range);
std::vector<std::string> PolarRingLabels(int topDivision, double range);

// A polar curve as device points: levels against angles, less `reference`, clamped to the
// scale, with whole-degree points between angles more than a degree apart. The half plot
// keeps -90 .. +90.
std::vector<IntPoint> PolarCurvePoints(const PolarLayout& layout, const std::vector<float>& angles,
                                       const std::vector<float>& levels, float reference, double top, double range);

// The DI line under the plot ("" when it is not shown).
std::string PolarDiText(const CDirectivityData& data, const DirectivityViewState& state, bool half);
// A band frequency as the legend and the overlays write it.
std::string PolarBandLabel(float frequency);

DirectivityDrawing DrawDirectivityPolar(const CDirectivityData& data, const std::vector<std::unique_ptr<CPolarCurve>>& overlays,
                                        const DirectivityViewState& state, const DirectivityPalette& palette,
                                        const IntRect& client, const DirectivityMetrics& metrics);

// ---- contour and colour maps -----------------------------------------------------------

// Contour states after joining.
inline constexpr int kContourOpen = 0;
inline constexpr int kContourClosed = 1;
inline constexpr int kContourJoinedOpen = 2;

// The grid of levels over log frequency and angle, framed by -20000 dB so that every contour
// closes, and its contours at ten levels of a range.
class DirectivityMap {
public:
    void BuildContourGrid(const CDirectivityData& data);
    // Returns the number of contours left open after joining (the caller says "%d open").
    int BuildContours(const CDirectivityData& data, double range);

    const std::vector<GridRow>& Rows() const { return rows_; }
    const std::vector<Contour>& Contours() const { return contours_; }
    float MapTop() const { return mapTop_; }
    double XSpan() const { return xSpan_; }
    double YSpan() const { return ySpan_; }

    // The ten levels of a range and the colour bar's eleven texts.
    static std::vector<double> Levels(const CDirectivityData& data, double range, float* mapTop);
    std::vector<std::string> ColorBarLabels(double range) const;

private:
    bool Coincide(const ContourPoint& a, const ContourPoint& b) const;
    bool Join(Contour& a, Contour& b) const;

    std::vector<GridRow> rows_;
    std::vector<Contour> contours_;
    float mapTop_ = 0;
    double xSpan_ = 1;
    double ySpan_ = 1;
};

// The angle axis's tick step for an angle span.
double MapAngleStep(double span);

// The map modes drawn into `pixels`: fill (continuous cell slices or stepped polygons),
// contour lines (1.2 pixels wide with the thick grid), the colour bar, the axes and labels.
DirectivityDrawing DrawDirectivityMap(PixelBuffer& pixels, const CDirectivityData& data, const DirectivityMap& map,
                                      const DirectivityViewState& state, const DirectivityPalette& palette,
                                      const IntRect& client, const DirectivityMetrics& metrics, bool smallGraph);

// A line 1.2 pixels wide, every pixel within half its width set (no blending).
void DrawWideLine(PixelBuffer& pixels, int x0, int y0, int x1, int y1, double width, ColorRef color,
                  const IntRect& clip);
// A polygon filled by the even-odd rule inside `clip`.
void FillPolygon(PixelBuffer& pixels, const std::vector<IntPoint>& points, ColorRef color, const IntRect& clip);

// ---- the whole view --------------------------------------------------------------------

// Whatever the mode: the background, then the mode's drawing; an empty set shows only the
// background.
DirectivityDrawing DrawDirectivityView(PixelBuffer& pixels, FloatingHorizon& horizon, const CDirectivityData& data,
                                       const DirectivityMap& map, const std::vector<std::unique_ptr<CPolarCurve>>& overlays,
                                       const DirectivityViewState& state, const DirectivityPalette& palette,
                                       const IntRect& client, const DirectivityMetrics& metrics);

// Client areas below 700 x 500 use the normal font for axis labels and label one contour
// per level only.
bool IsSmallDirectivityGraph(const IntRect& client);
