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

constexpr float kMagnitudeLimit = 200;
constexpr float kPhaseLimit = 720;
constexpr float kGroupDelayLimit = 20000;

bool IsMagnitudeKind(int kind) { return kind == kFrMagnitude || kind == kFrMagnitudePhase; }

float CurveMaximum(const std::vector<float>& values, int first, int end) {
    float maximum = -HUGE_VALF;
    for (int i = first; i < end && i < static_cast<int>(values.size()); ++i)
        if (std::isfinite(values[i]))
            maximum = std::max(maximum, values[i]);
    return maximum;
}

// Grid lines from the first line at whole steps up to the top.
std::vector<AxisTick> StepTicks(const FrequencyGraphModel& graph, float first, float step, float top,
                                const char* format) {
    std::vector<AxisTick> ticks;
    if (!(step > 0))
        return ticks;
    for (int i = 0; i <= 1000; ++i) {
        const float value = first + step * static_cast<float>(i);
        if (value > top + step / 100)
            break;
        ticks.push_back({graph.LevelToY(value), value, FormatInCLocale(format, static_cast<double>(value))});
    }
    return ticks;
}

// The bottom when the divisions fill the range (within a hundredth of a step), else the
// first multiple of the step above the bottom.
float FirstGridLine(float bottom, float range, float step, int divisions) {
    return std::fabs(range - step * static_cast<float>(divisions)) < step / 100 ? bottom
                                                                                : std::ceil(bottom / step) * step;
}

}  // namespace

DftFrGraphModel::DftFrGraphModel(FrViewSettings* settings) : settings_(settings) {
    FrViewSettings& s = *settings_;
    if (s.LowFr > 0 && s.HighFr > s.LowFr) {
        lowFrequency_ = s.LowFr;
        highFrequency_ = s.HighFr;
    }
    magnitudeTop_ = std::clamp(s.MagnTop, -kMagnitudeLimit, kMagnitudeLimit);
    magnitudeRange_ = std::clamp(s.MagnRange, 0.1f, kMagnitudeLimit);
    groupDelayTop_ = s.GroupDelayTop;
    groupDelayRange_ = s.GroupDelayRange > 0 ? s.GroupDelayRange : 100.0f;
    timeBandwidth_ = s.TimeBandwidth != 0;
    if (s.PlotKind < 1 || s.PlotKind > 4)
        s.PlotKind = kFrMagnitude;
    response_.PlotKind = s.PlotKind;
    response_.Units = std::clamp(s.PressureUnits, 0, 2);
}

bool DftFrGraphModel::TakeData(const PirHeader& header, const float* spectrum, const PirAnalysisSettings& analysis) {
    if (!response_.TakeData(header, spectrum, analysis))
        return false;
    cursorBin_ = 0;
    return true;
}

bool DftFrGraphModel::SetResponse(const PirHeader& header, const float* spectrum, int fftLength, int gatedLength) {
    return response_.SetResponse(header, spectrum, fftLength, gatedLength);
}

