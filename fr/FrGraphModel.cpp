// fr/FrGraphModel.cpp — axes, captions, read-out, curves, cursor and keys of the smoothed
// frequency-response graph.
#include "fr/FrGraphModel.h"

#include "core/SettingsRecords.h"
#include "ir/RecordGraphModel.h"
#include "platform/UserMessages.h"
#include "ui/AxisHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the response held in response_ into what the graph shows: axis limits and ticks, captions,
// a cursor read-out and polylines in pixels. Option setters store the choice, mostly in the
// settings as well, and flag a recompute instead of doing it. PrepareDrawing then carries out the
// recompute, the pending axis fit and the cursor correction in that order, so it has to run before
// the drawing getters are asked. Curves() and the tick methods share the same limits, which keeps
// lines and labels in step.
constexpr float kPhaseLimit = 1000000;
const char* const kDegree = "\xC2\xB0"; // the degree sign, UTF-8 on screen

// The values are denominators of an octave fraction, so 3 means 1/3 octave and a larger number
// means finer smoothing.
bool ValidSmoothing(int b) { return b == 1 || b == 2 || b == 3 || b == 6 || b == 9 || b == 12 || b == 24; }

// Callers also pass parts of a printf format through here, so the joined text may still hold a %d
// to be filled in.
std::string WithDegree(const char* before, const char* after) { return std::string(before) + kDegree + after; }

// Both ends are included. Non-finite values are skipped, and an empty range or one without finite
// values gives minus infinity, which callers catch with isfinite.
float CurveMaximum(const float* values, int first, int last) {
    float maximum = -HUGE_VALF;
    for (int i = first; i <= last; ++i)
        if (std::isfinite(values[i]))
            maximum = std::max(maximum, values[i]);
    return maximum;
}

// step x ceil((max + step) / step), floor for a sum that is not positive.
float TopAboveMaximum(float maximum, float step) {
    // With step 10, a maximum of 93 gives 103 and so a top of 110. A maximum of -12 gives -2,
    // which floor takes to -10, still above the curve.
    const float sum = maximum + step;
    return step * (sum > 0 ? std::ceil(sum / step) : std::floor(sum / step));
}

}  // namespace

FrGraphModel::FrGraphModel(FrViewSettings* settings) : PlotKindGraphModel(settings) {
    FrViewSettings& s = *settings_;
    impedanceMin_ = std::min(s.ImpedanceMin, s.ImpedanceMax);
    impedanceMax_ = std::max(s.ImpedanceMin, s.ImpedanceMax);
    // Equal limits, or ones that do not compare, are opened to a span of 1, because the impedance
    // axis divides by that span.
    if (!(impedanceMax_ > impedanceMin_))
        impedanceMax_ = impedanceMin_ + 1;
    // The fallback of 1/3 octave is written to the settings too, so that both copies agree.
    if (!ValidSmoothing(s.Smoothing))
        s.Smoothing = 3;
    response_.Smoothing = s.Smoothing;
    response_.PressureUnit = std::clamp(s.PressureUnits, 0, 2);
    response_.PlotKind = s.PlotKind;
    response_.Unwrap = FrUnwrapSetting(s) != 0;
    response_.PhaseKind = std::clamp(FrPhaseKindSetting(s), 0, 3);
    response_.ExcessGroupDelay = FrExcessGroupDelaySetting(s) != 0;
    // Must follow the assignment of response_.Unwrap, which decides which pair of phase limits is
    // read.
    ResetPhaseAxisFromSettings();
}

// Starts a new response with its own frequency grid and the cursor at the first point. If the
// response refuses the data, the model's axis and cursor are left alone.
bool FrGraphModel::InitResponse(const PirHeader& header, const float* spectrum, const PirAnalysisSettings& analysis) {
    if (!response_.InitResponse(header, spectrum, analysis))
        return false;
    ResetPhaseAxisFromSettings();
    response_.BuildFrequencyGrid();
    cursorIndex_ = 0;
    return true;
}

