// ir/PirGraphModel.h — what the impulse-response view shows, in numbers: the record's
// statistics, where a load puts the view, cursor and marker, the view's own key table,
// read-outs, axes and the curve with its gate colouring (no wx).
#pragma once

#include "ui/GraphModel.h"

#include <string>
#include <vector>

// Keys the view acts on; everything else goes to the default handling.
enum class PirKey { Left, Right, Up, Down, PageUp, PageDown, Home, End, Insert, Delete, F4, F5, F6, F12, Other };

// What the view must do after a key.
enum class PirKeyResult {
    Default,       // not the view's key: default handling
    Redraw,        // repaint at once
    Invalidate,    // repaint through invalidation
    Swallowed,     // eaten without any effect
    FrDistortion,  // open the frequency response and distortion analysis
};

struct PirKeyModifiers {
    bool Ctrl = false;
    bool LeftShift = false;
    bool RightShift = false;
};

// One straight piece of a curve in plot offsets (x from the plot's left edge, y from its
// middle, downwards); `Pen` is 1 for the plot-1 pen, 3 for the plot-3 pen.
struct PirStroke {
    int X0, Y0, X1, Y1;
    int Pen;
};

struct PirCurve {
    std::vector<PirStroke> Strokes;
    std::vector<IntPoint> SampleMarks;  // centres of the 3 x 3 sample marks (8 pixels per sample)
};

// The prefix and factor of an axis whose larger end has the magnitude `magnitude` (the
// test is strictly "above", so exactly 1 V reads as 1000 mV).
void AmplitudeAxisPrefix(double magnitude, std::string* prefix, double* factor);

// The read-out unit and factor of one sample value: |v| > 1 V, > 1 mV, > 1 uV, else nV.
void ReadoutPrefix(double value, const char** unit, double* factor);

class PirGraphModel : public GraphModel {
public:
    static constexpr int kMaxOffset = 32767;

    // Layout: the family's, with a wider right margin (R - 3 cx / 4) for the legend.
    void ComputePirMargins(const IntRect& client, int textCx, int textCy);

    // Loads a record: statistics, first shown sample, cursor and marker by the load option
    // (0 start, 1 ten samples before the peak, 2 from the header, anything else keeps
    // them), then resets zoom, gain and offsets. `samples` stays the caller's.
    void LoadRecord(const float* samples, int count, int sampleRate, int recordKind, int headerCursor,
                    int headerMarker, int onLoadCursorPos);
    // After a caller replaced the record: keep the cursor when it lies inside the new
    // record (else 0) and the marker likewise (else none). True when a marker was removed.
    bool RestoreCursorAndMarker(int cursor, int marker);
    // An overlay is drawn and read out only when it was recorded at the record's rate.
    void SetOverlay(const float* samples, int count, int sampleRate);
    bool HasDrawableOverlay() const;
    int OverlayOffset() const { return 0; }

    int RecordKind() const { return recordKind_; }
    int PeakIndex() const { return peakIndex_; }
    float PeakMagnitude() const { return peakMagnitude_; }
    bool AmplitudeInVolts() const { return amplitudeInVolts_; }
    void ToggleAmplitudeUnit() { amplitudeInVolts_ = !amplitudeInVolts_; }

    // The view's vertical steps are half a tenth of the plot height.
    bool OffsetUp();
    bool OffsetDown();
    bool OffsetNull();
    // The side bar's scroll: 40 columns a step, back for a change <= 0.
    bool SpinScroll(int change);
    // Cursor to the peak; the view follows when the peak is not shown.
    bool CursorToPeak();

    PirKeyResult KeyDown(PirKey key, PirKeyModifiers modifiers);

    // Grid: ten divisions on y, stored as m, m+d, m-d, m+2d, m-2d, ... (d = height / 10).
    std::vector<int> PirYGridOffsets() const;
    // Display-unit label of a horizontal grid line at plot offset y.
    int LsbLabel(int y) const;
    // Amplitude axis unit: prefix + "V" in volts, "x LSB" in display units.
    std::string AmplitudeUnitText() const;
    std::vector<AxisTick> YAxisTicks() const override;
    std::string TitleText() const override;
    std::string CursorReadout() const override;  // the whole read-out line with the gate
    std::string GateReadout() const override { return {}; }
    // The gate in centimetres at `soundSpeed` m/s instead of samples.
    void SetGateInMetres(bool on, float soundSpeed) {
        gateInMetres_ = on;
        soundSpeed_ = soundSpeed;
    }
    bool CursorLineVisible() const;
    bool MarkerLineVisible() const;

    PirCurve Curve() const;
    PirCurve OverlayCurve() const;

private:
    PirCurve Decimate(const float* data, int dataCount, bool gatePens) const;

    int recordKind_ = 1;
    int peakIndex_ = 0;
    float peakMagnitude_ = 1e-9f;
    const float* overlay_ = nullptr;
    int overlayCount_ = 0;
    int overlayRate_ = 0;
    bool amplitudeInVolts_ = true;
    bool gateInMetres_ = false;
    float soundSpeed_ = 344;
};
