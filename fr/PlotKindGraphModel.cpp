// fr/PlotKindGraphModel.cpp — the axes by plot kind of the smoothed and DFT graphs.
#include "fr/PlotKindGraphModel.h"

#include "ir/RecordGraphModel.h"
#include "ui/AxisHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Holds a separate top and range for the magnitude, phase and group-delay axes and picks the pair
// by PlotKind(), with both magnitude kinds taking the default branches. The constructor loads the
// frequency, magnitude and group-delay axes from the settings record, and the step methods write
// each accepted move back to it. The axis setters and the clamp change only the model. GridTicks
// draws on AxisGrid, which draws on Top, Range and Divisions, so labels follow the kind shown. A
// paint goes through FitShownAxisOnce, which uses up one pending fit per axis.
constexpr float kMagnitudeLimit = 200;
constexpr float kWrappedPhaseLimit = 720;
constexpr float kUnwrappedPhaseLimit = 1000000;
constexpr float kGroupDelayLimit = 20000;

}  // namespace

PlotKindGraphModel::PlotKindGraphModel(FrViewSettings* settings) : GatedFrGraphModel(settings) {
    FrViewSettings& s = *settings_;
    SetFrequencies(s.LowFr, s.HighFr);
    magnitudeTop_ = std::clamp(s.MagnTop, -kMagnitudeLimit, kMagnitudeLimit);
    magnitudeRange_ = std::clamp(s.MagnRange, 0.1f, kMagnitudeLimit);
    groupDelayTop_ = s.GroupDelayTop;
    // Axis code divides by steps derived from the range, so a zero, negative or NaN record value
    // is replaced by 100.
    groupDelayRange_ = s.GroupDelayRange > 0 ? s.GroupDelayRange : 100.0f;
    if (s.PlotKind < 1 || s.PlotKind > 4)
        s.PlotKind = kFrMagnitude;
}

// Another kind than 1 to 4 is ignored, leaving both copies of the kind as they were. No axis is
// fitted here; a fit still pending for the new kind waits for FitShownAxisOnce.
void PlotKindGraphModel::SetPlotKind(int kind) {
    if (kind < 1 || kind > 4)
        return;
    settings_->PlotKind = kind;
    TakePlotKind(kind);
}

void PlotKindGraphModel::SetTimeBandwidth(bool on) {
    timeBandwidth_ = on;
    settings_->TimeBandwidth = on ? 1 : 0;
}

float PlotKindGraphModel::Top() const {
    switch (PlotKind()) {
    case kFrPhase: return phaseTop_;
    case kFrGroupDelay: return groupDelayTop_;
    default: return magnitudeTop_;
    }
}

float PlotKindGraphModel::Range() const {
    switch (PlotKind()) {
    case kFrPhase: return phaseRange_;
    case kFrGroupDelay: return groupDelayRange_;
    default: return magnitudeRange_;
    }
}

// With a client of 800 by 600 at the origin, cx 8 and cy 16, the top margin is 40, the width 784
// and the height 600 - 40 - 48 = 512, so the plot is {8, 40, 792, 552}. The four strips around it
// are then cut from the plot's edges, which is why it is set first.
void PlotKindGraphModel::ComputeMargins(const IntRect& client, int cx, int cy) {
    GraphLayout& g = layout_;
    g.client = client;
    g.textCx = cx;
    g.textCy = cy;
    const int top = client.top + (5 * cy) / 2;
    // A client smaller than its margins still gets a plot one pixel wide and high, never an empty
    // or inverted one.
    const int width = std::max(1, client.Width() - 2 * cx);
    const int height = std::max(1, client.Height() - (5 * cy) / 2 - 3 * cy);
    g.plot = {client.left + cx, top, client.left + cx + width, top + height};
    g.left = {client.left, client.top, g.plot.left, client.bottom};
    g.right = {g.plot.right, client.top, client.right, client.bottom};
    g.top = {g.plot.left, client.top, g.plot.right, g.plot.top};
    g.bottom = {g.plot.left, g.plot.bottom, g.plot.right, client.bottom};
    g.readout = g.bottom;
}

float PlotKindGraphModel::MagnitudeDivision() const {
    int decimals = 0;
    int divisions = 0;
    return GetAxisDivision(magnitudeRange_, &decimals, &divisions);
}

