// ir/SweepMeasurement.cpp — the sweep measurement without its window.
#include "ir/SweepMeasurement.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/SoundEngine.h"
#include "core/SampleBuffers.h"
#include "dsp/Fft.h"
#include "dsp/FirFilter.h"
#include "dsp/Random.h"
#include "dsp/SpectrumUtils.h"

namespace {

constexpr float kPeakFloor = 1e-5f;
// Single channel: the sweep's own spectrum is the denominator; only bins it leaves
// practically empty are held at this power.
constexpr float kSweepSpectrumFloor = 1e-20f;
// Dual channel: the reference spectrum is measured, so its floor follows its strongest bin.
constexpr float kReferenceFloorRatio = 1e-14f;

void Scale(float* values, int count, float factor) {
    for (int k = 0; k < count; ++k) values[k] *= factor;
}

}  // namespace

int SweepSettlingMs(int addaTransientsIdx) {
    const int ms = addaTransientsIdx * 300;
    return ms == 0 ? 200 : ms;
}

int DualChannelFadeBins(int sampleRate, int m) {
    const float binHz = float(sampleRate) / float(m);
    return int(5.0f / (binHz * 0.5f) + 0.5f);
}

float DualChannelFadeWeight(int bin, int fadeBins) {
    const float half = (1.0f - std::cos(2.0f * kPiF * float(bin) / float(2 * fadeBins - 1))) * 0.5f;
    return half * half;
}

float SweepCalibration(const DeviceSettings& device, int inputChannel, bool dualChannel) {
    if (dualChannel) {
        if (inputChannel == 0)
            return (device.ExtRightGain / device.ExtLeftGain) * (device.LineInFSmV / device.RightLineInFSmV);
        return (device.ExtLeftGain / device.ExtRightGain) * (device.RightLineInFSmV / device.LineInFSmV);
    }
    if (inputChannel == 0)
        return device.LineInFSmV / device.LineOutFSmV / (device.ExtLeftGain * device.PowerAmpGain);
    return device.RightLineInFSmV / device.LineOutFSmV / (device.ExtRightGain * device.PowerAmpGain);
}

SweepRecorder::SweepRecorder(PirMeasResult& result) : Settings(*GetPirMeasurementSettings()), result_(result) {}

int SweepRecorder::StartRecord(bool outputPlays, const DeviceSettings& device, wxWindow* window) {
    BeginRecord(outputPlays, device);
    if (FirstRecordWait) {
        // Silence out, input monitored: the converters settle before the first sweep.
        SoundMonitorInputWithSilence(SweepSettlingMs(device.ADDAtransientsIdx), 1, device.PcmFormat,
                                     Settings.SampleRate, window);
        FirstRecordWait = 0;
    }
    return StartMeasuring(device, window);
}

void SweepRecorder::BeginRecord(bool outputPlays, const DeviceSettings& device) {
    SoundCloseInputIfOpen();
    if (outputPlays) SoundCloseOutputIfOpen();

    PirHeader& h = result_.ResultHeader;
    h.RecordKind = kRecordImpulseResponse;
    h.SampleRate = Settings.SampleRate;
    h.SampleRateKHz = float(Settings.SampleRate) / 1000.0f;
    h.NumSamples = Settings.Length;
    h.NumAverages = Settings.SweepAverages;
    h.DualChFilter = Settings.FilterDualChannel;
    h.MeasuredFlag = 1;
    h.ExcitationType = Settings.LogFrSweep ? 14 : 13;
    h.ExcitationVariant = kSweepExcitationVariant;
    h.InputDevice = device.UseMic ? 1 : 0;
    h.Sensitivity = device.UseMic ? device.MicSens / 1000.0f : 1.0f;
}

int SweepRecorder::StartMeasuring(const DeviceSettings& device, wxWindow* window) {
    PirHeader& h = result_.ResultHeader;
    result_.MaxLeftPeak = result_.MaxRightPeak = kPeakFloor;
    // The sweep's RMS follows the generator amplitude; twice the MLS's level scale.
    SetGenAmplitude(2.0f * Settings.OutScale, Settings.OutVolume);
    BlockCount = 1;
    return SoundMeasureResponse(device.PcmFormat, &h, window, Settings.SpeechActivation);
}

