// fr/FrCompGraphModel.h — what the compensation graph shows, in numbers: its margins, the
// logarithmic frequency axis over the curve and the level span around 0 dB, the table's
// points and the interpolated curve, and the cursor that snaps to the points (no wx).
#pragma once

#include "ui/FrequencyGraphModel.h"

#include <string>
#include <utility>
#include <vector>

class CFrCompData;

// The top of the frequency axis for a curve whose last point is at `lastFrequency`: 100 kHz
// above 50 kHz, 50 kHz above 30 kHz, else 30 kHz. A graph without a curve uses 30 kHz too.
float FrCompHighestFrequency(float lastFrequency);

class FrCompGraphModel : public FrequencyGraphModel {
public:
    static constexpr int kDisplayPoints = 200;

    // The curve shown (not owned; nullptr shows axes and grid only).
    void SetCurve(CFrCompData* curve);
    CFrCompData* Curve() const { return curve_; }
    // Bottom of the frequency axis: 5 Hz for the microphone, 20 Hz for the mouth.
    void SetLowestFrequency(float f) { lowest_ = f; }
    // The level span, centred on 0 dB.
    void SetSpanDb(float span) { span_ = span; }
    float SpanDb() const { return span_; }
    void SetShowInterpolated(bool on) { showInterpolated_ = on; }
    bool ShowInterpolated() const { return showInterpolated_; }
    // The name beside the plot: each program's dialog shows its own.
    void SetProgramName(std::string name) { programName_ = std::move(name); }
    const std::string& ProgramName() const { return programName_; }

    // Before each paint: the axis's top from the curve's last point, and the interpolated
    // curve made again when it is shown for the first time or the spline changed.
    void PrepareForPaint();

    float LowFrequency() const override { return lowest_; }
    float HighFrequency() const override { return highest_; }
    FrequencyScale Scale() const override { return FrequencyScale::Logarithmic; }
    float Top() const override { return span_ / 2; }
    float Range() const override { return span_; }

    // With cx, cy the extent of "123456": cx at the left, cx / 2 at the right, 2 cy + 2 at
    // the top and at the bottom.
    void ComputeMargins(const IntRect& client, int textCx, int textCy) override;
    // Eleven level lines labelled "%5.1f"; decades labelled "%5.0f" with their 2 .. 9
    // multiples as the sub-grid.
    std::vector<AxisTick> YAxisTicks() const override;
    std::vector<AxisTick> XAxisTicks() const override;
    std::string LevelCaption() const override { return "Magnitude (dB)"; }
    std::string TitleText() const override { return {}; }
    // "Cursor: %7.1f Hz, %.1f dB" of the point under the cursor (the table's values);
    // empty while no curve is shown.
    std::string CursorReadout() const override;
    bool CursorFrequency(double* frequency) const override;

    // A curve is drawn when it has a file name and points.
    bool ShowsCurve() const;
    // The table's points joined by straight lines, and the interpolated curve.
    std::vector<IntSegment> TableLines() const;
    std::vector<IntSegment> InterpolatedLines() const;

    // Arrow keys move the cursor by the key step, which grows by one with every press
    // until a key is released. Each returns whether the graph is to be painted.
    bool StepLeft();
    bool StepRight();
    void KeyReleased() { keyStep_ = 1; }
    int KeyStep() const { return keyStep_; }
    // Left button pressed, or moved while held, at client (x, y): inside the plot the
    // cursor goes to the point at or above that frequency; true when a point was found.
    bool PressAt(int x, int y);
    bool DragTo(int x, int y);
    void Release() { mouseDown_ = false; }
    bool MouseDown() const { return mouseDown_; }

private:
    bool PlacePointAt(int x, int y);

    CFrCompData* curve_ = nullptr;
    std::string programName_ = "KELVO";
    float lowest_ = 5;
    float highest_ = 30000;
    float span_ = 20;
    bool showInterpolated_ = false;
    bool displayReady_ = false;
    int keyStep_ = 1;
    bool mouseDown_ = false;
};
