// fr/DftFrGraphModel.cpp — axes, captions, curves, overlay, cursor and keys of the DFT
// frequency-response graph.
#include "fr/DftFrGraphModel.h"

#include "core/SettingsRecords.h"
#include "ir/RecordGraphModel.h"
#include "ui/AxisHelpers.h"
#include "ui/PeakSnapCursor.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kPhaseCaption = "Phase (\xC2\xB0)"; // the degree sign, UTF-8 on screen

bool IsMagnitudeKind(int kind) { return kind == kFrMagnitude || kind == kFrMagnitudePhase; }

// Takes the largest finite value from first up to, but not including, end, and stops early if the
// curve is shorter than that. With no finite value it returns minus infinity, which the fits test
// for so as to leave the axis top alone.
float CurveMaximum(const std::vector<float>& values, int first, int end) {
    float maximum = -HUGE_VALF;
    for (int i = first; i < end && i < static_cast<int>(values.size()); ++i)
        if (std::isfinite(values[i]))
            maximum = std::max(maximum, values[i]);
    return maximum;
}

}  // namespace

DftFrGraphModel::DftFrGraphModel(FrViewSettings* settings) : PlotKindGraphModel(settings) {
    response_.PlotKind = settings_->PlotKind;
    // The unit is limited to the three known choices, so a stored 5 is taken as 2; the record
    // itself is not corrected here.
    response_.Units = std::clamp(settings_->PressureUnits, 0, 2);
}

bool DftFrGraphModel::TakeData(const PirHeader& header, const float* spectrum, const PirAnalysisSettings& analysis) {
    if (!response_.TakeData(header, spectrum, analysis))
        return false;
    // Bin 0 is only a starting mark: the next PrepareDrawing moves the cursor up to the first
    // drawn bin. If the data is refused, the cursor stays where it was.
    cursorBin_ = 0;
    return true;
}

// Unlike TakeData, this keeps the cursor's bin number; PrepareDrawing later limits it to the bins
// of the new response.
bool DftFrGraphModel::SetResponse(const PirHeader& header, const float* spectrum, int fftLength, int gatedLength) {
    return response_.SetResponse(header, spectrum, fftLength, gatedLength);
}

// Setters only mark work as pending; it is done here, before anything is drawn. The order matters:
// the curves are computed first, the axis fit then reads them, and the cursor is placed last among
// the drawn bins.
void DftFrGraphModel::PrepareDrawing(float storedDelayMs) {
    // Update has to stay on the left of the &&, or the curves would not be recomputed in the plot
    // kinds without phase.
    if (response_.Update(storedDelayMs) && (PlotKind() == kFrPhase || PlotKind() == kFrMagnitudePhase)) {
        // Top 180 with range 360 spans -180 to 180. The record gets the same numbers, so that the
        // settings and the axis agree.
        phaseTop_ = 180;
        phaseRange_ = 360;
        settings_->PhaseRange = 360;
        settings_->PhaseTop = 180;
    }
    // The fit and the cursor both work on the response's bins, so neither is tried without one.
    if (!response_.Bound())
        return;
    FitShownAxisOnce();
    BringCursorIntoView();
}

// ---------------------------------------------------------------------------------------
// Axes

std::vector<AxisTick> DftFrGraphModel::YAxisTicks() const {
    switch (PlotKind()) {
    case kFrPhase: return GridTicks("%6.1f");
    case kFrGroupDelay: return GridTicks(GroupDelayLabelFormat(Range()));
    // Below a range of 2 dB the grid steps are fractions that one decimal could round to
    // misleading labels.
    default: return GridTicks(Range() < 2 ? "%6.2f" : "%6.1f");
    }
}

std::vector<int> DftFrGraphModel::LevelSubGrid() const {
    float first = 0, step = 0;
    AxisGrid(&first, &step);
    const bool halves = PlotKind() == kFrPhase || PlotKind() == kFrGroupDelay;
    return LevelSubGridLines(first, step, halves ? 2 : MagnitudeSubDivisions(first, step));
}

std::string DftFrGraphModel::LevelCaption() const {
    switch (PlotKind()) {
    case kFrPhase: return kPhaseCaption;
    case kFrGroupDelay: return "Group delay (ms)";
    default:
        // Without calibration the curve is a plain voltage ratio, so the chosen pressure unit has
        // no part in the caption.
        if (!response_.Calibrated())
            return "FR Magnitude (dB V/V)";
        switch (PressureUnit()) {
        case kFrDbRe20uPaPer283V: return "FR Magnitude (dB re 20 uPa/2.83V)";
        case kFrDbRe1PaPerV: return "FR Magnitude (dB re 1 Pa/V)";
        default: return "FR Magnitude (dB re 20 uPa/V)";
        }
    }
}

