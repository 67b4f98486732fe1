// spl/ThirdOct2ChGraphModel.h — what the two-channel third-octave graph shows, in numbers:
// the live record's left, right or both level staircases or their difference, the shown
// overlays in pen pairs, the band cursor's read-out, and the level axis kept in the meter's
// settings (no wx).
#pragma once

#include "spl/ThirdOct2ChData.h"
#include "ui/BandLevelGraphModel.h"

#include <array>
#include <vector>

enum ThirdOct2ChDisplay { kShowLeft = 0, kShowRight, kShowBoth, kShowLeftMinusRight, kShowRightMinusLeft };

class ThirdOct2ChGraphModel : public BandLevelGraphModel {
public:
    ThirdOct2ChGraphModel();
    // The live record (not owned); takes the settings' axis and display kind.
    void Attach(const CThirdOct2ChData* record);
    // Top, range and display kind from the settings again.
    void ApplyGraphSettings();
    const CThirdOct2ChData* Record() const { return record_; }
    int DisplayMode() const { return displayMode_; }
    // Gathers the live record and the shown overlays into staircase series; call it before
    // drawing, after the record or the overlay set changed.
    void UpdateSeries();

    // The range is the first table entry above the spread of what the display kind shows of
    // the live record, the top its largest value rounded up to the range's grid step.
    void Fit() override;
    // One tenth of the range down (delta <= 0) while the bottom lies above -200, or up while
    // the top lies below 200; the range stays.
    void StepTop(int delta) override;
    // delta >= 1 the next smaller range, else the next larger; the top stays.
    void StepRange(int delta) override;
    float Bottom() const { return Top() - Range(); }

    std::string TitleText() const override;
    std::string LevelCaption() const override { return "dB"; }
    std::string XUnitText() const override { return "Frequency band (Hz)"; }
    // "Cursor: %7.1f Hz, %.2f dB" with the live left level in every display kind.
    std::vector<std::string> ReadoutTexts() const override;

private:
    using Levels = std::array<double, kThirdOctBands>;
    void StoreAxis();
    // Appends the series of one record in the pens of the live record or of an overlay.
    void AddRecordSeries(const CThirdOct2ChData& record, bool live, int overlayPen, Levels* difference);

    const CThirdOct2ChData* record_ = nullptr;
    int displayMode_ = kShowBoth;
    std::vector<Levels> differences_;  // one per record drawn, for the difference kinds
    const int always_ = 1;
};
