// steppedsine/TarviGraphModel.cpp — axes, texts, curves and limit steps of Tarvi's view.
#include "steppedsine/TarviGraphModel.h"

#include "steppedsine/TarviData.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviFormat.h"
#include "steppedsine/TarviSettings.h"
#include "ui/DrawableValues.h"
#include "ui/PlotLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvi {

namespace {

// Turns one Tarvi document and a working copy of the graph settings into everything a view needs
// to draw: axis ticks, grid lines, texts and pixel strokes. A paint calls PrepareForPaint first,
// because the level offset, divisions and grid step it leaves behind are read by the ticks, the
// read-out, the strokes and the limit steps. The level and frequency steps change the working copy
// and write the stored record in the same call, while the phase window lives in the model alone.
// The Phase plot swaps the y axis through Top and Range, so the shared tick and grid code serves
// both kinds of plot.
constexpr const char* kDegree = "\xC2\xB0";

// Formats into a fixed buffer, so a result longer than 159 characters is cut rather than overrun.
// The arguments go through C varargs: pass numbers or C strings, never a std::string, and match
// each one to its format.
template <typename... Args>
std::string Printf(const char* format, Args... args) {
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The record's arrays of the curves the show flags name: THD, then D2 .. D6+.
const float* CurveLevels(const TarviData& r, int curve) { return curve == kCurveThd ? r.thd : r.Harmonic(curve - 1); }
// THD has no count of its own: it is taken to have as many points as D2.
int CurveCount(const TarviData& r, int curve) { return curve == kCurveThd ? r.nD2 : r.HarmonicCount(curve - 1); }

}  // namespace

// The bracket opened by each unit text is closed only in the last line, so the smoothing note can
// come inside it. A new unit text must therefore leave its bracket open.
std::string UnitsText(const TarviData& record, int units) {
    std::string text;
    if (record.numChannels == 2) {
        if (record.micPosition == 2)
            text = units == 1 ? "(dB re 20 uPa/2.83V" : units == 2 ? "(dB re 1 Pa/V" : "(dB re 20 uPa/V";
        else
            text = "(dB V/V";
    } else if (record.micPosition == 2) {
        // Without a second channel there is no "per volt" part, and units 1 gives the same text as
        // units 0.
        text = units == 2 ? "(dB re 1 Pa" : "(dB re 20 uPa";
    } else {
        text = "(dBV";
    }
    return text + (record.smoothing != 0 ? Printf(" - smoothed 1/%d oct)", record.smoothing) : std::string(")"));
}

// The settings are held by reference and written by the setters, so they must outlive the model.
TarviGraphModel::TarviGraphModel(TarviGraphSettings& stored) : stored_(stored) { CopyFromSettings(); }

// Plot type and units are clamped here because they select cases later; the limits are taken as
// stored. The document, phase window, key step and a pending fit are left as they are.
void TarviGraphModel::CopyFromSettings() {
    const TarviGraphSettings& s = stored_;
    plotType_ = std::clamp(s.plotViewType, 0, 3);
    low_ = s.FRplotFrLow;
    high_ = s.FRplotFrHigh;
    levelRange_ = s.FRplotDBrange;
    levelTop_ = s.FRplotDBtop;
    units_ = std::clamp(s.plotSPLunits, 0, 2);
    // The order must follow TarviCurve, as the index becomes the curve number. A curve added to
    // the enum but not here would compile and read as hidden, since missing initialisers are zero.
    const int flags[kCurveCount] = {s.FRplotviewTHD, s.FRplotview2nd, s.FRplotview3rd,
                                    s.FRplotview4th, s.FRplotview5th, s.FRplotview6th};
    for (int i = 0; i < kCurveCount; ++i)
        show_[i] = flags[i] != 0;
    impedanceMax_ = s.impedanceMax;
    impedanceMin_ = s.impedanceMin;
}

// A non-null answer says only that a document is set. The record may still hold no points, so
// readers of its arrays check count as well.
TarviData* TarviGraphModel::Current() const { return doc_ ? &doc_->m_current : nullptr; }

float TarviGraphModel::Top() const { return plotType_ == kPlotPhase ? phaseTop_ : levelTop_; }

float TarviGraphModel::Range() const { return plotType_ == kPlotPhase ? phaseTop_ - phaseBottom_ : levelRange_; }

// The clamped value is what gets stored, so the view and the record agree even after an
// out-of-range request.
void TarviGraphModel::SetPlotType(int type) {
    plotType_ = std::clamp(type, 0, 3);
    stored_.plotViewType = plotType_;
}

void TarviGraphModel::SetUnits(int units) {
    units_ = std::clamp(units, 0, 2);
    stored_.plotSPLunits = units_;
}

void TarviGraphModel::SetLevelTop(float top) {
    levelTop_ = top;
    stored_.FRplotDBtop = top;
}

// ---------------------------------------------------------------------------------------
// Paint state and fit

void TarviGraphModel::PrepareForPaint() {
    const TarviData* current = Current();
    levelOffset_ = current ? LevelOffset(*current, units_) : 0;
    // The grid step comes from the level range even in the Phase plot, where only the division
    // count is fixed.
    divisions_ = plotType_ == kPlotPhase ? 10 : PreferredDivisions(levelRange_);
    gridStep_ = levelRange_ / static_cast<float>(divisions_);
    // The fit has to come after the grid step above, because FitGraphTop rounds with it; done
    // earlier, it would use the step of the previous paint. Clearing the flag first makes the
    // request count for one paint.
    if (fitTopPending_) {
        fitTopPending_ = false;
        SetLevelTop(FitGraphTop());
    }
}

float TarviGraphModel::FitGraphTop() {
    if (plotType_ == kPlotPhase) {
        phaseTop_ = 180;
        phaseBottom_ = -180;
        return 180;
    }
    const TarviData* current = Current();
    if (!current || current->count <= 0)
        return 0;
    const float largest = *std::max_element(current->magnitude, current->magnitude + current->count);
    // The offset is worked out afresh instead of using levelOffset_, so a fit right after a change
    // of units is correct before the next paint. The grid step, however, is still that of the last
    // PrepareForPaint.
    return RoundUpByRange(largest + LevelOffset(*current, units_), gridStep_);
}

void TarviGraphModel::FitTop() { SetLevelTop(FitGraphTop()); }

// ---------------------------------------------------------------------------------------
// Limit steps

bool TarviGraphModel::StepTop(int direction) {
    if (plotType_ == kPlotPhase) {
        const float span = phaseTop_ - phaseBottom_;
        // A tenth of the window, but at least 5 degrees: a span of 360 moves by 36, a span of 45
        // by 5 instead of 4.5.
        const float step = std::max(span / 10, 5.0f);
        if (direction > 0) {
            // The top is capped first and the bottom derived from it, so the span survives at the
            // limit: with a span of 360, a top of 700 becomes 720 and the bottom 360.
            phaseTop_ = std::min(phaseTop_ + step, 720.0f);
            phaseBottom_ = phaseTop_ - span;
        } else {
            phaseTop_ -= step;
            phaseBottom_ = phaseTop_ - span;
            // The mirror case: the bottom stops at -720 and the top is rebuilt from the span, so a
            // span of 360 ends at -720 .. -360.
            if (phaseBottom_ < -720) {
                phaseBottom_ = -720;
                phaseTop_ = span - 720;
            }
        }
        return true;
    }
    const float g = gridStep_;
    // The step is finer than the grid for small and middling grids: a grid of 0.5 dB steps by 0.1
    // and one of 2 dB by 1. Between 0.5 and 1, and from 5 up, it is the grid step itself, so 5 dB
    // steps by 5.
    const float e = g <= 0.1f ? 0.05f : g <= 0.5f ? 0.1f : (g > 1 && g < 5) ? 1.0f : g;
    if (direction > 0 && levelTop_ < 200) {
        SetLevelTop(RoundUpByRange(levelTop_ + e, g));
        return true;
    }
    // Downwards it is the bottom of the axis, not its top, that is held against -200. A direction
    // of 0 counts as down.
    if (direction <= 0 && levelTop_ - levelRange_ > -200) {
        // Up to the next tenth; the small allowance keeps a value that is a tenth already,
        // but carries a rounding error, where it is.
        SetLevelTop(static_cast<float>(std::ceil((levelTop_ - e) * 10.0 - 1e-3) / 10.0));
        return true;
    }
    return false;
}

// The top stays in place and the bottom moves. A negative direction widens the range and a
// positive one narrows it; false means nothing was changed or stored. After a level change the
// divisions and grid step are those of the old range until the next PrepareForPaint.
bool TarviGraphModel::StepRange(int direction) {
    if (plotType_ == kPlotPhase) {
        const float span = phaseTop_ - phaseBottom_;
        const float next = direction < 0 ? NextDegreeRangeUp(span) : NextDegreeRangeDown(span);
        if (next == span)
            return false;
        phaseBottom_ = phaseTop_ - next;
        return true;
    }
    const float next = direction >= 0 ? NextDbRangeDown(levelRange_) : NextDbRangeUp(levelRange_);
    if (next < 0.1f || next > 200 || next == levelRange_)
        return false;
    levelRange_ = next;
    stored_.FRplotDBrange = next;
    return true;
}

bool TarviGraphModel::StepFrequencyHigh(int direction) {
    const float next = direction > 0 ? NextAxisFrequencyDown(high_) : NextAxisFrequencyUp(high_);
    // High must stay at least twice low, so the logarithmic axis never shrinks below one octave
    // through these steps: with low at 20 Hz, a high under 40 Hz is refused. StepFrequencyLow
    // keeps the same rule from the other side.
    if (next < 2 * low_ || next == high_)
        return false;
    high_ = next;
    stored_.FRplotFrHigh = next;
    return true;
}

bool TarviGraphModel::StepFrequencyLow(int direction) {
    const float next = direction > 0 ? NextAxisFrequencyDown(low_) : NextAxisFrequencyUp(low_);
    // With high at 20000 Hz, low can rise to 10000 Hz and no further.
    if (next > high_ / 2 || next == low_)
        return false;
    low_ = next;
    stored_.FRplotFrLow = next;
    return true;
}

// ---------------------------------------------------------------------------------------
// Cursor

void TarviGraphModel::MoveCursor(int direction) {
    TarviData* current = Current();
    if (!current)
        return;
    // Three repeats ask for 1, 2 and 3 points, 6 in all. The step has no upper bound here and
    // grows until ResetKeyStep is called.
    if (direction < 0)
        current->MoveCursorLeft(keyStep_);
    else
        current->MoveCursorRight(keyStep_);
    ++keyStep_;
}

int TarviGraphModel::CursorAtPixel(int x) {
    TarviData* current = Current();
    if (!current)
        return -1;
    return current->SetCursorAtFrequency(static_cast<float>(XToFrequency(x)));
}

// On false the output is left untouched. The cursor is clamped to the record's points before it is
// used as an index.
bool TarviGraphModel::CursorFrequency(double* frequency) const {
    const TarviData* current = Current();
    if (!current || current->count <= 0)
        return false;
    *frequency = current->frequency[std::clamp(current->cursor, 0, current->count - 1)];
    return true;
}

// ---------------------------------------------------------------------------------------
// Layout and axes

void TarviGraphModel::ComputeMargins(const IntRect& client, int textCx, int textCy) {
    const int m = textCx + 2;
    // Three and a half text lines in whole pixels: a text height of 13 gives 39 + 6 = 45. With a
    // text width of 60 the side margin is 62, so an 800 x 600 client at the origin has its plot at
    // 62, 45 to 738, 555.
    const int v = 3 * textCy + textCy / 2;
    IntRect plot{client.left + m, client.top + v, client.right - m, client.bottom - v};
    // A client smaller than its margins would turn the plot inside out. Keeping it at least one
    // pixel wide and high avoids zero or negative sizes as divisors in the pixel and frequency
    // conversions.
    plot.right = std::max(plot.right, plot.left + 1);
    plot.bottom = std::max(plot.bottom, plot.top + 1);
    layout_.client = client;
    layout_.plot = plot;
    // The left strip takes the full height and the others start beside it. The right strip ends at
    // the plot's bottom and shares the upper right corner with the top strip.
    layout_.left = {client.left, client.top, client.left + m, client.bottom};
    layout_.right = {client.right - m, client.top, client.right, client.bottom - v};
    layout_.bottom = {client.left + m, client.bottom - v, client.right, client.bottom};
    layout_.top = {client.left + m, client.top, client.right, client.top + v};
    layout_.readout = layout_.bottom;
    layout_.textCx = textCx;
    layout_.textCy = textCy;
}

std::vector<AxisTick> TarviGraphModel::YAxisTicks() const {
    const char* format = plotType_ == kPlotPhase ? "%.1f" : levelRange_ < 1 ? "%6.2f" : "%6.1f";
    const double top = Top();
    const double range = Range();
    std::vector<AxisTick> ticks;
    for (int k = 0; k <= divisions_; ++k) {
        // Each value is computed from k rather than by adding a step, so rounding errors don't
        // pile up. With top 20, range 50 and 10 divisions the values run -30, -25 .. 20.
        const double value = top - range + range * k / divisions_;
        ticks.push_back({LevelToY(value), value, Printf(format, value)});
    }
    return ticks;
}

int TarviGraphModel::LevelSubDivisions() const {
    if (plotType_ == kPlotPhase)
        return 2;
    // The height of one division in pixels, which lets the sub-grid depend on the room there is: a
    // plot 510 pixels high with 10 divisions gives 51.
    const int cell = divisions_ > 0 ? layout_.plot.Height() / divisions_ : 0;
    return SubGridDivisions(gridStep_, cell);
}

std::vector<int> TarviGraphModel::LevelSubGrid() const {
    std::vector<int> lines;
    const int n = LevelSubDivisions();
    const double bottom = Top() - Range();
    const double step = Range() / divisions_;
    // j starts at 1 and stops before n, which leaves out the division lines themselves. With n = 2
    // that is one line in the middle of each division, and with n = 1 there are none.
    for (int k = 0; k < divisions_; ++k)
        for (int j = 1; j < n; ++j)
            lines.push_back(LevelToY(bottom + step * (k + double(j) / n)));
    return lines;
}

std::vector<IntSegment> TarviGraphModel::EdgeTicks() const {
    std::vector<IntSegment> ticks;
    const IntRect& p = layout_.plot;
    const int across = p.Width() / 100;
    const int n = LevelSubDivisions();
    const double bottom = Top() - Range();
    const double minor = Range() / divisions_ / n;
    // Both ends are included: 10 divisions with n = 2 give 21 ticks from the bottom to the top.
    for (int i = 0; i <= divisions_ * n; ++i) {
        const int y = LevelToY(bottom + minor * i);
        ticks.push_back({p.left, y, p.left + across, y});
    }
    const int up = p.Height() / 40;
    for (const AxisTick& tick : XAxisTicks())
        ticks.push_back({tick.pixel, p.bottom, tick.pixel, p.bottom - up});
    return ticks;
}

// ---------------------------------------------------------------------------------------
// Texts

std::string TarviGraphModel::PhaseAxisTitle() { return std::string("Phase (") + kDegree + ")"; }

std::string TarviGraphModel::TitleText() const {
    const TarviData* current = Current();
    // The empty graph is titled like a two-channel record, "FR magnitude (dB V/V)".
    const bool response = !current || current->numChannels == 2;
    if (plotType_ == kPlotPhase)
        return std::string(response ? "FR phase (" : "Phase (") + kDegree + ")";
    const std::string units = current ? UnitsText(*current, units_) : "(dB V/V)";
    return (response ? "FR magnitude " : "Magnitude ") + units;
}

std::vector<std::string> TarviGraphModel::ReadoutLines() const {
    const TarviData* r = Current();
    if (!r || r->count <= 0)
        return {};
    const int c = std::clamp(r->cursor, 0, r->count - 1);
    const double f = r->frequency[c];
    // Uses the offset of the last PrepareForPaint, so after a change of units or record the text
    // is right only once that has run.
    const double magnitude = r->magnitude[c] + levelOffset_;
    switch (plotType_) {
    case kPlotPhase:
        return {Printf("f:%.2f Hz, Ph:%.1f deg", f, double(r->phase[c]))};
    case kPlotMagnitudePhase:
        return {Printf("f:%.2f Hz, Magn:%.2f dB, Ph:%.1f deg", f, magnitude, double(r->phase[c])), ""};
    case kPlotMagnitude:
        return {Printf("f:%.2f Hz, Magn:%.2f dB", f, magnitude), ""};
    default:
        break;
    }
    // The distortion values are relative to the fundamental at the cursor.
    const auto relative = [&](int curve) { return double(CurveLevels(*r, curve)[c]) - r->magnitude[c]; };
    std::string first = Printf("f:%.2f Hz, Magn: %.2f dB", f, magnitude);
    // The distortion arrays can be shorter than the record, so the cursor is checked against their
    // own count before they are read.
    if (c < r->nD2 && show_[kCurveThd])
        first += Printf(", THD:%.2f  dB", relative(kCurveThd));
    static const char* const kFormats[] = {"D2:%.2f", ", D3:%.2f", ", D4:%.2f", ", D5:%.2f", ", D6:%.2f"};
    std::string second;
    for (int curve = kCurveD2; curve <= kCurveD6plus; ++curve)
        if (show_[curve] && CurveCount(*r, curve) > c)
            second += Printf(kFormats[curve - kCurveD2], relative(curve));
    if (!second.empty())
        second += " dB";
    return {first, second};
}

std::vector<TarviLegendEntry> TarviGraphModel::Legend() const {
    const TarviData* r = Current();
    if (plotType_ != kPlotMagnitudeDistortion || !r)
        return {};
    std::vector<TarviLegendEntry> entries = {{"Magn", TarviColors::kCurve}};
    static const char* const kNames[] = {"D2", "D3", "D4", "D5", "D6+"};
    for (int curve = kCurveD2; curve <= kCurveD6plus; ++curve)
        if (show_[curve] && CurveCount(*r, curve) > 0)
            entries.push_back({kNames[curve - kCurveD2], TarviColors::kCurve + curve - kCurveD2 + 1});
    if (show_[kCurveThd] && r->nD2 > 0)
        entries.push_back({"THD", TarviColors::kOverlay + 7});
    return entries;
}

ProgramMarkPlace TarviGraphModel::MarkPlace(int textHeight, int legendEntries) const {
    if (plotType_ == kPlotMagnitudePhase)
        return ProgramMarkPlace::InsidePlot;
    const IntRect& p = layout_.plot;
    const int letters = 5;
    // Compares the end of a five-letter column from the plot's top with the start of the legend
    // rows counted up from its bottom. At a text height of 13 the column takes 5 * 11 = 55 pixels
    // and 7 rows take 91, so the plot must be more than 146 pixels high for the name to go beside
    // it.
    return p.top + letters * (textHeight - 2) < p.bottom - legendEntries * textHeight ? ProgramMarkPlace::BesidePlot
                                                                                        : ProgramMarkPlace::AbovePlot;
}

// ---------------------------------------------------------------------------------------
// Curves

std::vector<TarviStroke> TarviGraphModel::Strokes() const {
    std::vector<TarviStroke> strokes;
    const TarviDocData* doc = doc_;
    if (!doc)
        return strokes;
    const TarviData& r = doc->m_current;
    // Makes an index-to-frequency function for a given record. The inner lambda refers to the
    // record itself, so it stays usable after this call returns, but no longer than the record
    // exists.
    const auto frequency = [](const TarviData& record) {
        return [&record](int i) { return double(record.frequency[i]); };
    };
    if (plotType_ == kPlotPhase) {
        strokes.push_back({0, PointCurve(r.count, frequency(r), [&r](int i) { return double(r.phase[i]); })});
        return strokes;
    }
    const double offset = levelOffset_;
    strokes.push_back(
        {0, PointCurve(r.count, frequency(r), [&r, offset](int i) { return r.magnitude[i] + offset; })});
    if (plotType_ == kPlotMagnitudeDistortion && r.nD2 > 0) {
        for (int curve = kCurveD2; curve <= kCurveD6plus; ++curve) {
            if (!show_[curve] || CurveCount(r, curve) <= 0)
                continue;
            const float* levels = CurveLevels(r, curve);
            // The shorter count wins, because each level is paired with the record's frequency at
            // the same index.
            strokes.push_back({curve - kCurveD2 + 1, PointCurve(std::min(CurveCount(r, curve), r.count), frequency(r),
                                                                [levels, offset](int i) { return levels[i] + offset; })});
        }
        if (show_[kCurveThd])
            strokes.push_back({kOverlayPen + 7, PointCurve(std::min(r.nD2, r.count), frequency(r),
                                                           [&r, offset](int i) { return r.thd[i] + offset; })});
    }
    for (const TarviData& overlay : doc->m_overlays) {
        if (!overlay.visible)
            continue;
        // Each overlay gets the offset worked out from its own record; levelOffset_ belongs to the
        // current record alone.
        const double own = LevelOffset(overlay, units_);
        // The clamp keeps a stored colour index within pens 11 .. 25.
        strokes.push_back({kOverlayPen + std::clamp(overlay.colorIndex, 0, 14),
                           PointCurve(overlay.count, frequency(overlay),
                                      [&overlay, own](int i) { return overlay.magnitude[i] + own; })});
    }
    return strokes;
}

float TarviGraphModel::RightPhaseSpan() const {
    switch (divisions_) {
    case 5:
    case 10: return 720;
    case 6: return 900;
    case 7: return 450;
    case 8: return 540;
    case 9: return 630;
    default: return 540;
    }
}

int TarviGraphModel::RightPhaseToY(double degrees) const {
    const IntRect& p = layout_.plot;
    const double span = RightPhaseSpan();
    // -180 falls on the plot's bottom and span - 180 on its top. With a span of 720 the top stands
    // for 540 degrees, and 180 lies at (540 - 180) / 720, half-way down.
    const double y = p.top + (span - 180 - degrees) / span * p.Height();
    return RoundedPixelWithin(y, p.top - 2, p.bottom + 1, p.bottom + 1);
}

std::vector<AxisTick> TarviGraphModel::RightPhaseTicks() const {
    std::vector<AxisTick> ticks;
    // One step per level division puts the phase ticks on the level grid lines: 10 divisions give
    // 720 / 10 = 72 degrees, with ticks at -180, -108, -36, 36, 108 and 180.
    const double step = RightPhaseSpan() / divisions_;
    for (int k = 0;; ++k) {
        const double value = -180 + k * step;
        // The small allowance keeps the tick at 180 when the sum lands just above it through
        // rounding.
        if (value > 180 + 1e-6)
            break;
        ticks.push_back({RightPhaseToY(value), value, Printf("%6.1f", value)});
    }
    return ticks;
}

TarviStroke TarviGraphModel::RightPhaseStroke() const {
    TarviStroke stroke{1, {}};
    const TarviData* r = Current();
    if (!r)
        return stroke;
    // Starts at 1 because each line joins a point to the one before it, so a record with fewer
    // than two points gives an empty stroke.
    for (int i = 1; i < r->count; ++i)
        stroke.lines.push_back({FrequencyToX(r->frequency[i - 1]), RightPhaseToY(r->phase[i - 1]),
                                FrequencyToX(r->frequency[i]), RightPhaseToY(r->phase[i])});
    return stroke;
}

}  // namespace tarvi