void SweepRecorder::OnPeakLevel(float& left, float& right) {
    left = std::max(left, kPeakFloor);
    right = std::max(right, kPeakFloor);
    result_.MaxLeftPeak = std::max(result_.MaxLeftPeak, left);
    result_.MaxRightPeak = std::max(result_.MaxRightPeak, right);
}

void SweepRecorder::Finish(float* leftSums, float* rightSums, float* excitation, const DeviceSettings& device) {
    PirHeader& h = result_.ResultHeader;
    const int n = h.NumSamples;
    const int m = 2 * n;
    if (BlockCount > 1) {
        Scale(leftSums, m, 1.0f / float(BlockCount));
        Scale(rightSums, m, 1.0f / float(BlockCount));
    }

    const int primaryChannel = Settings.InputChannel == 0 ? 0 : 1;
    float* primary = primaryChannel == 0 ? leftSums : rightSums;
    float* reference = primaryChannel == 0 ? rightSums : leftSums;
    const bool dual = Settings.DualChannel != 0;

    RealFft(reference, m);
    RealFft(primary, m);
    RealFft(excitation, m);

    float* response = result_.ResultSamples;
    if (dual) {
        // Below about 10 Hz the reference carries little but noise; fading both spectra
        // there lets the floor, not the noise, decide those bins of the quotient.
        const int fadeBins = DualChannelFadeBins(h.SampleRate, m);
        for (int i = 1; i < fadeBins && i < n; ++i) {
            const float w = DualChannelFadeWeight(i, fadeBins);
            primary[2 * i] *= w;
            primary[2 * i + 1] *= w;
            reference[2 * i] *= w;
            reference[2 * i + 1] *= w;
        }
        float strongest = 0;
        for (int i = 1; i < n; ++i)
            strongest = std::max(strongest, reference[2 * i] * reference[2 * i] + reference[2 * i + 1] * reference[2 * i + 1]);
        // A reference input that delivered digital silence has no strongest bin; the
        // sweep's own floor then keeps the quotient at zero rather than 0/0.
        DivideSpectra(m, reference, primary, response, std::max(kReferenceFloorRatio * strongest, kSweepSpectrumFloor));
    } else {
        DivideSpectra(m, excitation, primary, response, kSweepSpectrumFloor);
    }
    h.NumAverages = BlockCount;

    RealIfft(response, m);
    Scale(response, m, 1.0f / float(m));

    Place(response, n, reference);

    h.RecordKind = dual ? kRecordDualChannelResponse : kRecordImpulseResponse;
    float calibration = SweepCalibration(device, primaryChannel, dual);
    if (Settings.InvertPhase) calibration = -calibration;
    Scale(response, n, calibration);

    result_.ResultReady = 1;
}

// The response lies in 2n samples; what a measurement keeps is the first n.
void SweepRecorder::Place(float* response, int n, float* reference) {
    const int m = 2 * n;
    if (Settings.DualChannel) {
        // The quotient has the reference's delay removed: the impulse is at 0, its
        // leading part at the end of the period, and both move behind sample 300.
        if (Settings.FilterDualChannel) {
            std::memcpy(reference, response, sizeof(float) * std::size_t(m));
            FirLowpassCircular(reference, response, m, result_.ResultHeader.SampleRate);
            RotateArrayRight(response, m, kSweepFilteredShift);
        } else {
            RotateArrayRight(response, m, kSweepImpulsePosition);
        }
        return;
    }
    if (Settings.CentrePeak) {
        // The peak goes to the middle of the kept samples, with what precedes it (the
        // harmonics of a logarithmic sweep) in front of it.
        const int peak = FindPeakIndex(response, n);
        if (peak < m / 4) RotateArrayRight(response, m, m / 4 - peak);
        return;
    }
    const int onset = FindPeakOnset(response, n, 10);
    if (onset > kSweepImpulsePosition) {
        const int shift = onset - kSweepImpulsePosition;
        std::memmove(response, response + shift, sizeof(float) * std::size_t(n));
    } else if (onset < kSweepImpulsePosition) {
        const int shift = kSweepImpulsePosition - onset;
        std::memmove(response + shift, response, sizeof(float) * std::size_t(n - shift));
        std::fill(response, response + shift, 0.0f);
    }
}
