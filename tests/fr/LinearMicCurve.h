// tests/fr/LinearMicCurve.h — a microphone curve whose every value is known: points on a
// straight line in frequency, which the natural spline through them reproduces exactly. It
// stands in the process-wide microphone curve for one test and leaves that curve empty and
// unused after it.
#pragma once

#include "fr/FrCompData.h"

#include <initializer_list>

struct LinearMicCurve {
    // `slopePerHz` dB per Hz from 0 dB at `from` up to `to`; 0 outside that range.
    LinearMicCurve(float from, float to, float slopePerHz, int useForResponses) : from(from), to(to), slope(slopePerHz) {
        CFrCompData& mic = GetMicFrComp();
        mic.Clear();
        for (float f : {from, (from + to) / 2, to}) {
            mic.Freq.push_back(f);
            mic.Mag.push_back(ValueAt(f));
        }
        mic.SplineReady = false;
        mic.UseForResponses = useForResponses;
    }
    ~LinearMicCurve() {
        GetMicFrComp().Clear();
        GetMicFrComp().UseForResponses = 0;
    }
    float ValueAt(float f) const { return f < from || f > to ? 0.0f : slope * (f - from); }

    float from, to, slope;
};
