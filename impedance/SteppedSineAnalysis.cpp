// impedance/SteppedSineAnalysis.cpp — the stepped-sine run's arithmetic.
#include "impedance/SteppedSineAnalysis.h"
#include "dsp/MathConstants.h"

#include "core/LevelLimits.h"
#include "impedance/DunxSettings.h"
#include "impedance/ReferenceDivider.h"
#include "impedance/ReferenceLevelCheck.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dunx {

namespace {

constexpr double kLevelFloor = 1e-30;  // a channel this quiet carries nothing

// The analysis window multiplies by up to 2.49: a channel above a quarter of the float range
// would overflow where it is windowed, and every sum over it would read inf or NaN. Such a
// channel is windowed at an eighth of its size (a power of two, so exactly), and the factor
// returned takes its magnitudes back up in double: ratios and distortion stay the recording's.
double WindowChannel(float* x, int n) {
    constexpr float kLargestUnscaled = std::numeric_limits<float>::max() / 4;
    constexpr double kScale = 8;
    double factor = 1;
    if (MaxAbsValue(x, n) > kLargestUnscaled) {
        factor = kScale;
        for (int i = 0; i < n; ++i)
            x[i] = static_cast<float>(x[i] / kScale);
    }
    ApplyAnalysisWindow(2, x, n);
    return factor;
}

// Whether a windowed channel's tone (RMS `toneRms` in the channel's own units) carries the
// excitation: it must stand 10 dB above the power that the channel's other content (noise, hum,
// distortion; the offset aside) puts into one bin of the window. Of white noise, the window's
// bin holds 2 / n^2 of the windowed energy; a tone of RMS a leaves a^2 sum(w^2) in it, and an
// offset c leaves c^2 sum(w^2), c read through the window's mean of 1.
bool CarriesTone(const float* windowed, int n, double toneRms) {
    if (!(toneRms > kLevelFloor) || n < 2)
        return false;
    double sum = 0, energy = 0;
    for (int i = 0; i < n; ++i) {
        sum += windowed[i];
        energy += double(windowed[i]) * windowed[i];
    }
    // sum(w^2) of the analysis window (type 2): n (1 + (1.24^2 + 0.244^2 + 0.00305^2) / 2).
    const double windowPower = n * (1 + (1.24 * 1.24 + 0.244 * 0.244 + 0.00305 * 0.00305) / 2);
    const double offset = sum / n;
    const double rest = std::max(energy - (toneRms * toneRms + offset * offset) * windowPower, 0.0);
    return toneRms * toneRms > 10 * 2 * rest / (double(n) * n);
}

}  // namespace

std::vector<float> BuildSteppedSineTable(const ImpMeasurementSettings& s) {
    std::vector<float> table;
    if (s.LowCutOffHz > s.HighCutOffHz) {
        ShowMessage("Start frequency greater than stop frequency!");
        return table;
    }
    const double ratio = std::pow(2.0, 1.0 / std::max(1, s.SwResolution));
    const double fs = s.SampleRate;
    if (s.HighCutOffHz > (s.SampleRate / 2) / ratio)
        ShowMessage("Error: stop frequency greater than half of the sampling frequency!");
    const double binWidth = fs / kBurstSamples;
    auto snap = [&](double x) {
        return static_cast<float>(binWidth * std::clamp(static_cast<int>(x / binWidth + 0.5), 1, kBurstSamples / 2 - 1));
    };
    table.push_back(snap(s.LowCutOffHz));
    double candidate = table.back() * ratio;
    while (candidate < ratio * s.HighCutOffHz && table.size() < 999 && candidate < fs / 2) {
        float next = snap(candidate);
        while (next <= table.back() && candidate < fs / 2) {
            candidate *= ratio;
            next = snap(candidate);
        }
        if (next <= table.back())
            break;  // the top bin is reached
        table.push_back(next);
        candidate = next * ratio;
    }
    return table;
}

bool ComputeStepTiming(const ImpMeasurementSettings& s, float f, StepTiming& timing) {
    const double fs = s.SampleRate;
    double ti = std::max<double>(s.IntgTime, 5.0 / f);
    if (static_cast<int>(ti * fs) < 2048)
        ti = 2048 / fs;
    ti = (std::floor(f * ti) + 1) / f;
    const double tt = std::max({std::min<double>(s.TransitTime, 1.0), 2.0 / f, 0.01});
    const double capture = (ti + tt) * 1.1 * fs;
    if (capture >= kBurstSamples + 1) {
        ShowMessage("Intg. time + transient_time large for current buffer! ");
        return false;
    }
    timing.integrationSamples = static_cast<int>(ti * fs + 0.5);
    timing.transientSamples = static_cast<int>(tt * fs);
    timing.captureLength = static_cast<int>(capture);
    return true;
}

