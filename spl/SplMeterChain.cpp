// spl/SplMeterChain.cpp — the integrating sound level meter's block processing.
#include "spl/SplMeterChain.h"

#include "audio/LevelMeterEngine.h"
#include "core/LevelLimits.h"
#include "core/SettingsRecords.h"
#include "dsp/FlushToZero.h"

#include <cmath>

namespace {

// Held to the meter levels' bound where it arises: a float input far beyond full scale
// squares to an infinity, a denormal mean square lies hundreds of dB down, and the
// calibration moves both further; the history, its file and its logs take only the bound.
float LevelOf(double meanSquare, float calibration) {
    // The zero test follows the narrowing to float: a mean square of 1e-60 is not zero as a double
    // but becomes 0 here, and its logarithm would be -inf. The -200 floor gets no calibration.
    // Example: 0.01 with a calibration of 94 gives -20 + 94 = 74 dB.
    const float ms = float(meanSquare);
    return ms == 0.0f ? -200.0f : float(HeldMeterLevel(10.0f * std::log10(ms) + calibration));
}

}  // namespace

void CSplMeterChain::SetWeightings(int spl, int leq) {
    splLetter_ = spl;
    leqLetter_ = leq;
}

void CSplMeterChain::SetupAveragers(int fs) {
    // The closer to 1, the slower the DC blocker forgets; at 48000 Hz this is about 0.99935.
    // Scaling with fs keeps its corner frequency nearly the same at each rate.
    dcCoefficient_ = 1 - 31.4159265358979 / fs;
    xPrev_ = yPrev_ = 0;
    for (LinAverager* a : {&leq_, &impulseLeq_}) {
        a->Reset();
        a->alpha = 1.0;
        a->maxCount = 1e300;
    }
    impulse_.Reset();
    // Per-sample coefficients for a 35 ms rise and a 1.5 s decay, so the detector climbs about 43
    // times faster than it falls.
    impulse_.riseAlpha = 1 - std::exp(-1 / (0.035 * fs));
    impulse_.decayAlpha = 1 - std::exp(-1 / (1.5 * fs));
    fast_.Reset();
    // At 48000 Hz this is 1/6001 for the 125 ms of Fast, and 1/48001 below for the 1 s of Slow.
    fast_.alpha = 1 / (1 + 0.125 * fs);
    slow_.Reset();
    slow_.alpha = 1 / (1 + 1.0 * fs);
}

// Both filters are designed whatever the letters, as the peak needs C. A new sample rate calls for
// SetupAveragers too.
void CSplMeterChain::DesignFilters(int fs) {
    aFilter_.Design('A', fs);
    cFilter_.Design('C', fs);
}

void CSplMeterChain::ResetFilters() {
    xPrev_ = yPrev_ = 0;
    aFilter_.Reset();
    cFilter_.Reset();
}

void CSplMeterChain::ResetMeasurement() {
    ResetFilters();
    leq_.Reset();
    impulseLeq_.Reset();
    impulse_.Reset();
    fast_.Reset();
    slow_.Reset();
    msLeq_ = msImpulseLeq_ = msImpulse_ = msFast_ = msSlow_ = msPeak_ = 0;
    levels_ = SplMeterLevels{};
}

void CSplMeterChain::ProcessBlock(const float* x, int n, float calibration) {
    const ScopedFlushToZero flush;
    // The peak covers one block, while the averages run on across blocks.
    msPeak_ = 0;
    const double r = dcCoefficient_;
    const int spl = splLetter_, leq = leqLetter_;
    for (int i = 0; i < n; ++i) {
        const double in = x[i];
        // Subtracting the previous input removes a constant offset, and the fed-back output keeps
        // the audible range.
        const double y = in + r * yPrev_ - xPrev_;
        yPrev_ = y;
        xPrev_ = in;
        const double a = aFilter_.Process(y);
        const double c = cFilter_.Process(y);
        const double z2 = y * y, a2 = a * a, c2 = c * c;
        if (c2 > msPeak_)
            msPeak_ = c2;
        // A letter other than A or C means unweighted.
        const double chosen = spl == 'A' ? a2 : spl == 'C' ? c2 : z2;
        msFast_ = fast_.Add(chosen);
        msSlow_ = slow_.Add(chosen);
        msImpulse_ = impulse_.Add(chosen);
        msLeq_ = leq_.Add(leq == 'A' ? a2 : leq == 'C' ? c2 : z2);
        // LIeq averages the impulse detector's output, so this must follow impulse_.Add.
        msImpulseLeq_ = impulseLeq_.Add(msImpulse_);
    }
    SplMeterLevels& l = levels_;
    l.leq = LevelOf(msLeq_, calibration);
    l.impulseLeq = LevelOf(msImpulseLeq_, calibration);
    l.impulse = LevelOf(msImpulse_, calibration);
    l.fast = LevelOf(msFast_, calibration);
    l.slow = LevelOf(msSlow_, calibration);
    l.peak = LevelOf(msPeak_, calibration);
    auto extremes = [](float v, float& max, float& min) {
        if (v > max) max = v;
        if (v < min) min = v;
    };
    extremes(l.impulse, l.impulseMax, l.impulseMin);
    extremes(l.fast, l.fastMax, l.fastMin);
    extremes(l.slow, l.slowMax, l.slowMin);
    if (l.peak > l.peakSecond) l.peakSecond = l.peak;
    if (l.peak > l.peakMax) l.peakMax = l.peak;
}

// A letter other than S or F selects Impulse, here and in the two methods below.
float CSplMeterChain::TimeWeighted(int letter) const {
    return letter == 'S' ? levels_.slow : letter == 'F' ? levels_.fast : levels_.impulse;
}

float CSplMeterChain::TimeWeightedMax(int letter) const {
    return letter == 'S' ? levels_.slowMax : letter == 'F' ? levels_.fastMax : levels_.impulseMax;
}

float CSplMeterChain::TimeWeightedMin(int letter) const {
    return letter == 'S' ? levels_.slowMin : letter == 'F' ? levels_.fastMin : levels_.impulseMin;
}

float SplCalibration(const DeviceSettings& device) {
    return MeterCalibrationOffset(device, device.MicChannel == 0 ? 0 : 1, MeterLevelUnit::Spl);
}