bool FrGraphModel::SetResponse(const PirHeader& header, const float* spectrum, int fftLength, int gatedLength) {
    if (!response_.SetResponse(header, spectrum, fftLength, gatedLength))
        return false;
    ResetPhaseAxisFromSettings();
    // Unlike InitResponse, this keeps the cursor where it was and only clamps it to the new number
    // of points.
    SetCursorIndex(cursorIndex_);
    return true;
}

void FrGraphModel::ResetPhaseAxisFromSettings() {
    const FrViewSettings& s = *settings_;
    // Wrapped and unwrapped phase have separate limits in the settings, so switching between them
    // does not lose either. The unwrapped range may be far larger, up to kPhaseLimit.
    if (response_.Unwrap) {
        phaseTop_ = s.UnwrappedPhaseTop;
        phaseRange_ = std::clamp(s.UnwrappedPhaseRange, 1.0f, kPhaseLimit);
    } else {
        phaseTop_ = s.PhaseTop;
        phaseRange_ = std::clamp(s.PhaseRange, 1.0f, 720.0f);
    }
}

// Brings the model up to date before it is drawn. Requests from the setters meet here, so several
// changes in a row cost one recompute.
void FrGraphModel::PrepareDrawing(float storedDelayMs) {
    FrResponse& r = response_;
    if (r.Edited) {
        // An edited magnitude exists only in the curve itself, and recomputing from the spectrum
        // would wipe it out, so the pending request is dropped.
        if (r.PlotKind == kFrMagnitude) {
            r.NeedsRecompute = false;
        } else {
            // On the other plot kinds the edit is given up: the response is computed anew and the
            // magnitude axis fitted again.
            r.Edited = false;
            fitMagnitude_ = true;
            r.NeedsRecompute = true;
        }
    }
    if (storedDelayMs != r.DelayForPhase) {
        r.DelayForPhase = storedDelayMs;
        r.NeedsRecompute = true;
    }
    if (r.NeedsRecompute)
        r.Recompute();
    // The steps after this read the frequency grid and the curves, so without a bound response
    // there is nothing they could use.
    if (!r.Bound())
        return;
    // Runs after the recompute because the fit takes its maximum from the fresh curve.
    FitShownAxisOnce();
    BringCursorIntoView();
}

// ---------------------------------------------------------------------------------------
// Axes

std::vector<AxisTick> FrGraphModel::YAxisTicks() const {
    const float top = Top();
    const float range = Range();
    switch (response_.PlotKind) {
    case kFrPhase: {
        const float bottom = top - range;
        // Unwrapped phase can run past 100000 degrees, where a decimal would only widen the label,
        // so it is dropped.
        return GridTicks(response_.Unwrap && (top > 100000 || bottom < -100000) ? "%7.0f" : "%6.1f");
    }
    case kFrGroupDelay: return GridTicks(GroupDelayLabelFormat(range));
    // Below a range of 10 dB the grid steps are small enough to need a second decimal.
    default: return GridTicks(range >= 10 ? "%6.1f" : "%7.2f");
    }
}

