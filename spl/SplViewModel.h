// spl/SplViewModel.h — the numbers of the SPL history graph: plot layout, the level and time
// grids with their labels, the curves thinned to about a point per pixel, overload runs, the
// cursor and marker read-outs in relative or clock time, the large-font display and the
// navigation by keys, spins and mouse. Headless; the window only draws what it gives.
#pragma once

#include "spl/SplMeterSession.h"

#include <string>
#include <vector>

class CSplHistory;
struct SplMeterSettings;

struct SplRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct SplViewLayout {
    SplRect client, plot, leftMargin, rightMargin, topMargin, bottomMargin;
};

struct SplGridLine {
    double value;  // dB or s
    std::string label;
};

struct SplPoint {
    double t;      // s
    float level;   // dB
};

// One curve as it is drawn: its pen (1 .. 5), legend text and points. A staircase holds
// its values until the next index; a polyline joins the points.
struct SplCurvePath {
    int pen = 1;
    std::string legend;
    bool staircase = false;
    std::vector<SplPoint> points;
};

struct SplOverloadRun {
    double from, to;  // s
};

// The large-font display: "L", the subscript, the value and " dB".
struct SplLargeText {
    std::string subscript;
    std::string value;
};

enum class SplMouseMode { None = 0, Cursor = 1, TimeAxis = 2, LevelAxis = 3, Marker = 4 };

class CSplViewModel {
public:
    explicit CSplViewModel(CSplHistory* history);

    // The graph's settings of the meter's record, and back.
    void LoadSettings(const SplMeterSettings& s);
    void StoreSettings(SplMeterSettings* s) const;

    CSplHistory& History() { return *history_; }
    const CSplHistory& History() const { return *history_; }

    // Layout for a client rectangle and the size of "0123456" in the normal font.
    SplViewLayout Layout(const SplRect& client, int textWidth, int textHeight) const;

    // Level grid from the bottom up, labelled "%.1f" ("%.2f" below 0.1 dB steps).
    std::vector<SplGridLine> LevelGrid() const;
    float GridStep() const;
    // The time grid's division: a fifth of the span rounded up to a round unit.
    static double TimeDivision(double span);
    // Time grid lines inside the window, labelled in relative or clock time.
    std::vector<SplGridLine> TimeGrid() const;
    std::string XAxisCaption() const { return localTime ? "Local Time" : "Rel. Time"; }

    // The curves to draw, in the order Fast, Leq, Slow, Impulse, peak, thinned for a plot
    // of `plotWidth` pixels. None when the history is empty.
    std::vector<SplCurvePath> Curves(int plotWidth) const;
    std::vector<SplOverloadRun> OverloadRuns() const;
    float OverloadLevel() const;
    // Legend texts from the bottom up: Fast, Leq, Slow, Impulse, peak.
    std::vector<std::string> LegendTexts() const;

    // "Crs:..." and, with a marker, "Mrk:..." read-outs.
    std::string CursorReadout() const;
    std::string MarkerReadout() const;
    bool CursorVisible() const;
    bool MarkerVisible() const;

    // The large-font display of show mode 1 .. 5.
    SplLargeText LargeText(const SplDisplayLevels& levels) const;

    // Navigation; each returns whether the view changed.
    bool StepTop(int sign);
    bool StepRange(int sign);
    bool ScrollTime(int sign);
    bool ZoomTime(int sign);
    bool FitTop();
    bool ShowAll();
    bool ZoomCursorMarker();
    bool Home();
    bool End();
    // Cursor (or, with `marker`, marker) one index on (+1) or back (-1).
    bool StepIndex(bool marker, int sign);

    // Keys by their meaning; false for keys the graph leaves to the dialog.
    enum class Key { PageUp, PageDown, End, Home, Left, Right, Up, Down, Other };
    bool OnKey(Key key, bool ctrl, bool shift);

    // Mouse in pixels of the last layout; `plot` and margins come from Layout().
    void SetLayout(const SplViewLayout& layout) { layout_ = layout; }
    bool LeftDown(int x, int y);
    bool RightDown(int x, int y);
    bool RightDoubleClick(int x, int y);
    bool Move(int x, int y);
    void ButtonUp() { mouse_ = SplMouseMode::None; }
    SplMouseMode MouseMode() const { return mouse_; }
    double TimeAtPixel(int x) const;
    int PixelOfTime(double t) const;
    int PixelOfLevel(double level) const;

    // The settings the graph keeps in the meter's record.
    int showMode = 0;
    double start = 0;
    double span = 60;
    float top = 120;
    float range = 100;
    bool localTime = false;
    bool showLeq = true, showSlow = true, showFast = true, showImpulse = true, showPeak = true;

private:
    std::string TimeText(double t, bool tenths) const;
    std::string ReadoutAt(const char* prefix, int index) const;
    double ScrollStep() const { return span / 10; }

    CSplHistory* history_;
    SplViewLayout layout_;
    SplMouseMode mouse_ = SplMouseMode::None;
    int lastX_ = 0;
};
