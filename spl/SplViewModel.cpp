// spl/SplViewModel.cpp — the SPL history graph's numbers and navigation.
#include "spl/SplViewModel.h"

#include "core/MeterSettingsRecords.h"
#include "core/SampleBuffers.h"
#include "platform/CLocaleText.h"
#include "spl/SplHistory.h"
#include "ui/AxisHelpers.h"
#include "ui/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Holds the visible part of the history as start and span in seconds and top and range in dB, and
// derives from it what the graph draws and how keys and mouse change it. Navigation methods return
// true when a repaint is wanted, and the caller then stores the settings. Cursor and marker live
// in the history as indices, so moving them edits that shared object. The pixel mapping and the
// mouse methods read layout_, which must be set before they are called; Layout only computes one
// and leaves layout_ alone.
constexpr double kZoomSpans[] = {10,   20,   30,   45,    60,    90,    120,   180,   300,   450,   600,
                                 720,  900,  1200, 1800,  3000,  6000,  12000, 24000, 48000, 72000, 96000};
// The time window ends before 25 hours.
constexpr double kTimeLimit = 90000;
constexpr double kMinimumWindow = 10;

// The polyline of a curve: every value, or the largest of each run of `factor` values
// placed at the run's first index.
void AddPoints(SplCurvePath* path, const float* values, int first, int end, double step, int factor) {
    // Below three values per pixel nothing is merged. For larger factors the maximum is kept, so a
    // single loud value stays visible among many quiet ones.
    if (factor < 3) {
        for (int i = first; i < end; ++i) path->points.push_back({i * step, values[i]});
        return;
    }
    for (int i = first; i < end; i += factor)
        path->points.push_back({i * step, MaxOfFloats(values + i, std::min(factor, end - i))});
}

struct IndexRange {
    int first = 0, end = 0;
};

// Compares as double before converting to int, so a huge quotient cannot overflow. With start 5,
// span 10 and step 1 the raw end is 16: of 100 values 5 to 15 are taken, of 8 values 5 to 7. A
// window past the data still gives the last value, which then lies left of the plot.
IndexRange RangeOf(double start, double span, double step, int count) {
    IndexRange r;
    if (count <= 0 || !(step > 0))
        return r;
    const double firstRaw = start / step;
    r.first = std::clamp(firstRaw < double(count) ? int(firstRaw) : count - 1, 0, count - 1);
    const double endRaw = (start + span) / step + 1;
    r.end = std::min(count, endRaw < double(count) ? int(endRaw) : count);
    return r;
}

}  // namespace

CSplViewModel::CSplViewModel(CSplHistory* history) : history_(history) {}

void CSplViewModel::LoadSettings(const SplMeterSettings& s) {
    showMode = s.DisplayMode;
    start = s.GraphStart;
    span = s.GraphSpan;
    top = s.MagnTop;
    range = s.MagnRange;
    localTime = s.ShowLocalTime != 0;
    showLeq = s.ShowLeq != 0;
    showSlow = s.ShowSlow != 0;
    showFast = s.ShowFast != 0;
    showImpulse = s.ShowImpulse != 0;
    showPeak = s.ShowPeak != 0;
}

void CSplViewModel::StoreSettings(SplMeterSettings* s) const {
    s->GraphStart = start;
    s->GraphSpan = span;
    s->MagnTop = top;
    s->MagnRange = range;
    s->ShowLocalTime = localTime ? 1 : 0;
}

// Margins scale with the text size. For an 800 by 400 client at the origin with w = 60 and h = 16,
// b is 40 and the plot spans 60 to 740 across and 32 to 360 down; a marker adds 16 to b, so the
// plot ends at 344.
SplViewLayout CSplViewModel::Layout(const SplRect& client, int w, int h) const {
    SplViewLayout l;
    l.client = client;
    const int b = 2 * h + h / 2 + (history_->HasMarker() ? h : 0);
    l.plot = {client.left + w, client.top + 2 * h, client.right - w, client.bottom - b};
    // Overlaps the bottom margin in the corner; LeftDown tests the bottom margin first, so a press
    // there takes the time axis.
    l.leftMargin = {client.left, client.top, client.left + w, client.bottom};
    l.rightMargin = {client.right - w, client.top, client.right, client.bottom - b};
    l.topMargin = {client.left, client.top, client.right, client.top + 2 * h};
    l.bottomMargin = {client.left, client.bottom - b, client.right, client.bottom};
    return l;
}