std::string FrGraphModel::LevelCaption() const {
    const int b = response_.Smoothing;
    switch (response_.PlotKind) {
    case kFrPhase:
        switch (response_.PhaseKind) {
        case kFrMinimumPhase: return FormatInCLocale(WithDegree("Minimum phase (", ") - averaged in 1/%d oct.").c_str(), b);
        case kFrExcessPhase: return FormatInCLocale(WithDegree("Excess phase (", ") - averaged in 1/%d oct.").c_str(), b);
        // Phase intercept is the one phase kind captioned without a smoothing width.
        case kFrPhaseIntercept: return WithDegree("Phase intercept distortion (", ")");
        default: return FormatInCLocale(WithDegree("Phase (", ") - averaged in 1/%d oct.").c_str(), b);
        }
    case kFrGroupDelay:
        return FormatInCLocale(response_.ExcessGroupDelay ? "Excess group delay (ms) - averaged in 1/%d oct."
                                                          : "Group delay (ms) - averaged in 1/%d oct.",
                               b);
    default:
        // Tested first, because after a subtraction the values are relative and neither the
        // microphone nor the pressure unit describes them.
        if (response_.Edited)
            return FormatInCLocale("Level (dBr - 1/%d oct)", b);
        // Without a microphone the result is a voltage ratio, and the chosen pressure unit plays
        // no part.
        if (!response_.Microphone())
            return FormatInCLocale("FR Magnitude (dB V/V - 1/%d oct)", b);
        switch (response_.PressureUnit) {
        case kFrDbRe20uPaPer283V: return FormatInCLocale("FR Magnitude (dB re 20 uPa/2.83V - 1/%d oct)", b);
        case kFrDbRe1PaPerV: return FormatInCLocale("FR Magnitude dB re 1 Pa/V (1/%d oct)", b);
        default: return FormatInCLocale("FR Magnitude (dB re 20 uPa/V - 1/%d oct)", b);
        }
    }
}

std::string FrGraphModel::CornerText() const {
    // Phase comes before impedance, in the same order as RightAxisTicks(), so that the corner text
    // matches the labels below it.
    if (ShowsPhaseInMagnitude()) {
        switch (response_.PhaseKind) {
        case kFrMinimumPhase: return WithDegree("Min.Phase (", ")");
        case kFrExcessPhase: return WithDegree("Exc.Phase (", ")");
        case kFrPhaseIntercept: return WithDegree("Ph.Intercept(", ")");
        default: return WithDegree("Phase (", ")");
        }
    }
    return ShowsImpedanceAxis() ? "Z(ohm)" : std::string();
}

std::string FrGraphModel::CursorReadout() const {
    const FrResponse& r = response_;
    // An unbound response or a cursor outside the curve gives an empty text.
    if (!r.Bound() || cursorIndex_ < 0 || cursorIndex_ >= r.Count())
        return {};
    const float f = r.Freq()[cursorIndex_];
    switch (r.PlotKind) {
    case kFrMagnitudePhase:
        return FormatInCLocale("Cursor: %.2f Hz, %.2f dB, %.1f deg ", f, r.Magnitude()[cursorIndex_], r.WrappedPhase()[cursorIndex_]);
    // Reads the current curve instead of the wrapped phase, so the number agrees with the line
    // that Curves() draws, unwrapped or not.
    case kFrPhase: return FormatInCLocale("Cursor: %.2f Hz, %.1f deg ", f, r.CurrentCurve()[cursorIndex_]);
    case kFrGroupDelay: return FormatInCLocale("Cursor: %.2f Hz, %.3f ms ", f, r.GroupDelayMs()[cursorIndex_]);
    default: return FormatInCLocale("Cursor: %.2f Hz, %.2f dB ", f, r.Magnitude()[cursorIndex_]);
    }
}

bool FrGraphModel::CursorFrequency(double* frequency) const {
    if (!response_.Bound() || cursorIndex_ < 0 || cursorIndex_ >= response_.Count())
        return false;
    *frequency = response_.Freq()[cursorIndex_];
    // A non-finite frequency has already been written to the output at this point, so callers must
    // go by the return value.
    return std::isfinite(*frequency);
}

bool FrGraphModel::ShowsImpedanceAxis() const {
    return response_.PlotKind == kFrMagnitude && !GetImpedanceOverlayArray().empty();
}