void ApplyAnalysisWindow(int type, float* buffer, int n) {
    if (type < 1 || type > 4 || n < 2)
        return;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / (n - 1);
        double w = 1;
        switch (type) {
        case 1: w = 1 - std::cos(t); break;
        case 2: w = 1 - 1.24 * std::cos(t) + 0.244 * std::cos(2 * t) - 0.00305 * std::cos(3 * t); break;
        case 3: w = 1 - 1.3626 * std::cos(t) + 0.3938 * std::cos(2 * t) - 0.0326 * std::cos(3 * t); break;
        default: w = 1 - 1.93 * std::cos(t) + 1.29 * std::cos(2 * t) - 0.388 * std::cos(3 * t) + 0.0322 * std::cos(4 * t);
        }
        buffer[i] = static_cast<float>(buffer[i] * w);
    }
}

void SingleBinDft(int n, const float* buffer, double omega, double& c, double& s) {
    c = 0;
    s = 0;
    for (int i = 0; i < n; ++i) {
        c += buffer[i] * std::cos(omega * i);
        s -= buffer[i] * std::sin(omega * i);
    }
}

double PhaseDegrees(double a, double b) {
    if (a == 0 && b == 0)
        return 0;
    return std::atan2(b, a) * 57.29578;
}

double GoertzelMagPhase(const float* buffer, double f, double fs, int n, double& magnitude) {
    double c = 0, s = 0;
    SingleBinDft(n, buffer, 2 * kPi * f / fs, c, s);
    magnitude = n > 0 ? std::sqrt(2 * (c * c + s * s)) / n : 0.0;
    return PhaseDegrees(-s, c);
}

double HarmonicDistortion(const float* buffer, double f, double fs, int n) {
    double sum = 0;
    for (int k = 2; k <= 11 && k * f < fs / 2; ++k) {
        double magnitude = 0;
        GoertzelMagPhase(buffer, k * f, fs, n, magnitude);
        sum += magnitude * magnitude;
    }
    return sum > 0 ? std::sqrt(sum) : 1e-30;
}

StepResult AnalyseSteppedSineStep(float* left, float* right, int n, double f, double fs,
                                  const ImpMeasurementSettings& settings, const ChannelCalibration& calibration,
                                  const CableCompSettings& cable) {
    float* reference = settings.RefChannel ? right : left;
    float* loudspeaker = settings.RefChannel ? left : right;
    const double referenceFactor = WindowChannel(reference, n);
    const double loudspeakerFactor = WindowChannel(loudspeaker, n);
    double mRef = 0, mDut = 0;
    const double phRef = GoertzelMagPhase(reference, f, fs, n, mRef) * kPi / 180;
    const double phDut = GoertzelMagPhase(loudspeaker, f, fs, n, mDut) * kPi / 180;
    StepResult result;
    const bool referenceCarries = CarriesTone(reference, n, mRef);
    const bool loudspeakerCarries = CarriesTone(loudspeaker, n, mDut);
    mRef *= referenceFactor;
    mDut *= loudspeakerFactor;
    // A channel this quiet carries nothing: the divider reads a short, as the FFT
    // measurement's zero cross spectrum does (neither can tell which channel fell silent).
    const bool silent = !(mRef > kLevelFloor) || !(mDut > kLevelFloor);
    // A shorted or unplugged loudspeaker input must not put inf or NaN into the curve.
    result.thd = HarmonicDistortion(loudspeaker, f, fs, n) * loudspeakerFactor / std::max(mDut, kLevelFloor);

    // H = loudspeaker / reference, corrected by the calibration of the right channel.
    double gain = silent ? 0.0 : mDut / mRef;
    double angle = phDut - phRef;
    double referenceLevel = mRef, loudspeakerLevel = mDut;  // as the ratio takes them
    if (calibration.fftSize != 0 && calibration.spectrum && f < calibration.sampleRate / 2.2) {
        const int k = static_cast<int>(f / (double(calibration.sampleRate) / calibration.fftSize) + 0.5);
        const double re = calibration.spectrum[2 * k], im = calibration.spectrum[2 * k + 1];
        const double theta = std::atan2(im, re);  // keeps the quadrant, and takes re = 0
        const double size = std::sqrt(std::max(re * re + im * im, kLevelFloor));
        if (settings.RefChannel == 1) {
            angle -= theta;
            gain /= size;
            referenceLevel *= size;
        } else {
            angle += theta;
            gain *= size;
            loudspeakerLevel *= size;
        }
    }
    result.inputs = JudgeInputLeads(referenceLevel, referenceCarries, loudspeakerLevel, loudspeakerCarries);
    double zRe = 0, zIm = 0;
    DividerImpedance(settings.ReferenceResistor, gain * std::cos(angle), gain * std::sin(angle), kLevelFloor, zRe,
                     zIm);
    if (cable.enabled) {
        zRe -= cable.CableR;
        zIm -= 2 * kPi * f * cable.CableL;
    }
    // Open terminals give 10^11 ohm and more, which the files take; only what a cable setting
    // adds can go beyond their bound.
    result.magnitude = HeldImpedance(std::sqrt(zRe * zRe + zIm * zIm));
    result.phase = static_cast<float>(std::clamp(std::atan2(zIm, zRe) * 180 / kPi, -89.99, 89.99));
    return result;
}

}  // namespace dunx
