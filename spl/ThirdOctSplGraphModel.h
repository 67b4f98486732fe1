// spl/ThirdOctSplGraphModel.h — what the third-octave SPL graph shows, in numbers: either the
// live record's 30 band levels as a staircase over the logarithmic frequency axis, or its
// 240-point specific loudness over the critical-band rate, each with the shown overlays in
// their colours; the band or point cursor with its read-out; and the level and sone scales
// kept in the meter's settings (no wx).
#pragma once

#include "spl/ThirdOctSplData.h"
#include "ui/BandLevelGraphModel.h"

#include <string>
#include <vector>

// The specific-loudness ranges that Fit and the spins walk, sone/Bark.
inline constexpr double kSoneRanges[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 30, 50, 100, 200};

class ThirdOctSplGraphModel : public BandLevelGraphModel {
public:
    // Takes top, range, sone range and mode from the meter's settings.
    ThirdOctSplGraphModel();
    // The record shown and the overlays beside it (neither owned).
    void Attach(const CThirdOctSplData* record, const COverlaySet<CThirdOctSplData>* overlays);
    const CThirdOctSplData* Record() const { return record_; }
    // Top, range, sone range and mode from the settings again.
    void RefreshFromSettings();

    bool SpecificMode() const { return specific_; }
    double SoneRange() const { return soneRange_; }
    int CursorPoint() const { return cursorPoint_; }

    // In the specific mode the x axis is the point index 0 .. 240, the y axis 0 .. the sone
    // range.
    float Top() const override;
    float Range() const override;
    float LowFrequency() const override;
    float HighFrequency() const override;
    FrequencyScale Scale() const override;

    // SPL mode: the range is the first table entry above the spread of the record's band
    // levels, the top their largest rounded up to its step (at most 200). Specific mode: the
    // sone range is the first entry above the largest specific loudness.
    void Fit() override;
    // SPL mode: a tenth of the range down (delta <= 0) or up, never with the bottom below
    // -200 nor the top above 200, rounded up to a tenth of the range. Specific mode: the
    // next smaller sone range for delta < 0, else the next larger.
    void StepTop(int delta) override;
    // delta > 0 the next smaller range (or sone range), else the next larger.
    void StepRange(int delta) override;

    // Specific mode: the nearest point to x, within 0 .. 239; the keys move one point.
    void SetCursorFromX(int x) override;
    void CursorLeft() override;
    void CursorRight() override;
    bool CursorFrequency(double* x) const override;

    std::vector<AxisTick> XAxisTicks() const override;
    std::vector<AxisTick> YAxisTicks() const override;
    std::string TitleText() const override;
    std::string LevelCaption() const override;
    std::string XUnitText() const override;
    // "Cursor: %7.1f Hz, %.2f dB" or "Cursor: %7.1f Bark, %.2f Sone/bark".
    std::vector<std::string> ReadoutTexts() const override;

    // The record, then each shown overlay in its overlay pen.
    std::vector<GraphStroke> Strokes() const;

private:
    std::vector<IntSegment> Curve(const CThirdOctSplData& record) const;
    void StoreScales() const;

    const CThirdOctSplData* record_ = nullptr;
    const COverlaySet<CThirdOctSplData>* overlays_ = nullptr;
    bool specific_ = false;
    double soneRange_ = 2;
    float top_ = 100;
    float range_ = 100;
    int cursorPoint_ = 0;
    int always_ = 1;
};
