// spl/ThirdOctSplGraphModel.cpp — the third-octave SPL graph's numbers.
#include "spl/ThirdOctSplGraphModel.h"

#include "core/MeterSettingsRecords.h"
#include "platform/CLocaleText.h"
#include "spl/ScaleSteps.h"
#include "ui/AxisHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Works out what the graph draws and how its axes, cursor and steps behave, in one of two modes.
// With specific_ false the band levels are shown and much of the work is left to the base class;
// with it true the overrides answer with a linear axis of points and a sone scale. Attach supplies
// the record and the overlays, which must stay alive while they are attached. The scales are
// copied in from the shared settings by RefreshFromSettings and written back after a fit or a
// step, so a setting changed elsewhere needs another refresh to show.
constexpr float kLevelLimit = 200;
constexpr int kTopDivisions = 10;

}  // namespace

ThirdOctSplGraphModel::ThirdOctSplGraphModel() {
    // The base class gets the addresses of these two members, so its Fit and StepRange change the
    // values that StoreScales then writes out.
    BindLevelAxis(&top_, &range_);
    fitMinimumSpread_ = 0;
    // The standard centres stand in until a record is attached, so the frequency axis has bands to
    // lay out from the start.
    SetBands(std::vector<double>(kThirdOctCentres, kThirdOctCentres + kThirdOctBands), 3, 16, 20000);
    RefreshFromSettings();
}

void ThirdOctSplGraphModel::Attach(const CThirdOctSplData* record, const COverlaySet<CThirdOctSplData>* overlays) {
    record_ = record;
    overlays_ = overlays;
    if (!record) {
        // Clears the series as well, so that a later fit no longer looks at the levels of the old
        // record.
        SetSeries({});
        return;
    }
    // The count is held between 1 and kThirdOctBands, so a record with a bandCount of 0 still
    // gives the axis one band.
    SetBands(std::vector<double>(record->bandFreq, record->bandFreq + std::clamp(record->bandCount, 1, kThirdOctBands)),
             3, 16, 20000);
    // Fit looks at the record alone.
    SetSeries({{record->bandLevel, &always_, {GraphPenRef::Plot1, 0}}});
}

void ThirdOctSplGraphModel::RefreshFromSettings() {
    const Oct3SplSettings* s = GetOct3SplSettings();
    top_ = float(s->MagnTop);
    range_ = float(s->MagnRange);
    soneRange_ = s->SoneRange;
    specific_ = s->ShowSpecLoudness != 0;
}

void ThirdOctSplGraphModel::StoreScales() const {
    Oct3SplSettings* s = GetOct3SplSettings();
    s->MagnTop = top_;
    s->MagnRange = range_;
    s->SoneRange = soneRange_;
}

// In the specific mode top and range are the same number, which puts the bottom of the axis at 0:
// a sone range of 5 gives 0 to 5.
float ThirdOctSplGraphModel::Top() const { return specific_ ? float(soneRange_) : top_; }
float ThirdOctSplGraphModel::Range() const { return specific_ ? float(soneRange_) : range_; }
float ThirdOctSplGraphModel::LowFrequency() const { return specific_ ? 0 : low_; }
float ThirdOctSplGraphModel::HighFrequency() const { return specific_ ? float(kSpecificLoudnessValues) : high_; }
FrequencyScale ThirdOctSplGraphModel::Scale() const {
    return specific_ ? FrequencyScale::Linear : FrequencyScale::Logarithmic;
}

void ThirdOctSplGraphModel::Fit() {
    if (!record_)
        return;
    if (specific_) {
        const double largest = *std::max_element(record_->specificLoudness,
                                                 record_->specificLoudness + kSpecificLoudnessValues);
        // Starts from the last entry, which stays when no entry is above the peak. The test is
        // strict, so a peak of exactly 2 picks 5 and leaves some room above the curve.
        double range = kSoneRanges[std::size(kSoneRanges) - 1];
        for (double r : kSoneRanges)
            if (r > largest) {
                range = r;
                break;
            }
        soneRange_ = range;
    } else {
        BandLevelGraphModel::Fit();
    }
    StoreScales();
}

void ThirdOctSplGraphModel::StepTop(int delta) {
    if (specific_) {
        soneRange_ = delta < 0 ? NextSmallerEntry(soneRange_, kSoneRanges) : NextLargerEntry(soneRange_, kSoneRanges);
    } else {
        // With a range of 100 the step is 10: a top of 95 stepped up becomes 105 and is rounded up
        // to 110, while stepped down it becomes 85 and is rounded up to 90.
        const float step = range_ / kTopDivisions;
        float top = delta <= 0 ? top_ - step : top_ + step;
        // With a range of 100, a top of -105 would put the bottom at -205, so the top is set to
        // -100 and the bottom lands on -200.
        if (top - range_ < -kLevelLimit)
            top = range_ - kLevelLimit;
        // The outer limit is needed because rounding can pass 200 again: with a range of 30 the
        // step is 3, and 200 rounds up to 201.
        top_ = std::min(RoundUpToStep(std::min(top, kLevelLimit), step), kLevelLimit);
    }
    StoreScales();
}

