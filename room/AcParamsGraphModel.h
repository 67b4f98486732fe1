// room/AcParamsGraphModel.h — what the room-parameter graph shows, in numbers: one ISO 3382
// parameter of a CRevEstData record against its bands (a staircase or a line), the checked
// room-parameter overlays, the band cursor, and the parameter axis with its step, shift and
// fit arithmetic kept in the graph settings (no wx).
#pragma once

#include "room/RevEstData.h"
#include "ui/BandLevelGraphModel.h"
#include "ui/CopyHeader.h"

#include <string>
#include <vector>

// The parameters the graph shows, in the order of the settings and of the dialog's list.
enum AcParamKind { kAcT30, kAcT20, kAcTUser, kAcEdt, kAcC80, kAcC50, kAcD50, kAcTs, kAcParamKinds };
const char* AcParamListText(int kind);

// Ascending step tables of the three axis groups; the next entry above x (the last when
// none is) and the last below x (the first when none is).
double NextStepAbove(const double* table, double x, int n);
double NextStepBelow(const double* table, double x, int n);

class AcParamsGraphModel : public BandLevelGraphModel {
public:
    AcParamsGraphModel();

    // The record shown (not owned) and its kind; lays the bands out, takes the axis.
    void SetData(const CRevEstData* record, int kind);
    const CRevEstData* Record() const { return record_; }
    // The kind's axis from the settings, its bottom lowered to the smallest value shown
    // (rounded down when the range is 10 or more), stored back.
    void SetParameterType(int kind);
    int Kind() const { return kind_; }
    // The kind's values in a record (T10 means the user decay range's time).
    const double* Values(const CRevEstData& record) const;

    double Bottom() const { return bottom_; }
    double AxisTop() const { return top_; }
    float Top() const override { return float(top_); }
    float Range() const override { return float(top_ - bottom_); }
    bool Stepped() const { return stepped_; }

    // Bottom and top of the current kind and the stepped flag as the settings hold them.
    void ApplyAxisSettings();
    // The spin of the top: delta <= 0 up, else down. Seconds and milliseconds step the top
    // through their table; decibels step the range; D50 stays.
    void StepAxisTop(int delta);
    // One division down (delta <= 0) or up, the range kept.
    void ShiftAxis(int delta);
    // The range from the values' spread, its top at the largest value.
    void FitAxis();

    // The band the cursor is on, 1 .. count - 1 (band 0 is the wide band, never drawn).
    int CursorRecordBand() const { return CursorBand() + 1; }

    std::string TitleText() const override;
    std::string XUnitText() const override { return " Frequency band (Hz)"; }
    // "Cursor: %7.1f Hz, %.2f %s".
    std::vector<std::string> ReadoutTexts() const override;
    // Eleven lines, bottom to top, labelled "%.2f".
    std::vector<AxisTick> YAxisTicks() const override;
    // Octave centres 62.5 .. 8000 Hz labelled, the third-octave frequencies between them on
    // the sub-grid.
    std::vector<AxisTick> XAxisTicks() const override;
    // The record's bands 1 .. count - 1 in the first pen, then every checked overlay in its
    // colour, each as a staircase across its bands or a line through their centres.
    std::vector<GraphStroke> Strokes() const;
    // The checked overlays' names in array order, each with its colour in `colors`, for the
    // header of a captioned copy.
    std::vector<CopyHeaderName> OverlayHeaderNames(const GraphColors& colors) const;

private:
    void StoreAxis();
    enum class Group { Seconds, Milliseconds, Decibels, Percent };
    Group AxisGroup() const;
    std::vector<IntSegment> Curve(const CRevEstData& record) const;

    const CRevEstData* record_ = nullptr;
    int kind_ = kAcT30;
    bool stepped_ = true;
    double bottom_ = 0;
    double top_ = 2;
};
