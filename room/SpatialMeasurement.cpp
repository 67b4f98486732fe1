// room/SpatialMeasurement.cpp — the arithmetic of the spatial measurement.
#include "room/SpatialMeasurement.h"

#include "core/MeterSettingsRecords.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "dsp/Fft.h"
#include "dsp/SpectrumUtils.h"
#include "ir/PirMeasCommon.h"
#include "platform/CLocaleText.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int kOnsetPosition = 300;

// Of two onsets in a circular response of n samples, the one that comes first. The period
// starts wherever the capture happened to begin, so a pair may straddle its end: a response
// without a direct sound (a figure-of-eight's) then wraps round to the start and has the
// smaller index although it begins later.
int EarlierOnset(int a, int b, int n) {
    const int bAfterA = ((b - a) % n + n) % n;
    return bAfterA <= n / 2 ? a : b;
}

}  // namespace

int SpatialRateIndex(int rate) {
    const auto found = std::find(std::begin(kSpatialRates), std::end(kSpatialRates), rate);
    return found == std::end(kSpatialRates) ? 0 : static_cast<int>(found - std::begin(kSpatialRates));
}

int SpatialSequenceIndex(int length) {
    const auto found = std::find(std::begin(kSpatialSequenceLengths), std::end(kSpatialSequenceLengths), length);
    return found == std::end(kSpatialSequenceLengths) ? 0
                                                      : static_cast<int>(found - std::begin(kSpatialSequenceLengths));
}

std::string SpatialPeriodText(int length, int rate) {
    return CFormat("%.2f ms", rate > 0 ? length * 1000.0 / rate : 0.0);
}

int ClampSpatialAverages(int averages) { return std::max(averages, 1); }

float ClampPinkCutoff(float cutoff) { return std::clamp(cutoff, 20.0f, 2000.0f); }

float ClampChannelDifference(float differenceDb) { return std::clamp(differenceDb, -50.0f, 50.0f); }

PirHeader SpatialMeasureHeader(const SpatialMeasureSettings& settings) {
    PirHeader header{};
    header.SampleRateKHz = static_cast<float>(settings.SampleRate) / 1000.0f;
    header.SampleRate = settings.SampleRate;
    header.NumSamples = settings.SequenceLength;
    header.InputDevice = 0;
    header.Sensitivity = 1.0f;
    header.RecordKind = 3;
    header.MeasuredFlag = 1;
    header.NumAverages = settings.NumAverages;
    header.DualChFilter = 0;
    header.ExcitationType = 4; // periodic pink pseudo-noise
    header.CursorPos = 0;
    header.MarkerPos = -1;
    return header;
}

void DeconvolveSpatialPair(float* excitation, float* leftCapture, float* rightCapture, int n, int periods,
                           float* left, float* right, const DeviceSettings& device, float channelDifferenceDb) {
    if (periods > 1)
        for (int i = 0; i < n; ++i) {
            leftCapture[i] /= static_cast<float>(periods);
            rightCapture[i] /= static_cast<float>(periods);
        }
    RealFft(excitation, n);
    RealFft(leftCapture, n);
    RealFft(rightCapture, n);
    DivideSpectra(n, excitation, leftCapture, left, 1e-20f);
    DivideSpectra(n, excitation, rightCapture, right, 1e-20f);
    RealIfft(left, n);
    RealIfft(right, n);
    // The forward transforms' 1/n cancels in the quotient; the inverse needs it.
    for (int i = 0; i < n; ++i) {
        left[i] /= static_cast<float>(n);
        right[i] /= static_cast<float>(n);
    }

    const int onset = EarlierOnset(FindPeakOnset(left, n, 10), FindPeakOnset(right, n, 10), n);
    if (onset > kOnsetPosition) {
        RotateArrayLeft(left, n, onset - kOnsetPosition);
        RotateArrayLeft(right, n, onset - kOnsetPosition);
    }

    const float leftScale = PirInputCalibration(device, 0);
    const float rightScale =
        PirInputCalibration(device, 1) / static_cast<float>(std::pow(10.0, channelDifferenceDb / 20.0));
    for (int i = 0; i < n; ++i) {
        left[i] *= leftScale;
        right[i] *= rightScale;
    }
}
