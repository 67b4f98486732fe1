// room/AcParamsGraphModel.cpp — parameter kinds, axis arithmetic and curves of the
// room-parameter graph.
#include "room/AcParamsGraphModel.h"

#include "core/MeterSettingsRecords.h"
#include "room/AcParamsOverlays.h"
#include "platform/CLocaleText.h"
#include "ui/AxisHelpers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Turns the band values of a record into axis limits, ticks, curves and texts for the
// room-parameter graph. SetData takes the record and its bands, then SetParameterType chooses the
// values to show and loads the axis kept for that kind. Stepping, shifting and fitting change
// bottom_ and top_ and end in StoreAxis, so the settings follow the graph; ApplyAxisSettings goes
// the other way. The record is held by pointer and must stay alive while it is shown. The step
// tables must stay in ascending order, as the searches take the first match.
const double kSecondSteps[] = {0.1, 0.2, 0.3, 0.5, 1, 2, 3, 5, 10, 20};
const double kMsSteps[] = {1, 2, 3, 5, 10, 20, 50, 100, 200, 500};
const double kDbSteps[] = {1, 2, 5, 10, 20, 50, 100, 200};

struct KindText {
    const char* list;
    const char* caption;
    const char* unit;
};
// The row number is the parameter kind, the row in the dialog's list and the GraphType kept in the
// settings, so moving a row changes what a stored kind means.
const KindText kKinds[kAcParamKinds] = {
    {"T30", "Reverberation time - T30(s)", "s"}, {"T20", "Reverberation time - T20(s)", "s"},
    {"T10", "Reverberation time - T10(s)", "s"}, {"EDT", "Early decay time - EDT(s)", "s"},
    {"C80", "Clarity - C80(dB)", "dB"},          {"C50", "Clarity - C50(dB)", "dB"},
    {"D50", "Definition - D50(%)", "%"},          {"Ts", "Center time - Ts(ms)", "ms"},
};

// Cuts the record's own count to the size of its arrays before it bounds a read.
int Bands(const CRevEstData& record) { return std::clamp(record.nBands, 0, CRevEstData::kMaxBands); }

}  // namespace

const char* AcParamListText(int kind) { return kKinds[std::clamp(kind, 0, kAcParamKinds - 1)].list; }

// The comparison is strict, so a value that is on a step moves on: in kSecondSteps 1 gives 2 and
// 0.7 gives 1. Past the end the last step is returned.
double NextStepAbove(const double* table, double x, int n) {
    for (int i = 0; i < n; ++i)
        if (table[i] > x)
            return table[i];
    return table[n - 1];
}

// The mirror search from the top: 0.7 gives 0.5 and 1 gives 0.5. With nothing smaller the first
// step is returned.
double NextStepBelow(const double* table, double x, int n) {
    for (int i = n - 1; i >= 0; --i)
        if (table[i] < x)
            return table[i];
    return table[0];
}

AcParamsGraphModel::AcParamsGraphModel() {
    low_ = 50;
    high_ = 10000;
    stepped_ = GetAcParGraphSettings()->Stepped != 0;
}

void AcParamsGraphModel::SetData(const CRevEstData* record, int kind) {
    record_ = record;
    std::vector<double> centres;
    if (record)
        for (int band = 1; band < Bands(*record); ++band)
            centres.push_back(record->freq[band]);
    // A null record gives no centres and counts as third-octave, as does any bandsPerOctave other
    // than 1.
    SetBands(std::move(centres), record && record->bandsPerOctave == 1 ? 1 : 3, 50, 10000);
    // Comes after record_ is set, because the axis bottom depends on the record's values.
    SetParameterType(kind);
}

const double* AcParamsGraphModel::Values(const CRevEstData& r) const {
    switch (kind_) {
    case kAcT20: return r.t20;
    case kAcTUser: return r.tUser;
    case kAcEdt: return r.edt;
    case kAcC80: return r.c80;
    case kAcC50: return r.c50;
    case kAcD50: return r.d50;
    case kAcTs: return r.ts;
    default: return r.t30;
    }
}