// In the specific mode both spins walk the same soneRange_, in opposite directions: a positive
// delta picks the smaller entry here and the larger one in StepTop.
void ThirdOctSplGraphModel::StepRange(int delta) {
    if (specific_)
        soneRange_ = delta <= 0 ? NextLargerEntry(soneRange_, kSoneRanges) : NextSmallerEntry(soneRange_, kSoneRanges);
    else
        BandLevelGraphModel::StepRange(delta);
    StoreScales();
}

void ThirdOctSplGraphModel::SetCursorFromX(int x) {
    if (!specific_) {
        BandLevelGraphModel::SetCursorFromX(x);
        return;
    }
    // In this mode the x axis counts points, so the result is an index. The axis ends at
    // kSpecificLoudnessValues, one past the last point, and the clamp keeps ReadoutTexts from
    // indexing there.
    const long point = std::lround(XToFrequency(x));
    cursorPoint_ = int(std::clamp(point, 0L, long(kSpecificLoudnessValues - 1)));
}

void ThirdOctSplGraphModel::CursorLeft() {
    if (!specific_)
        BandLevelGraphModel::CursorLeft();
    else if (cursorPoint_ > 0)
        --cursorPoint_;
}

void ThirdOctSplGraphModel::CursorRight() {
    if (!specific_)
        BandLevelGraphModel::CursorRight();
    else if (cursorPoint_ < kSpecificLoudnessValues - 1)
        ++cursorPoint_;
}

bool ThirdOctSplGraphModel::CursorFrequency(double* x) const {
    if (!specific_)
        return BandLevelGraphModel::CursorFrequency(x);
    *x = cursorPoint_;
    return true;
}

std::vector<AxisTick> ThirdOctSplGraphModel::XAxisTicks() const {
    if (!specific_)
        return BandLevelGraphModel::XAxisTicks();
    std::vector<AxisTick> ticks;
    // A tick stands at each tenth point and is labelled in whole Bark, so point 50 reads 5.
    for (int point = 0; point < kSpecificLoudnessValues; point += 10)
        ticks.push_back({FrequencyToX(point), double(point), CFormat("%d", point / 10)});
    return ticks;
}

std::vector<AxisTick> ThirdOctSplGraphModel::YAxisTicks() const {
    std::vector<AxisTick> ticks = BandLevelGraphModel::YAxisTicks();
    // Tick positions stay those of the base class. The labels need decimals because the sone range
    // can be as small as 0.1.
    if (specific_)
        for (AxisTick& tick : ticks) tick.label = CFormat("%.2f", tick.value);
    return ticks;
}

std::string ThirdOctSplGraphModel::TitleText() const { return specific_ ? "Specific Loudness" : "Third octave SPL"; }
std::string ThirdOctSplGraphModel::LevelCaption() const { return specific_ ? "Sone/Bark" : "dB"; }
std::string ThirdOctSplGraphModel::XUnitText() const { return specific_ ? "z (Bark)" : "Frequency band (Hz)"; }

std::vector<std::string> ThirdOctSplGraphModel::ReadoutTexts() const {
    if (!record_)
        return {};
    if (specific_)
        return {CFormat("Cursor: %7.1f Bark, %.2f Sone/bark", cursorPoint_ / 10.0,
                        record_->specificLoudness[cursorPoint_])};
    const int band = CursorBand();
    return {CFormat("Cursor: %7.1f Hz, %.2f %s", record_->bandFreq[band], record_->bandLevel[band], "dB")};
}

std::vector<IntSegment> ThirdOctSplGraphModel::Curve(const CThirdOctSplData& r) const {
    // Point k stands at k on the axis and is read as k / 10 Bark, as the exports and the
    // cursor text read it.
    if (specific_)
        return PointCurve(
            kSpecificLoudnessValues, [](int k) { return double(k); }, [&r](int k) { return r.specificLoudness[k]; });
    // The centres are those of the attached record, so an overlay with more bands is cut to that
    // count and one with fewer ends at its own last band.
    return BandStaircase(
        std::min(BandCount(), r.bandCount), [this](int b) { return centres_[std::size_t(b)]; },
        [&r](int b) { return r.bandLevel[b]; }, 3);
}

std::vector<GraphStroke> ThirdOctSplGraphModel::Strokes() const {
    std::vector<GraphStroke> strokes;
    if (!record_)
        return strokes;
    strokes.push_back({{GraphPenRef::Plot1, 0}, Curve(*record_), {}});
    if (overlays_)
        for (const CThirdOctSplData* o : overlays_->Shown())
            strokes.push_back({{GraphPenRef::Overlay, o->colorIndex}, Curve(*o), {}});
    return strokes;
}
