// spl/SplViewParamsFields.cpp — what "SPL graph setup" writes into the meter's settings.
#include "spl/SplViewParamsFields.h"

#include "core/MeterSettingsRecords.h"
#include "ui/TextHelpers.h"

#include <algorithm>

// Converts between the settings record, which keeps a start and a span in seconds, and the
// dialog's fields, which hold a minimum and a maximum as hours, minutes and seconds. The maximum
// is start plus span on the way out, and the span is maximum minus minimum on the way back.
SplViewParamsFields SplViewParamsFrom(const SplMeterSettings& s) {
    SplViewParamsFields f;
    f.top = s.MagnTop;
    f.range = s.MagnRange;
    f.thick = s.ThickLine != 0;
    f.leq = s.ShowLeq != 0;
    f.fast = s.ShowFast != 0;
    f.slow = s.ShowSlow != 0;
    f.impulse = s.ShowImpulse != 0;
    f.peak = s.ShowPeak != 0;
    f.show = s.DisplayMode;
    f.localTime = s.ShowLocalTime != 0;
    SecondsToHms(s.GraphStart + s.GraphSpan, &f.maxH, &f.maxM, &f.maxS);
    SecondsToHms(s.GraphStart, &f.minH, &f.minM, &f.minS);
    return f;
}

std::string ApplySplViewParams(const SplViewParamsFields& f, bool limitRange, SplMeterSettings* s) {
    s->MagnTop = f.top;
    // With the limit on, a range of 500 is stored as 200 and 0 as 0.1.
    s->MagnRange = limitRange ? std::clamp(f.range, 0.1f, 200.0f) : f.range;
    s->ThickLine = f.thick;
    s->ShowLeq = f.leq;
    s->ShowFast = f.fast;
    s->ShowSlow = f.slow;
    s->ShowImpulse = f.impulse;
    s->ShowPeak = f.peak;
    s->DisplayMode = f.show;
    s->ShowLocalTime = f.localTime;
    s->GraphStart = HmsToSeconds(f.minH, f.minM, f.minS);
    // Needs GraphStart stored just above. From 0:01:00 to 0:03:30 gives 210 - 60 = 150 s.
    s->GraphSpan = HmsToSeconds(f.maxH, f.maxM, f.maxS) - s->GraphStart;
    // A maximum before the minimum would leave a negative span in the record, so 60 s replaces it
    // while the start stays as entered. Returning here means the curve check is not reached.
    if (s->GraphSpan < 0) {
        s->GraphSpan = 60;
        return "Please increase Max Time";
    }
    // Thick lines and local time are not curves and do not count.
    if (!(f.leq || f.fast || f.slow || f.impulse || f.peak))
        return "Please choose at least one SPL curve!";
    return {};
}