float CSplViewModel::GridStep() const {
    int decimals = 0, count = 0;
    return GetAxisDivision(range, &decimals, &count);
}

std::vector<SplGridLine> CSplViewModel::LevelGrid() const {
    int decimals = 0, count = 0;
    const double step = GetAxisDivision(range, &decimals, &count);
    std::vector<SplGridLine> lines;
    if (!(step > 0))
        return lines;
    const double bottom = top - range;
    const double first = std::fabs(range - count * step) < step / 100 ? bottom : RoundUpToStep(float(bottom), float(step));
    for (int k = 0; k <= count; ++k) {
        const double v = first + k * step;
        // The tolerance keeps the line at the top edge when rounding lands just above it.
        if (v > top + step / 1000)
            break;
        lines.push_back({v, CFormat(step < 0.1 ? "%.2f" : "%.1f", v)});
    }
    return lines;
}

// Aims at about five divisions and rounds the step up to a multiple of its decimal unit: span 630
// gives 126, unit 100 and a step of 200; span 60 gives 12, unit 10 and a step of 20.
double CSplViewModel::TimeDivision(double span) {
    double d = span / 5;
    double unit = 0;
    if (d > 10000) unit = 10000;
    else if (d >= 1000) unit = 1000;
    else if (d >= 100) unit = 100;
    else if (d >= 10) unit = 10;
    else if (d >= 1) unit = 1;
    else if (d >= 0.1) unit = 0.1;
    else if (d > 0.01) unit = 0.01;
    // The 1e-9 stops a quotient that is whole but for rounding from going up a full unit.
    if (unit > 0)
        d = std::ceil(d / unit - 1e-9) * unit;
    return d;
}

std::string CSplViewModel::TimeText(double t, bool tenths) const {
    int h = 0, m = 0, s = 0, hundredths = 0;
    SecondsToHmsHundredths(t, &h, &m, &s, &hundredths);
    if (localTime)
        AddTimeOfDay(std::time_t(history_->startTime), &h, &m, &s);
    // Tenths are cut, not rounded: 12.37 s ends in .3.
    if (tenths)
        return CFormat(h >= 100 ? "%03d:%02d:%02d.%d" : "%02d:%02d:%02d.%d", h, m, s, int((t - std::floor(t)) * 10));
    return CFormat(h >= 100 ? "%03d:%02d:%02d" : "%02d:%02d:%02d", h, m, s);
}

std::vector<SplGridLine> CSplViewModel::TimeGrid() const {
    std::vector<SplGridLine> lines;
    const double d = TimeDivision(span);
    if (!(d > 0) || !(span > 0))
        return lines;
    // Starts at the first multiple after start: with d = 20, start 30 gives 40 and start 0 gives
    // 20, so the left edge gets no line. Multiplying k avoids the error of repeated addition.
    for (double k = std::floor(start / d) + 1;; k += 1) {
        const double t = k * d;
        if (t > start + span + 1e-9 || lines.size() > 1000)
            break;
        lines.push_back({t, TimeText(t + 1e-9, false)});
    }
    return lines;
}

std::vector<SplCurvePath> CSplViewModel::Curves(int plotWidth) const {
    std::vector<SplCurvePath> curves;
    const CSplHistory& h = *history_;
    if (h.IsEmpty() || plotWidth <= 0)
        return curves;
    const int S = h.splLetter;
    if (h.Has(kSplFast) && h.fastCount > 1 && showFast) {
        const IndexRange r = RangeOf(start, span, h.fastStep, int(h.fastCount));
        SplCurvePath path{1, CFormat("L%cF", S), false, {}};
        // Values per pixel column: 6300 values over 680 pixels give 9, so each point is the
        // largest of 9.
        AddPoints(&path, h.Fast(), r.first, r.end, h.fastStep, std::max(1, (r.end - r.first) / plotWidth));
        curves.push_back(std::move(path));
    }
    if (h.secondCount > 1) {
        const IndexRange r = RangeOf(start, span, h.secondStep, int(h.secondCount));
        // Zero means fewer values than pixels, and the curve is drawn as steps. From 1 on it is a
        // plain line, with every value for 1 and 2 and the maximum of each run from 3.
        const int factor = (r.end - r.first) / plotWidth;
        const struct {
            SplCurve curve;
            bool visible;
            int pen;
            std::string legend;
            const float* values;
        } seconds[] = {{kSplLeq, showLeq, 2, CFormat("L%ceq", h.leqLetter), h.Leq()},
                       {kSplSlow, showSlow, 3, CFormat("L%cS", S), h.Slow()},
                       {kSplImpulse, showImpulse, 4, CFormat("L%cI", S), h.Impulse()},
                       {kSplPeak, showPeak, 5, "LCpk", h.Peak()}};
        for (const auto& c : seconds) {
            if (!h.Has(c.curve) || !c.visible)
                continue;
            SplCurvePath path{c.pen, c.legend, factor == 0, {}};
            AddPoints(&path, c.values, r.first, r.end, h.secondStep, factor);
            curves.push_back(std::move(path));
        }
    }
    return curves;
}