std::string DftFrGraphModel::CornerText() const { return PlotKind() == kFrMagnitudePhase ? kPhaseCaption : ""; }

std::string DftFrGraphModel::CursorReadout() const {
    if (!response_.Bound() || cursorBin_ < 0 || cursorBin_ >= response_.BinCount())
        return {};
    const double f = static_cast<double>(static_cast<float>(cursorBin_) * response_.BinWidth());
    switch (PlotKind()) {
    case kFrPhase: return FormatInCLocale("Cursor: %7.1f Hz, %.1f deg", f, double(response_.PhaseDeg()[cursorBin_]));
    case kFrGroupDelay:
        return FormatInCLocale("Cursor: %7.1f Hz, %.3f ms", f, double(response_.GroupDelayMs()[cursorBin_]));
    default: return FormatInCLocale("Cursor: %7.1f Hz, %.2f dB", f, double(response_.MagnitudeDb()[cursorBin_]));
    }
}

bool DftFrGraphModel::CursorFrequency(double* frequency) const {
    // On false the caller's frequency is left unwritten, so the result must be tested before it is
    // used.
    if (!response_.Bound() || cursorBin_ < 0 || cursorBin_ >= response_.BinCount())
        return false;
    *frequency = static_cast<double>(cursorBin_) * response_.BinWidth();
    return true;
}

// Moves only the top and keeps the range. The maximum is taken over the whole curve from bin 1,
// not just the bins in view, so a peak outside the frequency limits also counts. The limits of
// -200 and 200 are those the setup dialog accepts for the graph top.
void DftFrGraphModel::FitMagnitude() {
    const float maximum = CurveMaximum(response_.MagnitudeDb(), 1, response_.BinCount());
    const float step = MakeLevelGrid(magnitudeTop_, magnitudeRange_).step;
    if (std::isfinite(maximum) && step > 0)
        magnitudeTop_ = std::clamp(RoundUpToStep(maximum, step), -200.0f, 200.0f);
}

void DftFrGraphModel::FitPhase() {
    phaseTop_ = 180;
    // The range comes from the record, within the 1 to 720 degrees that the setup dialog also
    // allows.
    phaseRange_ = std::clamp(settings_->PhaseRange, 1.0f, 720.0f);
}

void DftFrGraphModel::FitGroupDelay() {
    // Bin 0 is left out: its group delay is only the delay for phase taken off.
    const float maximum = CurveMaximum(response_.GroupDelayMs(), 1, response_.BinCount());
    int decimals = 0;
    const float step = static_cast<float>(GetNiceAxisStep(groupDelayRange_, &decimals));
    if (std::isfinite(maximum)) {
        const float sum = maximum + step;
        // Adding a step before rounding leaves headroom. With step 2 and maximum 7.3 the sum 9.3
        // rounds up to 10. A negative sum rounds down instead: maximum -7 gives -5, then -6. That
        // takes off less than the step just added, so the top still lies above the curve.
        groupDelayTop_ = step * (sum > 0 ? std::ceil(sum / step) : std::floor(sum / step));
    }
    settings_->GroupDelayRange = groupDelayRange_;
    settings_->GroupDelayTop = groupDelayTop_;
}

// ---------------------------------------------------------------------------------------
// Options

void DftFrGraphModel::TakePlotKind(int kind) {
    // Only marks the curves as out of date. The recompute at the next paint also puts the phase
    // axis back to -180 to 180 when the new kind shows phase, so a phase range set by hand does
    // not survive the change.
    response_.PlotKind = kind;
    response_.NeedsRecompute = true;
}

void DftFrGraphModel::SetPressureUnit(int units) {
    units = std::clamp(units, 0, 2);
    settings_->PressureUnits = units;
    response_.Units = units;
    response_.NeedsRecompute = true;
    // Another unit shifts the whole curve, by about 94 dB between 20 uPa and 1 Pa, so the old top
    // could leave it out of sight.
    fitMagnitude_ = true;
}

// ---------------------------------------------------------------------------------------
// Bins and curves