AcParamsGraphModel::Group AcParamsGraphModel::AxisGroup() const {
    // Relies on the numbering: the kinds in seconds come first and end at kAcEdt.
    if (kind_ <= kAcEdt)
        return Group::Seconds;
    if (kind_ == kAcD50)
        return Group::Percent;
    return kind_ == kAcTs ? Group::Milliseconds : Group::Decibels;
}

void AcParamsGraphModel::StoreAxis() { SetAcParAxisRange(kind_, top_ - bottom_, bottom_); }

void AcParamsGraphModel::SetParameterType(int kind) {
    kind_ = std::clamp(kind, 0, kAcParamKinds - 1);
    double range = 0, bottom = 0;
    GetAcParAxisRange(kind_, &range, &bottom);
    if (record_ && Bands(*record_) > 0) {
        const double* v = Values(*record_);
        // Lowers the stored bottom to the smallest value but keeps the range. With range 20,
        // bottom 0 and a smallest value of -3.4, the floor below makes the axis run from -4 to 16.
        bottom = std::min(bottom, *std::min_element(v, v + Bands(*record_)));
    }
    if (range >= 10)
        bottom = std::floor(bottom);
    bottom_ = bottom;
    top_ = bottom + range;
    StoreAxis();
}

void AcParamsGraphModel::ApplyAxisSettings() {
    // The percent axis keeps its present limits here; for the other kinds the stored range and
    // bottom replace them.
    if (kind_ != kAcD50) {
        double range = 0, bottom = 0;
        GetAcParAxisRange(kind_, &range, &bottom);
        bottom_ = bottom;
        top_ = bottom + range;
    }
    stepped_ = GetAcParGraphSettings()->Stepped != 0;
}

void AcParamsGraphModel::StepAxisTop(int delta) {
    const bool up = delta <= 0;
    switch (AxisGroup()) {
    case Group::Percent: return;
    case Group::Seconds:
        // For times the top itself goes to the next step and the bottom stays, so a top of 2 s
        // becomes 3 s.
        top_ = up ? NextStepAbove(kSecondSteps, top_, 10) : NextStepBelow(kSecondSteps, top_, 10);
        break;
    case Group::Milliseconds:
        top_ = up ? NextStepAbove(kMsSteps, top_, 10) : NextStepBelow(kMsSteps, top_, 10);
        break;
    case Group::Decibels: {
        // For decibels the range is stepped and the top held: -4 to 16 has range 20, the next is
        // 50, and the axis becomes -34 to 16.
        const double range = up ? NextStepAbove(kDbSteps, top_ - bottom_, 8) : NextStepBelow(kDbSteps, top_ - bottom_, 8);
        if (range >= 10)
            top_ = std::ceil(top_);
        bottom_ = top_ - range;
        break;
    }
    }
    StoreAxis();
}

void AcParamsGraphModel::ShiftAxis(int delta) {
    if (AxisGroup() == Group::Percent)
        return;
    const double range = top_ - bottom_;
    const double step = range / 10;
    // One shift is a tenth of the range, with the top held between 0 and 100.
    double top = std::clamp(delta <= 0 ? top_ - step : top_ + step, 0.0, 100.0);
    if (range >= 10)
        top = std::ceil(top);
    bottom_ = top - range;
    // A time axis does not go below zero. From 0 to 2 s a shift down gives a top of 1.8 and a
    // bottom of -0.2; the bottom returns to 0 and the top, set from it again, to 2.
    if (AxisGroup() != Group::Decibels)
        bottom_ = std::max(bottom_, 0.0);
    top_ = bottom_ + range;
    StoreAxis();
}

void AcParamsGraphModel::FitAxis() {
    if (!record_ || Bands(*record_) == 0)
        return;
    const double* v = Values(*record_);
    const auto [lo, hi] = std::minmax_element(v, v + Bands(*record_));
    const double largest = *hi, span = *hi - *lo;
    double range = top_ - bottom_, bottom = bottom_;
    switch (AxisGroup()) {
    case Group::Seconds:
    case Group::Milliseconds:
        // The range is the first step above the spread of the values, with the largest value at
        // the top: 0.62 to 1.1 s has a spread of 0.48, so the range is 0.5 and the axis runs from
        // 0.6 to 1.1.
        range = AxisGroup() == Group::Seconds ? NextStepAbove(kSecondSteps, span, 10) : NextStepAbove(kMsSteps, span, 10);
        bottom = std::max(largest - range, 0.0);
        break;
    case Group::Decibels:
        range = NextStepAbove(kDbSteps, span, 8);
        bottom = largest - range;
        // Wide axes get whole limits. Values from -3.5 to 12.2 dB take step 20; the bottom is -7.8
        // rounded down to -8, the top 13, and the range therefore 21.
        if (range > 10) {
            bottom = std::floor(largest - range);
            range = std::ceil(largest) - bottom;
        }
        break;
    case Group::Percent: range = span; break;
    }
    bottom_ = bottom;
    top_ = bottom + range;
    StoreAxis();
}