std::vector<AxisTick> FrGraphModel::RightAxisTicks() const {
    std::vector<AxisTick> ticks;
    if (ShowsPhaseInMagnitude()) {
        const float step = 360.0f / static_cast<float>(Divisions());
        // The small surplus over 180 absorbs rounding in the repeated additions, so the top tick
        // is not lost. Twelve divisions give steps of 30 and 13 ticks.
        for (float v = -180; v <= 180.01f; v += step)
            ticks.push_back({ValueToY(v, -180, 180), v, FormatInCLocale("%6.1f", v)});
    } else if (ShowsImpedanceAxis()) {
        const float bottom = Bottom();
        const float span = impedanceMax_ - impedanceMin_;
        const std::vector<AxisTick> levels = YAxisTicks();
        const float labelStep = levels.size() > 1 ? span * static_cast<float>(levels[1].value - levels[0].value) / Range() : span;
        const char* format = labelStep > 1 ? "%.1f" : "%.2f";
        for (const AxisTick& level : levels) {
            // Maps the level linearly onto the ohm span. With levels from 40 to 90 dB and
            // impedance from 0 to 20 ohm, the 65 dB line is labelled 10. The pixel is taken over,
            // so both axes share their grid lines.
            const float ohm = impedanceMin_ + (static_cast<float>(level.value) - bottom) / Range() * span;
            ticks.push_back({level.pixel, ohm, FormatInCLocale(format, ohm)});
        }
    }
    return ticks;
}

void FrGraphModel::SetImpedanceAxis(float minimum, float maximum) {
    // The limits may come in either order: 20 and 0 give 0 to 20, while 8 and 8 give 8 to 9.
    impedanceMin_ = std::min(minimum, maximum);
    impedanceMax_ = std::max(minimum, maximum);
    if (!(impedanceMax_ > impedanceMin_))
        impedanceMax_ = impedanceMin_ + 1;
}

void FrGraphModel::FitMagnitude() {
    const FrResponse& r = response_;
    const float maximum = CurveMaximum(r.Magnitude(), 0, r.Count() - 1);
    // Moves only the top, within -200 to 200 dB. A curve without finite values leaves the axis
    // where it was.
    if (std::isfinite(maximum))
        magnitudeTop_ = std::clamp(RoundUpToStep(maximum, MagnitudeDivision()), -200.0f, 200.0f);
}

void FrGraphModel::FitPhase() {
    FrViewSettings& s = *settings_;
    if (response_.Unwrap) {
        phaseRange_ = std::clamp(s.UnwrappedPhaseRange, 1.0f, kPhaseLimit);
        // The step is a tenth of the range. With a range of 3600 and a maximum of 350, the step is
        // 360, the sum 710 and the top 720.
        const float step = phaseRange_ / 10;
        const float maximum = CurveMaximum(response_.UnwrappedPhase(), 0, response_.Count() - 1);
        if (std::isfinite(maximum))
            phaseTop_ = TopAboveMaximum(maximum, step);
        ClampUnwrappedPhaseAxis();
        // Saved after the clamp, so the settings hold the limits really in use and
        // ResetPhaseAxisFromSettings() restores the same view.
        s.UnwrappedPhaseTop = phaseTop_;
        s.UnwrappedPhaseRange = phaseRange_;
    } else {
        // Wrapped phase never needs more than one turn, so fitting limits the range to 360,
        // although the stored setting may reach 720 when it is merely read.
        phaseRange_ = std::clamp(s.PhaseRange, 1.0f, 360.0f);
        phaseTop_ = 180;
        s.PhaseTop = phaseTop_;
        s.PhaseRange = phaseRange_;
    }
}

void FrGraphModel::FitGroupDelay() {
    const FrResponse& r = response_;
    int first = 0;
    while (first < r.Count() && r.Freq()[first] < lowFrequency_)
        ++first;
    // Goes back one point, since the line entering the plot from the left starts at the last point
    // below the low limit. If all points lie below it, the last one is used.
    first = std::max(first - 1, 0);
    const float maximum = CurveMaximum(r.GroupDelayMs(), first, r.Count() - 1);
    if (std::isfinite(maximum))
        groupDelayTop_ = TopAboveMaximum(maximum, groupDelayRange_ / 10);
    settings_->GroupDelayRange = groupDelayRange_;
    settings_->GroupDelayTop = groupDelayTop_;
}