int DftFrGraphModel::FirstBinOf(double df) const {
    // Rounding down starts the curve at or just below the low limit: with 20 Hz and bins of 2.93
    // Hz it begins at bin 6, 17.6 Hz. The minimum of 1 keeps out bin 0, which lies at 0 Hz.
    int first = std::max(1, static_cast<int>(lowFrequency_ / df));
    // With the requirement on, the start moves up to the gate's resolution if that is higher: 200
    // Hz at 2.93 Hz a bin gives bin 68.
    if (timeBandwidth_)
        first = std::max(first, static_cast<int>(response_.ResolutionFrequency() / df));
    return first;
}

int DftFrGraphModel::EndBinOf(double df, double fs, int bins) const {
    // The high limit counts only when it lies more than two bins below half the rate; otherwise
    // the top two bins are dropped. At 48000 Hz with bins of 2.93 Hz, a limit of 20000 Hz gives
    // end 6826, so bin 6825 is the last one drawn.
    const int end = fs / 2 - 2 * df > highFrequency_ ? static_cast<int>(highFrequency_ / df) : bins - 2;
    return std::min(end, bins);
}

int DftFrGraphModel::FirstBin() const { return FirstBinOf(response_.BinWidth()); }

int DftFrGraphModel::EndBin() const {
    return EndBinOf(response_.BinWidth(), response_.SampleRate(), response_.BinCount());
}

bool DftFrGraphModel::UnresolvedBand(int* x0, int* x1) const {
    return BandBelow(response_.ResolutionFrequency(), response_.Bound(), x0, x1);
}

bool DftFrGraphModel::PhaseBand(float* bottomLevel, float* height, int* divisions) const {
    if (PlotKind() != kFrMagnitudePhase)
        return false;
    // The band follows the magnitude grid, so phase lines fall on level lines. With 8 divisions of
    // 10 dB it takes the lowest 4, 40 dB high, at 90 degrees each; with 6 it takes 2, at 180
    // degrees each.
    const LevelGrid grid = MakeLevelGrid(magnitudeTop_, magnitudeRange_);
    *divisions = grid.divisions < 7 ? 2 : 4;
    *bottomLevel = grid.start;
    *height = grid.step * static_cast<float>(*divisions);
    return *height > 0;
}

std::vector<AxisTick> DftFrGraphModel::PhaseBandTicks() const {
    std::vector<AxisTick> ticks;
    float bottom = 0, height = 0;
    int divisions = 0;
    if (!PhaseBand(&bottom, &height, &divisions))
        return ticks;
    for (int i = 0; i <= divisions; ++i) {
        // One more label than divisions, as both edges get one: four divisions give -180, -90, 0,
        // 90 and 180. Strokes maps phase to levels by the same rule, so the two must change
        // together.
        const float degrees = -180.0f + 360.0f * static_cast<float>(i) / static_cast<float>(divisions);
        ticks.push_back({LevelToY(bottom + height * static_cast<float>(i) / static_cast<float>(divisions)), degrees,
                         FormatInCLocale("%6.1f", static_cast<double>(degrees))});
    }
    return ticks;
}

bool DftFrGraphModel::ShowsOverlay() const {
    const DftOverlay& overlay = GetDftOverlay();
    // The bin width is later divided by, so an overlay without a positive one is not shown.
    if (overlay.Empty() || overlay.BinWidth <= 0)
        return false;
    // Otherwise the kinds must be equal, but the two magnitude kinds share one axis, so an overlay
    // from either fits both.
    return overlay.Kind == PlotKind() || (IsMagnitudeKind(overlay.Kind) && IsMagnitudeKind(PlotKind()));
}

