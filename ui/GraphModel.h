// ui/GraphModel.h — what a sample-record graph shows, in numbers: layout, zoom, scroll,
// cursor and marker, vertical gain and offset, the decimated curve, axes and read-outs.
#pragma once

#include "ui/PlotMapping.h"

#include <array>
#include <string>
#include <vector>

// Margins around the plot, computed from the extent of "01234567" in the normal font.
struct GraphLayout {
    IntRect client;
    IntRect plot;
    IntRect left;
    IntRect right;
    IntRect top;
    IntRect bottom;
    IntRect readout; // the bottom margin again; the cursor line is written there
    int textCx = 0;
    int textCy = 0;
};

// A grid line with its label: `pixel` is a client coordinate (x for vertical lines, y for
// horizontal ones). A sub-grid line is drawn with the sub-grid pen.
struct AxisTick {
    int pixel = 0;
    double value = 0;
    std::string label;
    bool subGrid = false;
};

// The model of a graph of one sample record. Derived graphs (the impulse-response view,
// the step response, ...) keep the zoom, cursor and input arithmetic and override the
// texts and axes that are their own.
class GraphModel {
public:
    static constexpr int kMaxPixelsPerSample = 8;
    static constexpr int kMaxVerticalScale = 512;

    virtual ~GraphModel() = default;

    // Binds the record (not owned). With resetView the zoom goes to 1:1, the view to the
    // first sample, the cursor to 0 and the marker away. The amplitude unit follows the
    // peak, at least 0.0625, so that at the smallest gain the peak lies 64 pixels from the middle.
    void SetData(const float* data, int count, int sampleRate, float voltsPerUnit, bool resetView);
    const float* Data() const { return data_; }
    int Count() const { return count_; }
    int SampleRate() const { return sampleRate_; }
    float VoltsPerUnit() const { return voltsPerUnit_; }
    float MsPerSample() const { return msPerSample_; }

    // Layout from the client rectangle and the extent of "01234567" in the normal font.
    // Graphs with margins of their own override it.
    virtual void ComputeMargins(const IntRect& client, int textCx, int textCy);
    const GraphLayout& Layout() const { return layout_; }
    const IntRect& Plot() const { return layout_.plot; }
    int PlotWidth() const { return layout_.plot.Width(); }
    int PlotHeight() const { return layout_.plot.Height(); }
    // Grid positions as offsets into the plot: five on x (from 0), seven on y
    // symmetric about the middle.
    std::array<int, 5> XGridOffsets() const;
    std::array<int, 7> YGridOffsets() const;

    // The view limits a drawing uses: clamps the zoom to the record and keeps the view
    // inside it. Every operation below calls it first.
    void FitView();
    int PixelsPerSample() const { return pixelsPerSample_; }
    int SamplesPerPixel() const { return samplesPerPixel_; }
    int MaxSamplesPerPixel() const;
    int FirstSample() const { return first_; }
    int LastSample() const { return last_; }
    int VisibleCount() const;
    void SetZoom(int pixelsPerSample, int samplesPerPixel);
    void SetFirstSample(int first);

    // Horizontal view; each returns whether it changed anything.
    bool ZoomIn();
    bool ZoomOut();
    bool ZoomAll();
    bool ZoomToGate();
    bool Scroll(int n);

    // Vertical view.
    bool GainUp();
    bool GainDown();
    bool GainMax();
    bool GainMin();
    bool OffsetUp();
    bool OffsetDown();
    bool OffsetNull();
    int VerticalScale() const { return verticalScale_; }
    int VerticalOffset() const { return verticalOffset_; }
    void SetVerticalOffset(int offset);
    float AmplitudeUnit() const { return amplitudeUnit_; }
    void SetAmplitudeUnit(float unit) { amplitudeUnit_ = unit; }

    // Cursor and marker (sample indices; marker -1 = none).
    int Cursor() const { return cursor_; }
    int Marker() const { return marker_; }
    bool HasMarker() const { return marker_ >= 0; }
    void SetCursor(int sample);
    void SetMarker(int sample);
    void ClearMarker() { marker_ = -1; }
    // From a plot x offset, 0 .. plot width; false outside.
    bool SetCursorAtPixel(int x);
    bool SetMarkerAtPixel(int x);
    int SampleAtPixel(int x) const;
    // Plot x offset of a sample; may lie outside 0 .. plot width.
    int PixelOfSample(int sample) const;