// ---------------------------------------------------------------------------------------
// Options

void FrGraphModel::TakePlotKind(int kind) {
    response_.PlotKind = kind;
    response_.NeedsRecompute = true;
}

void FrGraphModel::SetPressureUnit(int unit) {
    settings_->PressureUnits = std::clamp(unit, 0, 2);
    response_.PressureUnit = settings_->PressureUnits;
    // Another reference shifts the whole curve, by about 94 dB between 20 uPa and 1 Pa, so the old
    // top would no longer suit it.
    fitMagnitude_ = true;
    response_.NeedsRecompute = true;
}

void FrGraphModel::SetUnwrap(bool on) {
    FrUnwrapSetting(*settings_) = on ? 1 : 0;
    response_.Unwrap = on;
    // The flag has to be set first, as the reset chooses the wrapped or unwrapped limits by it.
    ResetPhaseAxisFromSettings();
    response_.NeedsRecompute = true;
}

void FrGraphModel::TogglePhaseKind(int kind) {
    // Choosing the kind that is already active switches back to plain phase.
    response_.PhaseKind = response_.PhaseKind == kind ? kFrPlainPhase : kind;
    FrPhaseKindSetting(*settings_) = response_.PhaseKind;
    response_.NeedsRecompute = true;
}

void FrGraphModel::SetExcessGroupDelay(bool on) {
    FrExcessGroupDelaySetting(*settings_) = on ? 1 : 0;
    response_.ExcessGroupDelay = on;
    response_.NeedsRecompute = true;
}

bool FrGraphModel::SetSmoothing(int b) {
    if (!ValidSmoothing(b))
        return false;
    // An edited curve has already lost the detail finer than its smoothing. From 1/12 octave a
    // change to 1/6 is accepted and one to 1/24 refused.
    if (response_.Edited && b > response_.Smoothing) {
        ShowMessage("Only smaller resolution is acceptable!");
        return false;
    }
    settings_->Smoothing = b;
    response_.Smoothing = b;
    // The edited curve is smoothed again from its own points, while an unedited one can simply be
    // recomputed.
    if (response_.Edited)
        response_.ResmoothEdited();
    else
        response_.NeedsRecompute = true;
    return true;
}

void FrGraphModel::AddLevelOffset(float db) {
    // Offsets add up: two calls with 3 dB raise the level by 6 dB.
    response_.LevelOffset += db;
    response_.NeedsRecompute = true;
}

// ---------------------------------------------------------------------------------------
// Cursor and keys

void FrGraphModel::SetCursorIndex(int index) { cursorIndex_ = std::clamp(index, 0, std::max(response_.Count() - 1, 0)); }

// Needs at least one point, which PrepareDrawing ensures by checking Bound() first. The clamp
// comes before everything else because the later tests index the grid with the cursor.
void FrGraphModel::BringCursorIntoView() {
    const FrResponse& r = response_;
    const int count = r.Count();
    const float* f = r.Freq();
    SetCursorIndex(cursorIndex_);
    // Relies on ascending frequencies. If no point reaches the limit, the last index is returned,
    // never one past the end.
    auto firstAtOrAbove = [&](float limit) {
        int i = 0;
        while (i < count - 1 && f[i] < limit)
            ++i;
        return i;
    };
    // Frequencies below the resolution limit are not drawn in this mode, so the cursor is only
    // ever moved up here.
    if (timeBandwidth_)
        cursorIndex_ = std::max(cursorIndex_, firstAtOrAbove(r.ResolutionFrequency()));
    if (f[cursorIndex_] < lowFrequency_)
        cursorIndex_ = firstAtOrAbove(lowFrequency_);
    if (f[cursorIndex_] > highFrequency_)
        cursorIndex_ = firstAtOrAbove(highFrequency_);
}