std::vector<SplOverloadRun> CSplViewModel::OverloadRuns() const {
    std::vector<SplOverloadRun> runs;
    const CSplHistory& h = *history_;
    if (h.IsEmpty() || !h.Has(kSplOverload))
        return runs;
    const unsigned char* o = h.Overload();
    // Flags 0, 1, 1, 0, 1 with a step of 1 s give the runs 1 to 3 and 4 to 5. A run ends where its
    // last second ends, so a single overloaded second still has length.
    for (unsigned i = 0; i < h.secondCount;) {
        if (!o[i]) {
            ++i;
            continue;
        }
        unsigned j = i;
        while (j + 1 < h.secondCount && o[j + 1]) ++j;
        runs.push_back({i * h.secondStep, (j + 1) * h.secondStep});
        i = j + 1;
    }
    return runs;
}

float CSplViewModel::OverloadLevel() const {
    int decimals = 0, count = 0;
    GetAxisDivision(range, &decimals, &count);
    // A quarter of a grid division below the top: a range of 100 in 5 divisions puts it 5 dB down.
    // The max guards against dividing by a count of 0.
    return top - (range / float(std::max(count, 1))) / 4;
}

std::vector<std::string> CSplViewModel::LegendTexts() const {
    const int S = history_->splLetter;
    // The order must follow the pen numbers 1 to 5 in Curves, as the view picks the legend colours
    // by position.
    return {CFormat("L%cF", S), CFormat("L%ceq", history_->leqLetter), CFormat("L%cS", S), CFormat("L%cI", S), "LCpk"};
}

std::string CSplViewModel::ReadoutAt(const char* prefix, int index) const {
    const CSplHistory& h = *history_;
    const double t = index * h.CursorStep();
    std::string text = std::string(prefix) + TimeText(t, true) + " - ";
    if (h.IsEmpty())
        return text + " (dB)";
    // The one-second curves are read in the second the index falls in, never past the count.
    const int second = h.SecondIndexOf(index);
    const int fast = std::clamp(index, 0, int(h.fastCount) - 1);
    const int S = h.splLetter;
    if (h.Has(kSplLeq) && showLeq && h.secondCount > 0) text += CFormat(" %.1f%ceq", double(h.Leq()[second]), h.leqLetter);
    if (h.Has(kSplFast) && showFast) text += CFormat(" %.1f%cF", double(h.Fast()[fast]), S);
    if (h.Has(kSplSlow) && showSlow && h.secondCount > 0) text += CFormat(" %.1f%cS", double(h.Slow()[second]), S);
    if (h.Has(kSplImpulse) && showImpulse && h.secondCount > 0)
        text += CFormat(" %.1f%cI", double(h.Impulse()[second]), S);
    if (h.Has(kSplPeak) && showPeak && h.secondCount > 0) text += CFormat("  %.1fCpk", double(h.Peak()[second]));
    return text + " (dB)";
}

std::string CSplViewModel::CursorReadout() const { return ReadoutAt("Crs:", history_->cursorIndex); }

std::string CSplViewModel::MarkerReadout() const {
    return history_->HasMarker() ? ReadoutAt("Mrk:", history_->markerIndex) : std::string();
}

bool CSplViewModel::CursorVisible() const {
    const double t = history_->GetCursorTime();
    return !history_->IsEmpty() && t >= start && t <= start + span;
}

bool CSplViewModel::MarkerVisible() const {
    const double t = history_->GetMarkerTime();
    return history_->HasMarker() && t >= start && t <= start + span;
}

