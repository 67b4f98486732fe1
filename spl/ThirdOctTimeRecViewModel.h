// spl/ThirdOctTimeRecViewModel.h — what the time recorder's graph shows, in numbers: the
// scales kept in the recorder's settings with Fit and the spin steps, the palette and the
// colour index of a level, the band or point cursor, the 2-D plot's grid, curve and
// read-out, and the waterfall (hidden lines into a pixel buffer) and sonogram drawings
// (no wx).
#pragma once

#include "core/MeterSettingsRecords.h"
#include "spl/ThirdOctTimeRecData.h"
#include "ui/FrequencyGraphModel.h"
#include "ui/GraphModel.h"
#include "ui/WaterfallModel.h"

#include <array>
#include <string>
#include <vector>

enum ThirdOctTimeRecViewMode : int { kTimeRecWaterfall = 0, kTimeRecSonogram = 1, kTimeRecPlot2D = 2 };

// The palette entry of a level on a scale with top `top` and range `range`: the distance
// below the top, clipped to the range, scaled so that the bottom of the range lands on
// entry 191 and the palette's last quarter stays unused.
int TimeRecColorIndex(double level, double top, double range);

// The scale tables that Fit and the spins walk.
inline constexpr double kTimeRecDbRanges[] = {1, 2, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 120, 140, 160, 180, 200};
inline constexpr double kTimeRecSoneRanges[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 30, 50, 100, 200};

// The 2-D plot in client pixels: grid and sub-grid lines, their labels, the curve and the
// cursor line with its read-out.
struct TimeRecPlot2D {
    IntRect plot;
    std::vector<IntSegment> gridLines;
    std::vector<IntSegment> subGridLines;
    std::vector<WaterfallText> texts;
    std::vector<IntPoint> curve;
    IntSegment cursor;
    std::string readout;
};

class ThirdOctTimeRecViewModel {
public:
    static constexpr int kLoudnessPoints = kSpecificLoudnessValues;
    static constexpr int kSteppedColors = 13;

    // The scales live in this record (by default the recorder's process-wide one).
    explicit ThirdOctTimeRecViewModel(TrOct3SplSettings* settings = GetTrOct3SplSettings());

    // The dialog's current record and set (not owned).
    void Attach(const CThirdOctTimeRecord* record, const CThirdOctTimeRecData* set);
    const CThirdOctTimeRecord* Record() const { return record_; }
    const CThirdOctTimeRecData* Set() const { return set_; }

    // Top, range, loudness flag, sone range, colour flags and palette from the settings;
    // the palette is rebuilt.
    void ReloadSettings();
    TrOct3SplSettings& Settings() { return *settings_; }

    int ViewMode() const { return viewMode_; }
    void SetViewMode(int mode) { viewMode_ = mode < 0 || mode > 2 ? 0 : mode; }
    bool Loudness() const { return loudness_; }
    double Top() const { return top_; }
    double Bottom() const { return top_ - range_; }
    double Range() const { return range_; }
    double SoneRange() const { return soneRange_; }
    bool Colored() const { return colored_; }
    bool Stepped() const { return stepped_; }
    int PaletteType() const { return paletteType_; }
    const ColorRef* Palette() const { return palette_.data(); }
    // The curve colour (curves drawn without the palette) and the grid colour of the
    // waterfall's hidden back edge.
    void SetLineColors(ColorRef curve, ColorRef grid) {
        curveColor_ = curve;
        gridColor_ = grid;
    }

    // The scale commands; each writes its result to the settings at once.
    void Fit();
    void StepTop(int delta);
    void StepRange(int delta);

    // Cursor: band index (SPL) or point index (specific loudness).
    int CursorBand() const { return cursorBand_; }
    int CursorPoint() const { return cursorPoint_; }
    void CursorLeft();
    void CursorRight();
    // From a client x inside the last 2-D plot area; false when x, y lie outside it.
    bool SetCursorAtPixel(int x, int y);
    // Mouse: a press inside the plot starts a drag (true: repaint); moves while dragging
    // follow the pointer inside the plot.
    bool OnLeftDown(int x, int y);
    bool OnMouseMove(int x, int y);
    void OnLeftUp() { dragging_ = false; }
    bool Dragging() const { return dragging_; }

    // Layout of the 2-D plot for a client and the extent (w, h) of "01234567"; kept for
    // the mouse in every view.
    IntRect LayOut2D(const IntRect& client, int w, int h);
    const IntRect& Plot2DArea() const { return plot2D_; }
    TimeRecPlot2D Build2D(const IntRect& client, int w, int h);

    // Waterfall and sonogram drawn into `pixels` (client-sized, background filled); what is
    // returned remains for the window to draw over the pixels. cw, ch: the character size.
    WaterfallDrawing DrawWaterfall(PixelBuffer& pixels, FloatingHorizon& horizon, const IntRect& client, int cw,
                                   int ch) const;
    WaterfallDrawing DrawSonogram(PixelBuffer& pixels, const IntRect& client, int cw, int ch) const;

    // The "%4.2f" .. "%6.0f" format of a time label for a record span of `span` seconds.
    static const char* TimeLabelFormat(double span);

private:
    // Values of one record in what the view shows: band levels or specific loudness.
    int PointCount() const;
    double Value(const CThirdOctTimeRecord& record, int i) const;
    int ColorIndexOf(double value) const;
    void StoreScale();

    TrOct3SplSettings* settings_;
    const CThirdOctTimeRecord* record_ = nullptr;
    const CThirdOctTimeRecData* set_ = nullptr;
    int viewMode_ = 0;
    bool loudness_ = false;
    double top_ = 100;
    double range_ = 100;
    double soneRange_ = 2;
    bool colored_ = true;
    bool stepped_ = false;
    int paletteType_ = 0;
    std::array<ColorRef, kWaterfallPaletteSize> palette_{};
    int cursorBand_ = 0;
    int cursorPoint_ = 0;
    bool dragging_ = false;
    IntRect plot2D_;
    ColorRef curveColor_ = 0;
    ColorRef gridColor_ = 0;
};
