// spl/ThirdOct2ChGraphModel.cpp — the two-channel third-octave graph's numbers.
#include "spl/ThirdOct2ChGraphModel.h"

#include "core/MeterSettingsRecords.h"
#include "ui/AxisHelpers.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Turns the live two-channel record and its shown overlays into graph series, and keeps the level
// axis in step with the meter's settings. ApplyGraphSettings reads the settings and gathers the
// series; Fit and the step methods change the axis and write it back through StoreAxis. The series
// point at levels held in the records or in differences_, so UpdateSeries has to run again after
// the record or the overlay set changes.
constexpr float kLevelLimit = 200;
constexpr int kDivisions = 10;

float GridStep(float range) {
    int decimals = 0, divisions = 0;
    return GetAxisDivision(range, &decimals, &divisions);
}

}  // namespace

ThirdOct2ChGraphModel::ThirdOct2ChGraphModel() {
    SetBands(std::vector<double>(kThirdOctCentres, kThirdOctCentres + kThirdOctBands), 3, 16, 20000);
    SetLevelAxis(0, 100);
}

void ThirdOct2ChGraphModel::Attach(const CThirdOct2ChData* record) {
    record_ = record;
    ApplyGraphSettings();
}

void ThirdOct2ChGraphModel::ApplyGraphSettings() {
    const TwoCh3OctSettings* settings = Get2Ch3OctSettings();
    SetLevelAxis(float(settings->MagnTop), float(settings->MagnRange));
    // Held within 0 .. 4 because TitleText indexes its five titles with it unchecked.
    displayMode_ = std::clamp(settings->DisplayMode, 0, int(kShowRightMinusLeft));
    UpdateSeries();
}

void ThirdOct2ChGraphModel::StoreAxis() {
    TwoCh3OctSettings* settings = Get2Ch3OctSettings();
    settings->MagnTop = Top();
    settings->MagnRange = Range();
}

// Copies the series gathered so far, appends this record's and sets the result. A difference is
// written into `difference`, which must outlive the series that points at it.
void ThirdOct2ChGraphModel::AddRecordSeries(const CThirdOct2ChData& r, bool live, int overlayPen, Levels* difference) {
    const auto pen = [&](int second) {
        return live ? GraphPenRef{second ? GraphPenRef::Plot2 : GraphPenRef::Plot1, 0}
                    : GraphPenRef{GraphPenRef::Overlay, overlayPen + second};
    };
    std::vector<Series> series = AllSeries();
    if (displayMode_ == kShowLeft || displayMode_ == kShowBoth) series.push_back({r.leftLevel, &always_, pen(0)});
    if (displayMode_ == kShowRight || displayMode_ == kShowBoth) series.push_back({r.rightLevel, &always_, pen(1)});
    if (displayMode_ == kShowLeftMinusRight || displayMode_ == kShowRightMinusLeft) {
        const double sign = displayMode_ == kShowLeftMinusRight ? 1 : -1;
        for (int k = 0; k < kThirdOctBands; ++k) (*difference)[std::size_t(k)] = sign * (r.leftLevel[k] - r.rightLevel[k]);
        series.push_back({difference->data(), &always_, pen(0)});
    }
    SetSeries(std::move(series));
}

void ThirdOct2ChGraphModel::UpdateSeries() {
    // Cleared first: in the difference kinds the old series point into differences_, which is
    // refilled next.
    SetSeries({});
    const auto& overlays = ThirdOct2ChOverlays();
    // Sized once, slot 0 for the live record and k + 1 for overlay k, so the addresses given to
    // the series stay valid. Pen pairs repeat after seven overlays: 2k % 14 is 12 for overlay 6
    // and 0 for overlay 7.
    differences_.assign(overlays.size() + 1, Levels{});
    if (record_) AddRecordSeries(*record_, true, 0, &differences_[0]);
    // A hidden overlay keeps its place in the pen pairs of those after it.
    for (std::size_t k = 0; k < overlays.size(); ++k)
        if (overlays[k]->shown) AddRecordSeries(*overlays[k], false, int(2 * k % 14), &differences_[k + 1]);
}

void ThirdOct2ChGraphModel::Fit() {
    UpdateSeries();
    if (!record_) return;
    double largest = -1e300, smallest = 1e300;
    // The live record's curves come first in the list, as UpdateSeries adds them before the
    // overlays.
    const int liveSeries = displayMode_ == kShowBoth ? 2 : 1;
    for (int s = 0; s < liveSeries; ++s)
        for (int k = 0; k < kThirdOctBands; ++k) {
            largest = std::max(largest, AllSeries()[std::size_t(s)].levels[k]);
            smallest = std::min(smallest, AllSeries()[std::size_t(s)].levels[k]);
        }
    // Stays at 200 when no table entry exceeds the spread.
    float range = kLevelLimit;
    for (float r : kBandGraphRanges)
        if (r > largest - smallest) {
            range = r;
            break;
        }
    SetLevelAxis(std::min(RoundUpToStep(float(largest), GridStep(range)), kLevelLimit), range);
    StoreAxis();
}

void ThirdOct2ChGraphModel::StepTop(int delta) {
    const float step = Range() / kDivisions;
    float top = Top();
    // With a range of 100 the step is 10 and the top stops at -100, which puts the bottom at -200.
    if (delta <= 0 && Bottom() > -kLevelLimit) top = std::max(top - step, Range() - kLevelLimit);
    if (delta > 0 && top < kLevelLimit) top = std::min(top + step, kLevelLimit);
    SetLevelAxis(top, Range());
    StoreAxis();
}

// Both searches walk the table towards the current range and keep the last match, the nearest
// neighbour as long as the table ascends. With no match the range becomes 1 going down or 200
// going up.
void ThirdOct2ChGraphModel::StepRange(int delta) {
    const float current = Range();
    float range;
    if (delta >= 1) {
        range = 1;
        for (float r : kBandGraphRanges)
            if (r < current) range = r;
    } else {
        range = kLevelLimit;
        for (auto r = std::rbegin(kBandGraphRanges); r != std::rend(kBandGraphRanges); ++r)
            if (*r > current) range = *r;
    }
    SetLevelAxis(Top(), range);
    StoreAxis();
}

std::string ThirdOct2ChGraphModel::TitleText() const {
    static const char* const kTitles[] = {"Left channel 1/3-octave levels", "Right channel 1/3-octave levels",
                                          "Left & Right channels 1/3-octave levels",
                                          "Left/Right channels 1/3-octave level differences",
                                          "Right/Left channels 1/3-octave level differences"};
    return kTitles[displayMode_];
}

std::vector<std::string> ThirdOct2ChGraphModel::ReadoutTexts() const {
    if (!record_) return {};
    const int band = std::clamp(CursorBand(), 0, kThirdOctBands - 1);
    char text[96];
    std::snprintf(text, sizeof text, "Cursor: %7.1f Hz, %.2f %s", record_->bandFreq[band], record_->leftLevel[band], "dB");
    return {text};
}