void DftFrGraphModel::PrepareDrawing(float storedDelayMs) {
    if (response_.Update(storedDelayMs) && (PlotKind() == kFrPhase || PlotKind() == kFrMagnitudePhase)) {
        phaseTop_ = 180;
        phaseRange_ = 360;
        settings_->PhaseRange = 360;
        settings_->PhaseTop = 180;
    }
    if (!response_.Bound())
        return;
    switch (PlotKind()) {
    case kFrPhase:
        if (phaseRangeFromSettings_) {
            FitPhase();
            phaseRangeFromSettings_ = false;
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
    BringCursorIntoView();
}

// ---------------------------------------------------------------------------------------
// Axes

float DftFrGraphModel::Top() const {
    switch (PlotKind()) {
    case kFrPhase: return phaseTop_;
    case kFrGroupDelay: return groupDelayTop_;
    default: return magnitudeTop_;
    }
}

float DftFrGraphModel::Range() const {
    switch (PlotKind()) {
    case kFrPhase: return phaseRange_;
    case kFrGroupDelay: return groupDelayRange_;
    default: return magnitudeRange_;
    }
}

int DftFrGraphModel::Divisions() const {
    int decimals = 0;
    switch (PlotKind()) {
    case kFrPhase: return 10;
    case kFrGroupDelay: {
        const double step = GetNiceAxisStep(groupDelayRange_, &decimals);
        return std::max(1, static_cast<int>(groupDelayRange_ / step));
    }
    default: return std::max(1, MakeLevelGrid(magnitudeTop_, magnitudeRange_).divisions);
    }
}

void DftFrGraphModel::ComputeMargins(const IntRect& client, int cx, int cy) {
    GraphLayout& g = layout_;
    g.client = client;
    g.textCx = cx;
    g.textCy = cy;
    const int top = client.top + (5 * cy) / 2;
    const int width = std::max(1, client.Width() - 2 * cx);
    const int height = std::max(1, client.Height() - (5 * cy) / 2 - 3 * cy);
    g.plot = {client.left + cx, top, client.left + cx + width, top + height};
    g.left = {client.left, client.top, g.plot.left, client.bottom};
    g.right = {g.plot.right, client.top, client.right, client.bottom};
    g.top = {g.plot.left, client.top, g.plot.right, g.plot.top};
    g.bottom = {g.plot.left, g.plot.bottom, g.plot.right, client.bottom};
    g.readout = g.bottom;
}

void DftFrGraphModel::AxisGrid(float* first, float* step) const {
    const float top = Top();
    const float range = Range();
    switch (PlotKind()) {
    case kFrPhase:
        *first = top - range;
        *step = range / 10;
        return;
    case kFrGroupDelay: {
        int decimals = 0;
        *step = static_cast<float>(GetNiceAxisStep(range, &decimals));
        *first = FirstGridLine(top - range, range, *step, Divisions());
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

std::vector<AxisTick> DftFrGraphModel::YAxisTicks() const {
    const float range = Range();
    const char* format = range < 2 ? "%6.2f" : "%6.1f";
    if (PlotKind() == kFrPhase)
        format = "%6.1f";
    else if (PlotKind() == kFrGroupDelay)
        format = range < 0.1f ? "%8.5f" : range < 1 ? "%8.4f" : range < 10 ? "%8.3f" : range < 100 ? "%8.2f" : "%8.1f";
    float first = 0, step = 0;
    AxisGrid(&first, &step);
    return StepTicks(*this, first, step, Top(), format);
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
        if (!response_.Calibrated())
            return "FR Magnitude (dB V/V)";
        switch (Units()) {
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
    if (!response_.Bound() || cursorBin_ < 0 || cursorBin_ >= response_.BinCount())
        return false;
    *frequency = static_cast<double>(cursorBin_) * response_.BinWidth();
    return true;
}

void DftFrGraphModel::SetMagnitudeAxis(float top, float range) {
    magnitudeTop_ = std::clamp(top, -kMagnitudeLimit, kMagnitudeLimit);
    magnitudeRange_ = std::clamp(range, 0.1f, kMagnitudeLimit);
}

void DftFrGraphModel::SetPhaseAxis(float top, float range) {
    phaseTop_ = top;
    phaseRange_ = std::max(range, 1.0f);
}

void DftFrGraphModel::SetGroupDelayAxis(float top, float range) {
    groupDelayTop_ = top;
    groupDelayRange_ = std::max(range, 0.001f);
}

void DftFrGraphModel::SetFrequencies(float low, float high) {
    if (low > 0 && high > low) {
        lowFrequency_ = low;
        highFrequency_ = high;
    }
}

void DftFrGraphModel::FitMagnitude() {
    const float maximum = CurveMaximum(response_.MagnitudeDb(), 1, response_.BinCount());
    const float step = MakeLevelGrid(magnitudeTop_, magnitudeRange_).step;
    if (std::isfinite(maximum) && step > 0)
        magnitudeTop_ = std::clamp(RoundUpToStep(maximum, step), -kMagnitudeLimit, kMagnitudeLimit);
}

void DftFrGraphModel::FitPhase() {
    phaseTop_ = 180;
    phaseRange_ = std::clamp(settings_->PhaseRange, 1.0f, kPhaseLimit);
}

void DftFrGraphModel::FitGroupDelay() {
    // Bin 0 is left out: its group delay is only the delay for phase taken off.
    const float maximum = CurveMaximum(response_.GroupDelayMs(), 1, response_.BinCount());
    int decimals = 0;
    const float step = static_cast<float>(GetNiceAxisStep(groupDelayRange_, &decimals));
    if (std::isfinite(maximum)) {
        const float sum = maximum + step;
        groupDelayTop_ = step * (sum > 0 ? std::ceil(sum / step) : std::floor(sum / step));
    }
    settings_->GroupDelayRange = groupDelayRange_;
    settings_->GroupDelayTop = groupDelayTop_;
}

void DftFrGraphModel::FitCurrent() {
    switch (PlotKind()) {
    case kFrPhase: FitPhase(); break;
    case kFrGroupDelay: FitGroupDelay(); break;
    default: FitMagnitude(); break;
    }
}

bool DftFrGraphModel::StepGraphTop(int dir) {
    FrViewSettings& s = *settings_;
    switch (PlotKind()) {
    case kFrPhase: {
        const float step = std::max(phaseRange_ / 10, 5.0f);
        const float top = dir < 0 ? phaseTop_ + step : phaseTop_ - step;
        if (top > kPhaseLimit || top - phaseRange_ < -kPhaseLimit)
            return false;
        phaseTop_ = top;
        s.PhaseTop = phaseTop_;
        return true;
    }
    case kFrGroupDelay: {
        const float step = std::max(groupDelayRange_ / 10, 0.00005f);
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
        int decimals = 0, divisions = 0;
        const float step = std::max(GetAxisDivision(magnitudeRange_, &decimals, &divisions), 0.1f);
        if (!StepLevelTop(&magnitudeTop_, magnitudeRange_, step, dir))
            return false;
        s.MagnTop = magnitudeTop_;
        return true;
    }
}

bool DftFrGraphModel::StepGraphRange(int dir) {
    FrViewSettings& s = *settings_;
    switch (PlotKind()) {
    case kFrPhase: {
        const float range = dir < 0 ? GetNextPhaseRange(phaseRange_) : GetPrevPhaseRange(phaseRange_);
        if (range == phaseRange_)
            return false;
        phaseRange_ = range;
        s.PhaseRange = range;
        return true;
    }
    case kFrGroupDelay: {
        const float range = dir < 0 ? GetNextGroupDelayRange(groupDelayRange_) : GetPrevGroupDelayRange(groupDelayRange_);
        if (range == groupDelayRange_)
            return false;
        groupDelayRange_ = range;
        s.GroupDelayRange = range;
        return true;
    }
    default:
        if (!StepLevelRange(&magnitudeTop_, &magnitudeRange_, dir))
            return false;
        s.MagnRange = magnitudeRange_;
        s.MagnTop = magnitudeTop_;
        return true;
    }
}

bool DftFrGraphModel::StepLowFrequency(int dir) {
    if (!StepLowFrequencyLimit(&lowFrequency_, highFrequency_, dir))
        return false;
    settings_->LowFr = lowFrequency_;
    return true;
}

bool DftFrGraphModel::StepHighFrequency(int dir) {
    if (!StepHighFrequencyLimit(&highFrequency_, lowFrequency_, dir))
        return false;
    settings_->HighFr = highFrequency_;
    return true;
}

// ---------------------------------------------------------------------------------------
// Options

void DftFrGraphModel::SetPlotKind(int kind) {
    if (kind < 1 || kind > 4)
        return;
    settings_->PlotKind = kind;
    response_.PlotKind = kind;
    response_.NeedsRecompute = true;
}

void DftFrGraphModel::SetUnits(int units) {
    units = std::clamp(units, 0, 2);
    settings_->PressureUnits = units;
    response_.Units = units;
    response_.NeedsRecompute = true;
    fitMagnitude_ = true;
}

void DftFrGraphModel::SetTimeBandwidth(bool on) {
    timeBandwidth_ = on;
    settings_->TimeBandwidth = on ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Bins and curves

int DftFrGraphModel::FirstBinOf(double df) const {
    int first = std::max(1, static_cast<int>(lowFrequency_ / df));
    if (timeBandwidth_)
        first = std::max(first, static_cast<int>(response_.ResolutionFrequency() / df));
    return first;
}

int DftFrGraphModel::EndBinOf(double df, double fs, int bins) const {
    const int end = fs / 2 - 2 * df > highFrequency_ ? static_cast<int>(highFrequency_ / df) : bins - 2;
    return std::min(end, bins);
}

int DftFrGraphModel::FirstBin() const { return FirstBinOf(response_.BinWidth()); }

int DftFrGraphModel::EndBin() const {
    return EndBinOf(response_.BinWidth(), response_.SampleRate(), response_.BinCount());
}

bool DftFrGraphModel::UnresolvedBand(int* x0, int* x1) const {
    const float resolution = response_.ResolutionFrequency();
    if (timeBandwidth_ || !response_.Bound() || !(lowFrequency_ < resolution))
        return false;
    *x0 = layout_.plot.left;
    *x1 = FrequencyToX(resolution);
    return true;
}

bool DftFrGraphModel::PhaseBand(float* bottomLevel, float* height, int* divisions) const {
    if (PlotKind() != kFrMagnitudePhase)
        return false;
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
        const float degrees = -180.0f + 360.0f * static_cast<float>(i) / static_cast<float>(divisions);
        ticks.push_back({LevelToY(bottom + height * static_cast<float>(i) / static_cast<float>(divisions)), degrees,
                         FormatInCLocale("%6.1f", static_cast<double>(degrees))});
    }
    return ticks;
}

bool DftFrGraphModel::ShowsOverlay() const {
    const DftOverlay& overlay = GetDftOverlay();
    if (overlay.Empty() || overlay.BinWidth <= 0)
        return false;
    return overlay.Kind == PlotKind() || (IsMagnitudeKind(overlay.Kind) && IsMagnitudeKind(PlotKind()));
}

std::vector<GraphStroke> DftFrGraphModel::Strokes() const {
    std::vector<GraphStroke> strokes;
    if (response_.Bound()) {
        const double df = response_.BinWidth();
        const int first = FirstBin();
        const int last = EndBin() - 1;
        const std::vector<float>& curve = response_.CurrentCurve();
        GraphStroke main{{GraphPenRef::Plot1}, BinCurve(first, last, df, [&](int i) { return curve[i]; }), {}};
        strokes.push_back(std::move(main));
        float bottom = 0, height = 0;
        int divisions = 0;
        if (PhaseBand(&bottom, &height, &divisions)) {
            const std::vector<float>& phase = response_.PhaseDeg();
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
    if (end - 1 >= first)
        cursorBin_ = std::clamp(cursorBin_, first, end - 1);
    const float df = response_.BinWidth();
    if (static_cast<float>(cursorBin_) * df < lowFrequency_)
        cursorBin_ = static_cast<int>(lowFrequency_ / df) + 1;
    cursorBin_ = std::clamp(cursorBin_, 0, std::max(response_.BinCount() - 1, 0));
}

bool DftFrGraphModel::CursorAtPixel(int x) {
    if (!response_.Bound())
        return false;
    const double df = response_.BinWidth();
    const int bins = response_.BinCount();
    double f = XToFrequency(x);
    f = std::clamp(f, df, (bins - 1) * df);
    f = std::clamp(f, double(lowFrequency_), double(highFrequency_));
    const double nearest = std::floor(f / df + 0.5);
    if (nearest <= 1) {
        cursorBin_ = 1;
    } else if (nearest >= bins - 1) {
        cursorBin_ = bins - 1;
    } else {
        const int column = FrequencyToX(f);
        const double f0 = XToFrequency(column);
        const double below = std::sqrt(XToFrequency(column - 1) * f0);
        const double above = std::sqrt(f0 * XToFrequency(column + 1));
        const bool phase = PlotKind() == kFrPhase;
        const std::vector<float>& values = phase ? response_.PhaseDeg() : response_.MagnitudeDb();
        cursorBin_ = SnapToPeakBin(below, f, above, df, bins, [&](int i) {
            return phase ? std::fabs(double(values[i])) : double(values[i]);
        });
    }
    return true;
}

bool DftFrGraphModel::OnKey(DftKey key, bool ctrl) {
    switch (key) {
    case DftKey::Left:
        if (keyStep_ >= cursorBin_)
            return false;
        cursorBin_ -= keyStep_++;
        return true;
    case DftKey::Right: {
        const int before = cursorBin_;
        cursorBin_ = std::min(cursorBin_ + keyStep_, response_.BinCount() - 2);
        ++keyStep_;
        return cursorBin_ != before;
    }
    case DftKey::Up: return ctrl ? StepGraphRange(-1) : StepGraphTop(1);
    case DftKey::Down: return ctrl ? StepGraphRange(1) : StepGraphTop(-1);
    }
    return false;
}