std::string AcParamsGraphModel::TitleText() const { return kKinds[kind_].caption; }

std::vector<std::string> AcParamsGraphModel::ReadoutTexts() const {
    if (!record_ || BandCount() == 0)
        return {};
    const int band = CursorRecordBand();
    return {CFormat("Cursor: %7.1f Hz, %.2f %s", record_->freq[band], Values(*record_)[band], kKinds[kind_].unit)};
}

std::vector<AxisTick> AcParamsGraphModel::YAxisTicks() const {
    std::vector<AxisTick> ticks;
    // Eleven ticks bound ten equal parts, so an axis from -4 to 16 has one every 2.
    for (int i = 0; i <= 10; ++i) {
        const double value = bottom_ + i * (top_ - bottom_) / 10;
        ticks.push_back({LevelToY(value), value, CFormat("%.2f", value)});
    }
    return ticks;
}

std::vector<AxisTick> AcParamsGraphModel::XAxisTicks() const {
    static const double kThirds[] = {20,   25,   31.25, 40,   50,   62.5, 80,    100,   125,   160,   200,
                                     250,  315,  400,   500,  630,  800,  1000,  1250,  1600,  2000,  2500,
                                     3150, 4000, 5000,  6300, 8000, 10000, 12500, 16000, 20000};
    std::vector<AxisTick> ticks;
    for (int i = 0; i < int(std::size(kThirds)); ++i) {
        const double f = kThirds[i];
        if (f < low_ || f > high_)
            continue;
        AxisTick tick{FrequencyToX(f), f, {}};
        // Every third entry, starting with 31.25, is an octave centre and gets a full line and a
        // label; the rest are unlabelled sub-grid lines. Between 50 and 10000 Hz the labels run
        // from 62.5 to 8000.
        tick.subGrid = i % 3 != 2;
        if (!tick.subGrid)
            tick.label = FormatFrequencyLabel(f);
        ticks.push_back(tick);
    }
    return ticks;
}

std::vector<IntSegment> AcParamsGraphModel::Curve(const CRevEstData& r) const {
    const double* values = Values(r);
    // Without entry 0, a record with one entry or none has no curve; the test below also catches
    // the -1 of an empty record.
    const int count = Bands(r) - 1;
    auto centre = [&r](int i) { return r.freq[i + 1]; };
    auto level = [values](int i) { return values[i + 1]; };
    if (count <= 0)
        return {};
    if (stepped_)
        return BandStaircase(count, centre, level, r.bandsPerOctave == 1 ? 1 : 3);
    return PointCurve(count, centre, level);
}

std::vector<GraphStroke> AcParamsGraphModel::Strokes() const {
    std::vector<GraphStroke> strokes;
    if (record_)
        strokes.push_back({GraphPenRef{GraphPenRef::Plot1}, Curve(*record_), {}});
    // Overlays go through the same Curve, so they show the kind now selected and follow a change
    // of it.
    for (const auto& overlay : GetRoomParamOverlays())
        if (overlay->overlayShown)
            strokes.push_back({GraphPenRef{GraphPenRef::Overlay, overlay->colorIndex}, Curve(*overlay), {}});
    return strokes;
}

std::vector<CopyHeaderName> AcParamsGraphModel::OverlayHeaderNames(const GraphColors& colors) const {
    std::vector<CopyHeaderName> names;
    // The same overlayShown test as in Strokes, so the names in the header match the overlay
    // curves drawn.
    for (const auto& overlay : GetRoomParamOverlays())
        if (overlay->overlayShown)
            names.push_back({overlay->name, OverlayColorOf(colors, overlay->colorIndex)});
    return names;
}