    // Curve: y offset from the plot's middle of a raw sample value, clamped to the plot
    // (NaN on the zero line).
    int CurveY(float value) const;
    // The curve as one polyline of plot offsets (x from the left edge, y from the middle).
    // When several samples share a pixel column, the column holds a vertical stroke from
    // their minimum to their maximum, so the cost follows the plot width.
    void BuildCurve(std::vector<IntPoint>& points) const;
    // Minimum and maximum of the samples drawn in plot column x (samples per pixel > 1),
    // NaN samples left out.
    bool ColumnMinMax(int column, float* minimum, float* maximum) const;
    // At the largest zoom every sample gets a 3 x 3 marker.
    bool ShowsSampleMarkers() const { return pixelsPerSample_ >= kMaxPixelsPerSample; }

    // Axes, in client coordinates.
    bool TimeAxis() const { return timeAxis_; }
    void SetTimeAxis(bool ms) { timeAxis_ = ms; }
    virtual std::vector<AxisTick> YAxisTicks() const;
    virtual std::vector<AxisTick> XAxisTicks() const;
    virtual std::string TitleText() const; // title + " (" + prefix + y unit + ")"
    virtual std::string XUnitText() const { return timeAxis_ ? "ms" : "samples"; }
    virtual std::string ZoomLabel() const;
    virtual std::string CursorReadout() const;
    virtual std::string GateReadout() const; // empty without a marker
    // The unit prefix and top and bottom values of the vertical axis, in volts.
    void VerticalRangeVolts(double* top, double* bottom) const;

    std::string Title;
    std::string YUnit = "V";

    // Input. Keys and modifiers as the graph tells them apart (left and right Shift apart).
    enum class Key { PageUp, PageDown, Up, Down, Left, Right, Insert, Delete };
    enum class Modifier { None, Ctrl, LeftShift, RightShift };
    enum class Repaint { None, Redraw, Invalidate };
    // Graphs whose keys zoom or move the marker by rules of their own override it.
    virtual Repaint OnKey(Key key, Modifier modifier);

    enum class Drag { None = 0, Cursor = 1, PanX = 2, PanY = 3, Marker = 4 };
    // Client coordinates. Down handlers return whether the mouse is to be captured.
    bool OnLeftDown(int x, int y);
    bool OnRightDown(int x, int y);
    void OnButtonUp();
    bool OnRightDoubleClick(int x, int y);
    bool OnMouseMove(int x, int y);
    Drag DragMode() const { return drag_; }

    // For an image of another size: fits the zoom so that the range shown now fills a plot
    // `newPlotWidth` wide, and scales the amplitude unit so the same amplitudes fill a plot
    // `newPlotHeight` high. The caller keeps a copy of the model to restore afterwards.
    // Graphs whose view does not depend on the plot's size override it with nothing.
    virtual void FitZoomToPlot(int newPlotWidth, int newPlotHeight);

protected:
    void ClampView();
    int ClampSample(int sample) const;

    GraphLayout layout_;
    const float* data_ = nullptr;
    int count_ = 0;
    int sampleRate_ = 48000;
    float voltsPerUnit_ = 1;
    float msPerSample_ = 1000.0f / 48000;
    float amplitudeUnit_ = 0.0625f / 32768;
    int pixelsPerSample_ = 1;
    int samplesPerPixel_ = 1;
    int first_ = 0;
    int last_ = 0;
    int cursor_ = 0;
    int cursorPixel_ = 0;
    int marker_ = -1;
    int verticalScale_ = kMaxVerticalScale;
    int verticalOffset_ = 0;
    bool timeAxis_ = true;
    Drag drag_ = Drag::None;
    int lastX_ = 0;
    int lastY_ = 0;
    int lastOutsideLeft_ = 0;
    int lastOutsideRight_ = 0;
};