int PlotKindGraphModel::Divisions() const {
    int decimals = 0;
    switch (PlotKind()) {
    case kFrPhase: return 10;
    case kFrGroupDelay: {
        const double step = GetNiceAxisStep(groupDelayRange_, &decimals);
        // The cast drops a partial last step: a range of 25 with a step of 10 counts 2 divisions.
        // The floor of 1 matters because StepGraphTop divides by this count.
        return std::max(1, static_cast<int>(groupDelayRange_ / step));
    }
    default: return std::max(1, MakeLevelGrid(magnitudeTop_, magnitudeRange_).divisions);
    }
}

void PlotKindGraphModel::AxisGrid(float* first, float* step) const {
    const float top = Top();
    const float range = Range();
    const float bottom = top - range;
    switch (PlotKind()) {
    case kFrPhase:
        *first = bottom;
        *step = range / 10;
        return;
    // If the step is 10, a top of 28 and a range of 25 give a bottom of 3 and 2 divisions. These
    // cover 20 of the 25, so the axis is not filled and the first line goes to 10, not 3.
    case kFrGroupDelay: {
        int decimals = 0;
        *step = static_cast<float>(GetNiceAxisStep(range, &decimals));
        // The bottom when the divisions fill the range (within a hundredth of a step), else
        // the first multiple of the step above it.
        const bool filled = std::fabs(range - *step * static_cast<float>(Divisions())) < *step / 100;
        *first = filled ? bottom : std::ceil(bottom / *step) * *step;
        return;
    }
    default: {
        const LevelGrid grid = MakeLevelGrid(top, range);
        *first = grid.start;
        *step = grid.step;
        return;
    }
    }
}

std::vector<AxisTick> PlotKindGraphModel::GridTicks(const char* format) const {
    float first = 0, step = 0;
    AxisGrid(&first, &step);
    std::vector<AxisTick> ticks;
    // Written as a negation so that a NaN step is refused along with zero and negative ones; such
    // a step would never carry the loop past the top.
    if (!(step > 0))
        return ticks;
    const float top = Top();
    // The index bound caps the list at 1001 lines when the step is tiny against the range. Each
    // value is worked out from the index instead of by repeated adding, so rounding errors do not
    // pile up.
    for (int i = 0; i <= 1000; ++i) {
        const float value = first + step * static_cast<float>(i);
        // The hundredth of a step keeps the line at the top itself when rounding puts it slightly
        // above.
        if (value > top + step / 100)
            break;
        ticks.push_back({LevelToY(value), value, FormatInCLocale(format, static_cast<double>(value))});
    }
    return ticks;
}

const char* PlotKindGraphModel::GroupDelayLabelFormat(float range) {
    // One decimal is dropped for each tenfold wider range: a range of 5 is labelled with three
    // decimals, 50 with two.
    return range < 0.1f ? "%8.5f" : range < 1 ? "%8.4f" : range < 10 ? "%8.3f" : range < 100 ? "%8.2f" : "%8.1f";
}

void PlotKindGraphModel::SetMagnitudeAxis(float top, float range) {
    magnitudeTop_ = std::clamp(top, -kMagnitudeLimit, kMagnitudeLimit);
    magnitudeRange_ = std::clamp(range, 0.1f, kMagnitudeLimit);
}

// Only a least range is enforced here. The upper limits depend on whether the phase is unwrapped
// and are applied by StepGraphTop and ClampUnwrappedPhaseAxis.
void PlotKindGraphModel::SetPhaseAxis(float top, float range) {
    phaseTop_ = top;
    phaseRange_ = std::max(range, 1.0f);
}

void PlotKindGraphModel::SetGroupDelayAxis(float top, float range) {
    groupDelayTop_ = top;
    groupDelayRange_ = std::max(range, 0.001f);
}

void PlotKindGraphModel::SetFrequencies(float low, float high) {
    // The pair is taken whole or not at all, so the low limit stays positive, as a logarithmic
    // axis needs, and below the high one.
    if (low > 0 && high > low) {
        lowFrequency_ = low;
        highFrequency_ = high;
    }
}

void PlotKindGraphModel::FitCurrent() {
    switch (PlotKind()) {
    case kFrPhase: FitPhase(); break;
    case kFrGroupDelay: FitGroupDelay(); break;
    default: FitMagnitude(); break;
    }
}

