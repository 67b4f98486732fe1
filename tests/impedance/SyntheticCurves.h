// tests/impedance/SyntheticCurves.h — impedance curves made from a known loudspeaker model.
#pragma once

#include "impedance/ImpCurve.h"
#include "impedance/SpeakerModel.h"

#include <cmath>
#include <random>

namespace synth {

// A driver of 40 Hz, Re 6 ohm, with a lossy inductance of the given kind.
inline SpeakerModel Driver(int kind = 0) {
    SpeakerModel m;
    m.Re = 6.0f;
    m.Fs = 40.0f;
    m.Qms = 4.0f;
    m.Qes = 0.5f;
    m.Qts = m.Qms * m.Qes / (m.Qms + m.Qes);
    m.Le = 0.3e-3f;
    m.R2 = 8.0f;
    m.L2 = 0.9e-3f;
    m.flags = SpeakerModel::kResonanceComputed | SpeakerModel::kInductanceFitted;
    if (kind == 1) {
        m.R3 = 30.0f;
        m.L3 = 0.25e-3f;
        m.flags |= SpeakerModel::kWithL3R3;
    } else if (kind == 2) {
        m.K = 0.05f;
        m.flags |= SpeakerModel::kWithSemiInductance;
    }
    return m;
}

// count points spread logarithmically from low to high, magnitude and phase of `model`;
// with noiseRelative > 0, the magnitude carries seeded Gaussian noise of that relative size.
inline CImpCurve CurveOf(const SpeakerModel& model, int count = 400, float low = 5.0f, float high = 20000.0f,
                         double noiseRelative = 0.0, unsigned seed = 7) {
    CImpCurve curve;
    curve.count = count;
    std::mt19937 generator(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (int i = 0; i < count; ++i) {
        const double f = low * std::pow(double(high) / low, double(i) / (count - 1));
        curve.frequency[i] = float(f);
        float magnitude = 0, phase = 0;
        SpeakerModelZ(model, curve.frequency[i], magnitude, phase);
        if (noiseRelative > 0) magnitude = float(magnitude * (1.0 + noiseRelative * noise(generator)));
        curve.magnitude[i] = magnitude;
        curve.phase[i] = phase;
    }
    return curve;
}

}  // namespace synth
