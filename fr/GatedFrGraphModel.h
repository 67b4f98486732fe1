// fr/GatedFrGraphModel.h — what the graphs of a gated response share (the smoothed, the DFT
// and the distortion graph): the settings record they write, the logarithmic frequency axis
// with its stepped limits, the time-bandwidth requirement and the band it leaves unresolved,
// the arrow keys and the document's name (no wx).
#pragma once

#include "core/ViewSettingsRecords.h"
#include "ui/FrequencyGraphModel.h"

#include <string>

class GatedFrGraphModel : public FrequencyGraphModel {
public:
    enum class CursorKey { Left, Right, Up, Down };

    // Keeps the record and takes its time-bandwidth requirement; the graph takes the rest.
    explicit GatedFrGraphModel(FrViewSettings* settings);

    FrViewSettings& Settings() { return *settings_; }
    const FrViewSettings& Settings() const { return *settings_; }

    float LowFrequency() const override { return lowFrequency_; }
    float HighFrequency() const override { return highFrequency_; }
    FrequencyScale Scale() const override { return FrequencyScale::Logarithmic; }

    // A direction from the spins, keys and wheel; true when the axis changed. The frequency
    // limits are stored in the record's "LowFr" and "HighFr", which all three graphs share.
    virtual bool StepGraphTop(int dir) = 0;
    virtual bool StepGraphRange(int dir) = 0;
    bool StepLowFrequency(int dir);
    bool StepHighFrequency(int dir);

    // The cursor to the point under client (x, y); false outside the plot or without data.
    virtual bool CursorAtPixel(int x, int y) = 0;
    // The cursor under a dragging mouse.
    virtual bool DragCursorTo(int x, int y) { return CursorAtPixel(x, y); }
    // Left and right move the cursor by an accelerating step that a key release resets; up
    // and down step the top, with Ctrl the range (up larger, down smaller). True when
    // something changed.
    bool OnKey(CursorKey key, bool ctrl);
    void OnKeyUp() { keyStep_ = 1; }
    int KeyStep() const { return keyStep_; }

    bool TimeBandwidth() const { return timeBandwidth_; }
    // The band the gate cannot resolve, marked along the plot's bottom while the
    // time-bandwidth requirement is off: x from the plot's left edge to the resolution
    // frequency; false when the low limit is not below it.
    virtual bool UnresolvedBand(int* x0, int* x1) const = 0;

    std::string DocumentTitle;

protected:
    // Moves the cursor by the key step, left (-1) or right (1), and grows the step; true
    // when the cursor moved.
    virtual bool StepCursor(int direction) = 0;
    // UnresolvedBand for a resolution frequency `limit`, over a graph with data or not.
    bool BandBelow(float limit, bool hasData, int* x0, int* x1) const;

    FrViewSettings* settings_;
    float lowFrequency_ = 20;
    float highFrequency_ = 20000;
    bool timeBandwidth_ = false;
    int keyStep_ = 1;
};