std::vector<GraphStroke> DftFrGraphModel::Strokes() const {
    std::vector<GraphStroke> strokes;
    if (response_.Bound()) {
        const double df = response_.BinWidth();
        const int first = FirstBin();
        // EndBin is exclusive while BinCurve is given the last bin itself, hence the 1 taken off
        // here and for the overlay below.
        const int last = EndBin() - 1;
        const std::vector<float>& curve = response_.CurrentCurve();
        GraphStroke main{{GraphPenRef::Plot1}, BinCurve(first, last, df, [&](int i) { return curve[i]; }), {}};
        strokes.push_back(std::move(main));
        float bottom = 0, height = 0;
        int divisions = 0;
        if (PhaseBand(&bottom, &height, &divisions)) {
            const std::vector<float>& phase = response_.PhaseDeg();
            // Phase is turned into a level on the magnitude axis: -180 degrees lies at the band's
            // bottom and 180 at its top. With bottom 20 and height 40, a phase of 90 is drawn at
            // level 50.
            auto level = [&](int i) { return bottom + (phase[i] + 180.0) / 360.0 * height; };
            strokes.push_back({{GraphPenRef::Plot2}, BinCurve(first, last, df, level), {}});
        }
    }
    if (ShowsOverlay()) {
        // An overlay of another length or rate keeps its own bin width and bin count.
        const DftOverlay& overlay = GetDftOverlay();
        const int bins = static_cast<int>(overlay.Values.size());
        const int first = FirstBinOf(overlay.BinWidth);
        const int last = EndBinOf(overlay.BinWidth, overlay.SampleRate, bins) - 1;
        GraphStroke stroke{{GraphPenRef::Overlay, 0}, {}, {}};
        stroke.lines = BinCurve(first, last, overlay.BinWidth, [&](int i) { return overlay.Values[i]; });
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

// ---------------------------------------------------------------------------------------
// Cursor and keys

void DftFrGraphModel::BringCursorIntoView() {
    const int first = FirstBin();
    const int end = EndBin();
    // std::clamp needs its lower bound not above its upper one, so the step is skipped when the
    // limits leave no bin to draw.
    if (end - 1 >= first)
        cursorBin_ = std::clamp(cursorBin_, first, end - 1);
    const float df = response_.BinWidth();
    // FirstBin rounds down and may lie just under the low limit. Then the cursor goes one bin up:
    // from bin 6 at 17.6 Hz to bin 7 at 20.5 Hz for a limit of 20 Hz.
    if (static_cast<float>(cursorBin_) * df < lowFrequency_)
        cursorBin_ = static_cast<int>(lowFrequency_ / df) + 1;
    // The step up may pass the end of a short response, so the bin is limited once more; the inner
    // maximum keeps the bound from being -1 when there are no bins.
    cursorBin_ = std::clamp(cursorBin_, 0, std::max(response_.BinCount() - 1, 0));
}

bool DftFrGraphModel::CursorAtPixel(int x) {
    if (!response_.Bound())
        return false;
    const double df = response_.BinWidth();
    const int bins = response_.BinCount();
    double f = XToFrequency(x);
    f = std::clamp(f, df, (bins - 1) * df);
    // Applied second, so the axis limits win over the bin range. The frequency can then lie past
    // the last bin, which the edge tests below catch.
    f = std::clamp(f, double(lowFrequency_), double(highFrequency_));
    const double nearest = std::floor(f / df + 0.5);
    if (nearest <= 1) {
        cursorBin_ = 1;
    } else if (nearest >= bins - 1) {
        cursorBin_ = bins - 1;
    } else {
        const int column = FrequencyToX(f);
        const double f0 = XToFrequency(column);
        // The search spans one pixel column, from half a column below to half a column above. The
        // halves are geometric means: for neighbours at 990 and 1010 Hz around 1000 Hz, it runs
        // from about 995 to 1005 Hz.
        const double below = std::sqrt(XToFrequency(column - 1) * f0);
        const double above = std::sqrt(f0 * XToFrequency(column + 1));
        const bool phase = PlotKind() == kFrPhase;
        const std::vector<float>& values = phase ? response_.PhaseDeg() : response_.MagnitudeDb();
        cursorBin_ = SnapToPeakBin(below, f, above, df, bins, [&](int i) {
            // Phase is ranked by its distance from zero, so -170 degrees beats 120. The
            // group-delay plot is ranked by magnitude, like the magnitude plots.
            return phase ? std::fabs(double(values[i])) : double(values[i]);
        });
    }
    return true;
}

bool DftFrGraphModel::CursorAtPixel(int x, int y) { return layout_.plot.Contains(x, y) && CursorAtPixel(x); }

bool DftFrGraphModel::StepCursor(int direction) {
    if (direction < 0) {
        // A step that would reach bin 0 or below is refused whole, not shortened. From bin 10 with
        // a step of 1 the cursor goes to 9, 7 and 4, and the next step, 4, is refused.
        if (keyStep_ >= cursorBin_)
            return false;
        cursorBin_ -= keyStep_++;
        return true;
    }
    const int before = cursorBin_;
    // To the right the step is shortened instead, stopping at the last bin but one. The step keeps
    // growing there, and false tells the caller that the cursor did not move.
    cursorBin_ = std::min(cursorBin_ + keyStep_, response_.BinCount() - 2);
    ++keyStep_;
    return cursorBin_ != before;
}