bool FrGraphModel::CursorAtPixel(int x, int y) {
    if (!layout_.plot.Contains(x, y) || !response_.Bound())
        return false;
    const double f = XToFrequency(x);
    const int count = response_.Count();
    int i = 0;
    // Takes the first point at or above the clicked frequency, not the nearest one. A click beyond
    // the curve selects the last point.
    while (i < count - 1 && response_.Freq()[i] < f)
        ++i;
    cursorIndex_ = i;
    return true;
}

bool FrGraphModel::StepCursor(int direction) {
    const int before = cursorIndex_;
    SetCursorIndex(cursorIndex_ + direction * keyStep_);
    // The step grows with each call, so repeated keys speed up: from a step of 1, three calls move
    // 1, 2 and 3 points. It grows even when the clamp holds the cursor still.
    ++keyStep_;
    return cursorIndex_ != before;
}

// ---------------------------------------------------------------------------------------
// Curves

int FrGraphModel::ValueToY(double value, float bottom, float top) const {
    // Needs top and bottom to differ and a value that is not NaN. With the plot's top at pixel 10,
    // a height of 400 and an axis from 50 to 100, the value 75 lands on 10 + 0.5 x 400 = 210.
    const IntRect& p = layout_.plot;
    const double y = p.top + (top - value) / (top - bottom) * p.Height();
    // Far outside the plot the line is clipped anyway; the bound keeps the pixels integers.
    const double margin = 8.0 * p.Height() + 1000;
    return static_cast<int>(std::lround(std::clamp(y, p.top - margin, p.bottom + margin)));
}

// Both indices are included, and last below first gives an empty line. Unusable points are left
// out, so the line joins their neighbours directly.
FrPolyline FrGraphModel::Polyline(int first, int last, const float* freq, const float* values, float bottom,
                                  float top) const {
    FrPolyline line;
    for (int i = first; i <= last; ++i)
        if (std::isfinite(freq[i]) && freq[i] > 0 && std::isfinite(values[i]))
            line.push_back({FrequencyToX(freq[i]), ValueToY(values[i], bottom, top)});
    return line;
}

int FrGraphModel::FirstDrawnPoint() const {
    const FrResponse& r = response_;
    int first = 0;
    if (timeBandwidth_) {
        const float fr = r.ResolutionFrequency();
        while (first < r.Count() - 1 && r.Freq()[first] < fr)
            ++first;
    }
    // Phase intercept leaves out points at both ends. With 100 points and 4 zeroed ones, this
    // method gives 5 and LastDrawnPoint() gives 95.
    if (r.PlotKind == kFrPhase && r.PhaseKind == kFrPhaseIntercept && r.ZeroedPoints() > 0)
        first = std::max(first, r.ZeroedPoints() + 1);
    return first;
}

int FrGraphModel::LastDrawnPoint() const {
    const FrResponse& r = response_;
    const int z = r.PlotKind == kFrPhase && r.PhaseKind == kFrPhaseIntercept ? r.ZeroedPoints() : 0;
    return r.Count() - z - 1;
}

namespace {

// A fixed curve as the overlays and targets are drawn: points below the low limit only
// move the pen, the first point above the high limit ends the curve.
template <typename ToPoint>
FrPolyline LimitedPolyline(int first, int count, const float* freq, const float* values, float low, float high,
                           ToPoint toPoint) {
    FrPolyline line;
    for (int i = first; i < count; ++i) {
        if (!std::isfinite(freq[i]) || !(freq[i] > 0) || !std::isfinite(values[i]))
            continue;
        // Clearing before the push leaves just the last point below the limit, so the line still
        // enters at the plot's edge. For limits 20 and 20000, points at 10, 15, 25, 19000, 21000
        // and 22000 are kept from 15 to 21000.
        if (freq[i] < low && !line.empty())
            line.clear();
        line.push_back(toPoint(freq[i], values[i]));
        if (freq[i] > high)
            break;
    }
    return line;
}

}  // namespace

