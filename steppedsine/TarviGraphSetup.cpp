// steppedsine/TarviGraphSetup.cpp — the Graph Setup dialog's checks and effects.
#include "steppedsine/TarviGraphSetup.h"

#include "steppedsine/TarviSettings.h"
#include "ui/EditChecks.h"

#include <algorithm>
#include <cstdio>

namespace tarvi {

namespace {

// Carries the graph setup from the view or the stored settings into dialog values, on to edit
// texts, and back again into both. SetupFromView or SetupFromSettings fills the values and
// FieldsOf turns them into texts; ReadTarviGraphSetup then checks the edited texts, and only after
// it returns true may ApplySetupUpdate or ApplySetupOk use the result. Update changes the stored
// settings and the view together, whereas OK changes the settings alone and relies on the view
// copying them afterwards. The show flags travel as arrays indexed by TarviCurve, so the order of
// the field lists here must match that enum.
void FlagsOf(const TarviGraphSettings& s, bool* show) {
    const int flags[kCurveCount] = {s.FRplotviewTHD, s.FRplotview2nd, s.FRplotview3rd,
                                    s.FRplotview4th, s.FRplotview5th, s.FRplotview6th};
    for (int i = 0; i < kCurveCount; ++i)
        show[i] = flags[i] != 0;
}

// Everything both buttons store the same way.
void StoreCommon(const TarviGraphSetupValues& v, TarviGraphSettings& s) {
    s.FRplotDBtop = static_cast<float>(v.top);
    s.plotSPLunits = v.units;
    s.plotViewType = v.plotType;
    int* flags[kCurveCount] = {&s.FRplotviewTHD, &s.FRplotview2nd, &s.FRplotview3rd,
                               &s.FRplotview4th, &s.FRplotview5th, &s.FRplotview6th};
    for (int i = 0; i < kCurveCount; ++i)
        *flags[i] = v.show[i] ? 1 : 0;
    // The pair is stored whole or not at all. The reading checks each frequency only against its
    // own range, so low 500 with high 200 gets this far; the earlier pair then stays and the other
    // values are still stored.
    if (v.low < v.high) {
        s.FRplotFrLow = static_cast<float>(v.low);
        s.FRplotFrHigh = static_cast<float>(v.high);
    }
}

}  // namespace

TarviGraphSetupValues SetupFromView(const TarviGraphModel& view, const TarviGraphSettings& stored) {
    TarviGraphSetupValues v;
    v.top = view.LevelTop();
    v.range = view.LevelRange();
    // The cast drops the fraction, so 20.9 Hz opens as 20, and confirming the dialog unchanged
    // stores the whole number.
    v.high = static_cast<int>(view.HighFrequency());
    v.low = static_cast<int>(view.LowFrequency());
    v.impedanceMax = view.ImpedanceMax();
    v.impedanceMin = view.ImpedanceMin();
    v.units = view.Units();
    v.plotType = view.PlotType();
    FlagsOf(stored, v.show);
    return v;
}

TarviGraphSetupValues SetupFromSettings(const TarviGraphSettings& s) {
    TarviGraphSetupValues v;
    v.top = s.FRplotDBtop;
    v.range = s.FRplotDBrange;
    v.high = static_cast<int>(s.FRplotFrHigh);
    v.low = static_cast<int>(s.FRplotFrLow);
    v.impedanceMax = s.impedanceMax;
    v.impedanceMin = s.impedanceMin;
    v.units = s.plotSPLunits;
    v.plotType = s.plotViewType;
    FlagsOf(s, v.show);
    return v;
}

TarviGraphSetupFields FieldsOf(const TarviGraphSetupValues& v) {
    // Floats as the edits show them: enough digits to give the same float back.
    auto number = [](double x) {
        char text[32];
        // The values are floats widened to double, and seven significant digits hide the widening:
        // 0.1f is about 0.1000000015 and shows as 0.1.
        std::snprintf(text, sizeof text, "%.7g", x);
        return std::string(text);
    };
    TarviGraphSetupFields f;
    f.top = number(v.top);
    f.range = number(v.range);
    f.high = std::to_string(v.high);
    f.low = std::to_string(v.low);
    f.impedanceMax = number(v.impedanceMax);
    f.impedanceMin = number(v.impedanceMin);
    f.units = v.units;
    f.plotType = v.plotType;
    std::copy(std::begin(v.show), std::end(v.show), f.show);
    return f;
}

bool ReadTarviGraphSetup(const TarviGraphSetupFields& f, TarviGraphSetupValues* v, TarviSetupField* failed,
                         std::string* message) {
    *failed = TarviSetupField::None;
    // The chain ends at the first refusal, so one edit is reported at a time. The output may be
    // partly filled by then: if high is refused, top and range already hold their new values.
    if (!ReadNumberEdit(f.top, -300, 300, &v->top, message))
        *failed = TarviSetupField::Top;
    else if (!ReadNumberEdit(f.range, 0.1, 200, &v->range, message))
        *failed = TarviSetupField::Range;
    else if (!ReadIntegerEdit(f.high, 10, 100000, &v->high, message))
        *failed = TarviSetupField::High;
    else if (!ReadIntegerEdit(f.low, 1, 50000, &v->low, message))
        *failed = TarviSetupField::Low;
    else if (!ReadNumberEdit(f.impedanceMax, 0, 10000000, &v->impedanceMax, message))
        *failed = TarviSetupField::Max;
    else if (!ReadNumberEdit(f.impedanceMin, 0, 10000000, &v->impedanceMin, message))
        *failed = TarviSetupField::Min;
    v->units = std::clamp(f.units, 0, 2);
    v->plotType = std::clamp(f.plotType, 0, 3);
    std::copy(std::begin(f.show), std::end(f.show), v->show);
    return *failed == TarviSetupField::None;
}

void ApplySetupUpdate(const TarviGraphSetupValues& v, TarviGraphSettings& stored, TarviGraphModel& view) {
    StoreCommon(v, stored);
    // Written here because SetLevelRange changes only the view's copy; the top, units and plot
    // type setters also write the record the view was built on.
    stored.FRplotDBrange = static_cast<float>(v.range);
    view.SetLevelTop(static_cast<float>(v.top));
    view.SetLevelRange(static_cast<float>(v.range));
    view.SetUnits(v.units);
    view.SetPlotType(v.plotType);
    for (int i = 0; i < kCurveCount; ++i)
        view.SetShow(i, v.show[i]);
    if (v.low < v.high)
        view.SetFrequencyRange(static_cast<float>(v.low), static_cast<float>(v.high));
    // The impedance limits reach the view alone, so a later CopyFromSettings replaces them with
    // the stored ones.
    view.SetImpedanceRange(static_cast<float>(v.impedanceMax), static_cast<float>(v.impedanceMin));
}

void ApplySetupOk(const TarviGraphSetupValues& v, TarviGraphSettings& stored) {
    StoreCommon(v, stored);
    // The floor guards against values that did not come through the reading, since a range of zero
    // would give a zero grid step.
    stored.FRplotDBrange = std::max(static_cast<float>(v.range), 0.1f);
    // Limits typed the wrong way round are swapped: a maximum of 10 and a minimum of 100 are
    // stored as 100 and 10.
    stored.impedanceMax = static_cast<float>(std::max(v.impedanceMax, v.impedanceMin));
    stored.impedanceMin = static_cast<float>(std::min(v.impedanceMax, v.impedanceMin));
}

}  // namespace tarvi