SplLargeText CSplViewModel::LargeText(const SplDisplayLevels& l) const {
    switch (showMode) {
    case 1: return {CFormat("%ceq", l.leqLetter), CFormat("%.1f", double(l.leq))};
    case 2: return {CFormat("%cS", l.splLetter), CFormat("%.1f", double(l.slow))};
    case 3: return {CFormat("%cF", l.splLetter), CFormat("%.1f", double(l.fast))};
    case 4: return {CFormat("%cI", l.splLetter), CFormat("%.1f", double(l.impulse))};
    default: return {"Cpk", CFormat("%.1f", double(l.peakSecond))};
    }
}

bool CSplViewModel::StepTop(int sign) {
    // At least 0.1 dB, so there is a step to take even if the grid step is tiny or 0.
    const float s = std::max(GridStep(), 0.1f);
    const float old = top;
    if (sign < 0) {
        if (!(top - range > -200))
            return false;
        top = RoundUpToStep(top - s, s);
        // Rounding can bring the value back to the old top; a plain step is then taken so the key
        // still has an effect.
        if (!(top < old))
            top -= s;
        top = std::max(top, -200.0f);
    } else {
        if (!(top < 200))
            return false;
        top = RoundUpToStep(top + s, s);
        if (!(top > old))
            top += s;
        top = std::min(top, 200.0f);
    }
    return top != old;
}

bool CSplViewModel::StepRange(int sign) {
    const float next = sign > 0 ? GetPrevMagnitudeRange(range) : GetNextMagnitudeRange(range);
    if (sign > 0 ? next < 1 : next > 200)
        return false;
    range = next;
    // range must be set first, since GridStep reads it; the top is then aligned to the new grid.
    top = std::min(RoundUpToStep(top, GridStep()), 200.0f);
    return true;
}

bool CSplViewModel::ScrollTime(int sign) {
    const double step = ScrollStep();
    const double old = start;
    if (sign < 0) {
        // A negative sign moves to later times, and only if the window's end stays below the
        // limit.
        if (start + span < kTimeLimit - step)
            start += step;
    } else {
        start = std::max(start - step, 0.0);
    }
    return start != old;
}

// Negative widens, positive narrows: from a span of 630, which ShowAll can leave, the next is 720
// or 600. Past either end of the table the span stays and false is returned.
bool CSplViewModel::ZoomTime(int sign) {
    const double old = span;
    if (sign < 0) {
        for (double s : kZoomSpans)
            if (s > span) {
                span = s;
                break;
            }
    } else {
        double smaller = span;
        // Relies on the table being ascending: the last entry below the old span is the largest
        // one.
        for (double s : kZoomSpans)
            if (s < old) smaller = s;
        span = smaller;
    }
    return span != old;
}

bool CSplViewModel::FitTop() {
    const float old = top;
    top = RoundUpToStep(history_->peakMax, GridStep());
    return top != old;
}

bool CSplViewModel::ShowAll() {
    const CSplHistory& h = *history_;
    start = 0;
    const double length = h.Records(kSplFast) ? h.fastCount * h.fastStep : h.secondCount * h.secondStep;
    span = std::max(length, kMinimumWindow);
    return true;
}

bool CSplViewModel::ZoomCursorMarker() {
    const double cursor = history_->GetCursorTime();
    if (history_->HasMarker()) {
        const double marker = history_->GetMarkerTime();
        start = std::min(cursor, marker);
        // Cursor at 100 s and marker at 40 s give start 40 and span 60; only 3 s apart, they get a
        // window of 10 s.
        span = std::max(std::fabs(marker - cursor), kMinimumWindow);
    } else {
        // Shows the 10 s before the cursor: cursor 100 gives start 90, while cursor 4 is held at
        // start 0.
        start = std::max(cursor - 10, 0.0);
        span = kMinimumWindow;
    }
    return true;
}

bool CSplViewModel::Home() {
    const double old = start;
    start = 0;
    return start != old;
}

bool CSplViewModel::End() {
    const double recorded = history_->recordedTime;
    // Moves only towards later times: past this test, recorded - span is greater than the old
    // start.
    if (!(start + span < recorded))
        return false;
    start = recorded - span;
    return true;
}

bool CSplViewModel::StepIndex(bool marker, int sign) {
    CSplHistory& h = *history_;
    int& index = marker ? h.markerIndex : h.cursorIndex;
    const double step = h.CursorStep();
    if (sign > 0) {
        if (index >= h.CursorCount() - 1)
            return false;
        ++index;
        // The window follows by one scroll step once the index leaves it, under the same end limit
        // as ScrollTime.
        if (index * step > start + span && start + span < kTimeLimit - ScrollStep())
            start += ScrollStep();
    } else {
        if (index <= 0)
            return false;
        --index;
        if (index * step < start)
            start = std::max(start - ScrollStep(), 0.0);
    }
    return true;
}