std::vector<FrGraphModel::Curve> FrGraphModel::Curves() const {
    std::vector<Curve> curves;
    const FrResponse& r = response_;
    // An unbound response gives no curves at all, not even stored overlays or targets.
    if (!r.Bound())
        return curves;
    const float bottom = Bottom();
    const float top = Top();
    curves.push_back({{GraphPenRef::Plot1, 0}, {Polyline(FirstDrawnPoint(), LastDrawnPoint(), r.Freq(), r.CurrentCurve(), bottom, top)}});
    if (ShowsPhaseInMagnitude()) {
        int first = 0;
        if (timeBandwidth_)
            while (first < r.Count() - 1 && r.Freq()[first] < r.ResolutionFrequency())
                ++first;
        // Drawn against a fixed axis from -180 to 180, the same one that RightAxisTicks() labels,
        // whatever the level axis shows.
        curves.push_back({{GraphPenRef::Plot2, 0}, {Polyline(first, r.Count() - 1, r.Freq(), r.WrappedPhase(), -180, 180)}});
    }
    auto onAxis = [&](float f, float v) { return IntPoint{FrequencyToX(f), ValueToY(v, bottom, top)}; };
    if (const FrOverlayArray* overlays = GetFrOverlayArray(r.PlotKind))
        for (const auto& overlay : *overlays) {
            if (!overlay->Visible)
                continue;
            // The overlay's buffers have a fixed size, so the count is held within it before it
            // serves as a loop bound.
            const int count = std::clamp(overlay->Count, 0, kFrOverlayPoints);
            int first = 0;
            // Uses the limit stored with the overlay, which may differ from that of the current
            // response.
            if (timeBandwidth_)
                while (first < count - 1 && overlay->Freq[first] < overlay->TimeBandwidth)
                    ++first;
            curves.push_back({{GraphPenRef::Overlay, std::clamp(overlay->ColorSlot, 0, kFrOverlayColorSlots - 1)},
                              {LimitedPolyline(first, count, overlay->Freq.data(), overlay->Values.data(), lowFrequency_,
                                               highFrequency_, onAxis)}});
        }
    if (const FrTargetArray* targets = GetFrTargetArray(r.PlotKind))
        for (const auto& target : *targets) {
            if (!target->Visible)
                continue;
            // The count and the two vectors are separate fields, so the shortest decides how far
            // the curve may be read.
            const int count = std::min({target->Count, static_cast<int>(target->Freq.size()), static_cast<int>(target->Values.size())});
            curves.push_back({{GraphPenRef::Target, 0},
                              {LimitedPolyline(0, count, target->Freq.data(), target->Values.data(), lowFrequency_,
                                               highFrequency_, onAxis)}});
        }
    if (ShowsImpedanceAxis()) {
        const ImpedanceOverlayArray& impedances = GetImpedanceOverlayArray();
        for (std::size_t i = 0; i < impedances.size(); ++i) {
            const CImpedanceOvr& z = *impedances[i];
            const int count = std::min({z.Count, static_cast<int>(z.Freq.size()), static_cast<int>(z.Magnitude.size())});
            // Pens run downwards, 13 for the first, 0 for the fourteenth, then 13 again.
            // AddOverlay counts up from 0, so the first curves of the two sorts differ in colour.
            curves.push_back({{GraphPenRef::Overlay, 13 - static_cast<int>(i % 14)},
                              {Polyline(0, count - 1, z.Freq.data(), z.Magnitude.data(), impedanceMin_, impedanceMax_)}});
        }
    }
    return curves;
}

// Gives the horizontal pixel range below the resolution frequency, with its right end held at the
// plot's edge. The outputs count only when the result is true.
bool FrGraphModel::UnresolvedBand(int* x0, int* x1) const {
    if (!BandBelow(response_.ResolutionFrequency(), response_.Bound(), x0, x1))
        return false;
    *x1 = std::min(*x1, layout_.plot.right);
    return true;
}