// The flags start set and are kept per axis, so each axis is fitted the first time its kind is
// shown and then keeps what the user sets. RequestMagnitudeFit arms the magnitude fit again.
void PlotKindGraphModel::FitShownAxisOnce() {
    switch (PlotKind()) {
    case kFrPhase:
        if (fitPhase_) {
            FitPhase();
            fitPhase_ = false;
        } else {
            ClampUnwrappedPhaseAxis();
        }
        break;
    case kFrGroupDelay:
        if (fitGroupDelay_) {
            FitGroupDelay();
            fitGroupDelay_ = false;
        }
        break;
    default:
        if (fitMagnitude_) {
            FitMagnitude();
            fitMagnitude_ = false;
        }
        break;
    }
}

void PlotKindGraphModel::ClampUnwrappedPhaseAxis() {
    if (!PhaseUnwrapped())
        return;
    // The range is cut first, so that lifting the top afterwards cannot push it over the upper
    // limit. A top of -900000 with a range of 300000 reaches down to -1200000, so the top becomes
    // -700000 and the bottom sits on -1000000.
    phaseRange_ = std::min(phaseRange_, kUnwrappedPhaseLimit);
    phaseTop_ = std::min(phaseTop_, kUnwrappedPhaseLimit);
    if (phaseTop_ - phaseRange_ < -kUnwrappedPhaseLimit)
        phaseTop_ = -kUnwrappedPhaseLimit + phaseRange_;
}

bool PlotKindGraphModel::StepGraphTop(int dir) {
    FrViewSettings& s = *settings_;
    switch (PlotKind()) {
    case kFrPhase: {
        // A range of 360 gives steps of 36 degrees; ranges under 50 still move by 5. A negative
        // dir raises the top.
        const float step = std::max(phaseRange_ / static_cast<float>(Divisions()), 5.0f);
        const float top = dir < 0 ? phaseTop_ + step : phaseTop_ - step;
        const float limit = PhaseUnwrapped() ? kUnwrappedPhaseLimit : kWrappedPhaseLimit;
        // A move that would cross a limit is refused whole, not shortened: a wrapped top of 700
        // stays there because 736 is over 720.
        if (top > limit || top - phaseRange_ < -limit)
            return false;
        phaseTop_ = top;
        (PhaseUnwrapped() ? s.UnwrappedPhaseTop : s.PhaseTop) = phaseTop_;
        return true;
    }
    case kFrGroupDelay: {
        const float step = std::max(groupDelayRange_ / static_cast<float>(GroupDelayTopSteps()), 0.00005f);
        if (dir < 0) {
            if (groupDelayTop_ >= kGroupDelayLimit)
                return false;
            groupDelayTop_ += step;
        } else {
            if (groupDelayTop_ - groupDelayRange_ <= -kGroupDelayLimit)
                return false;
            groupDelayTop_ -= step;
        }
        s.GroupDelayTop = groupDelayTop_;
        return true;
    }
    default:
        if (!StepLevelTop(&magnitudeTop_, magnitudeRange_, std::max(MagnitudeDivision(), 0.1f), dir))
            return false;
        s.MagnTop = magnitudeTop_;
        return true;
    }
}

bool PlotKindGraphModel::StepGraphRange(int dir) {
    FrViewSettings& s = *settings_;
    switch (PlotKind()) {
    case kFrPhase: {
        const bool unwrapped = PhaseUnwrapped();
        const float range = unwrapped ? (dir >= 0 ? GetPrevUnwrappedPhaseRange(phaseRange_)
                                                  : GetNextUnwrappedPhaseRange(phaseRange_))
                                      : (dir >= 0 ? GetPrevPhaseRange(phaseRange_) : GetNextPhaseRange(phaseRange_));
        // An unchanged range means there is no further one in that direction; false is returned
        // and the record is left alone.
        if (range == phaseRange_)
            return false;
        phaseRange_ = range;
        (unwrapped ? s.UnwrappedPhaseRange : s.PhaseRange) = range;
        return true;
    }
    case kFrGroupDelay: {
        const float range = dir >= 0 ? GetPrevGroupDelayRange(groupDelayRange_) : GetNextGroupDelayRange(groupDelayRange_);
        if (range == groupDelayRange_)
            return false;
        groupDelayRange_ = range;
        s.GroupDelayRange = range;
        return true;
    }
    default:
        // Both values are passed by pointer because a range step may move the top too, so both are
        // stored afterwards.
        if (!StepLevelRange(&magnitudeTop_, &magnitudeRange_, dir))
            return false;
        s.MagnRange = magnitudeRange_;
        s.MagnTop = magnitudeTop_;
        return true;
    }
}