// Ctrl wins over Shift, and Shift without a marker falls through to scrolling.
bool CSplViewModel::OnKey(Key key, bool ctrl, bool shift) {
    switch (key) {
    case Key::PageUp: return ZoomTime(-1);
    case Key::PageDown: return ZoomTime(1);
    case Key::End: return End();
    case Key::Home: return Home();
    case Key::Left:
        if (ctrl) return StepIndex(false, -1);
        if (shift && history_->HasMarker()) return StepIndex(true, -1);
        return ScrollTime(1);
    case Key::Right:
        if (ctrl) return StepIndex(false, 1);
        if (shift && history_->HasMarker()) return StepIndex(true, 1);
        return ScrollTime(-1);
    case Key::Up: return ctrl ? StepRange(-1) : StepTop(1);
    case Key::Down: return ctrl ? StepRange(1) : StepTop(-1);
    case Key::Other: return false;
    }
    return false;
}

// Inverse of PixelOfTime: with the plot from 60 to 740, start 0 and span 60, pixel 400 is 30 s,
// and 30 s maps back to 400. x is not limited here; Move clamps it first.
double CSplViewModel::TimeAtPixel(int x) const {
    const int w = std::max(layout_.plot.Width(), 1);
    return start + double(x - layout_.plot.left) / w * span;
}

int CSplViewModel::PixelOfTime(double t) const {
    return layout_.plot.left + int(std::lround((t - start) / span * layout_.plot.Width()));
}

// Pixels grow downwards, so the level is measured up from the bottom: top 100, range 100, a plot
// from 32 to 360 and level 60 give 360 - 197 = 163.
int CSplViewModel::PixelOfLevel(double level) const {
    return layout_.plot.bottom - int(std::lround((level - (top - range)) / range * layout_.plot.Height()));
}

// Returns true only when the cursor was set. An axis press returns false yet sets mouse_, which
// the view reads to decide on capturing the mouse.
bool CSplViewModel::LeftDown(int x, int y) {
    if (history_->active)
        return false;  // the cursor stays with the newest value while recording
    if (layout_.plot.Contains(x, y)) {
        mouse_ = SplMouseMode::Cursor;
        history_->SetCursorTime(TimeAtPixel(x));
        return true;
    }
    if (layout_.bottomMargin.Contains(x, y)) {
        mouse_ = SplMouseMode::TimeAxis;
        lastX_ = x;
        return false;
    }
    if (layout_.leftMargin.Contains(x, y))
        mouse_ = SplMouseMode::LevelAxis;
    return false;
}

// Unlike LeftDown this also works while recording. A click in the bottom margin switches the time
// labels and starts no drag.
bool CSplViewModel::RightDown(int x, int y) {
    if (layout_.plot.Contains(x, y)) {
        mouse_ = SplMouseMode::Marker;
        history_->SetMarkerTime(TimeAtPixel(x));
        return true;
    }
    if (layout_.bottomMargin.Contains(x, y)) {
        localTime = !localTime;
        return true;
    }
    return false;
}

bool CSplViewModel::RightDoubleClick(int x, int y) {
    if (!layout_.plot.Contains(x, y) || !history_->HasMarker())
        return false;
    // -1 stands for no marker. The first press of the double click has already set one at this
    // spot, so that one is removed too.
    history_->markerIndex = -1;
    return true;
}

bool CSplViewModel::Move(int x, int y) {
    switch (mouse_) {
    case SplMouseMode::Cursor:
        history_->SetCursorTime(TimeAtPixel(std::clamp(x, layout_.plot.left, layout_.plot.right)));
        return true;
    case SplMouseMode::Marker:
        history_->SetMarkerTime(TimeAtPixel(std::clamp(x, layout_.plot.left, layout_.plot.right)));
        return true;
    case SplMouseMode::TimeAxis:
        // Moves count only when more than 5 pixels from the last scroll: from 300, 305 does
        // nothing and 306 scrolls one step.
        if (!layout_.bottomMargin.Contains(x, y) || std::abs(x - lastX_) <= 5)
            return false;
        // Dragging the axis right brings earlier times into view.
        ScrollTime(x > lastX_ ? 1 : -1);
        lastX_ = x;
        return true;
    default: return false;
    }
}
