// ir/NoiseMeasurement.cpp — the periodic-noise measurement without its window.
#include "ir/NoiseMeasurement.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "audio/SoundEngine.h"
#include "core/SampleBuffers.h"
#include "dsp/Fft.h"
#include "dsp/FirFilter.h"
#include "dsp/Random.h"
#include "dsp/SpectrumUtils.h"
#include "ir/PirMeasCommon.h"

namespace {

// Measures an impulse response with looped periodic noise, from building the noise period to the
// calibrated result. BeginRecord fixes the header and clears the counts, the noise plays,
// SettlingWait gives the delay and StartRecordingPart opens the input; each arriving block goes to
// OnBlockReady, and Finish turns the sums into the response. In the time domain the engine sums
// periods in the capture buffers, while in the frequency domain AccumulateBlock adds spectra in
// the record buffers. The buffers are shared by the process, so generating noise and holding a
// result exclude each other.
constexpr float kPeakFloor = 1e-5f;
// Lower bound for the power a spectrum is divided by; a bin without energy in the denominator
// would otherwise divide by zero.
constexpr float kPowerFloor = 1e-20f;

}  // namespace

float ParsePinkCutoff(const std::string& text, bool* limited) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    if (p < end && *p == '+') ++p;
    double value = 0;
    const auto parsed = std::from_chars(p, end, value);
    if (parsed.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: only the side of the range matters.
        const std::string token(p, parsed.ptr);
        // from_chars leaves value untouched when out of range, so the exponent's sign decides:
        // "1e-999" becomes 0 and ends at 20, "1e999" becomes 1e9 and ends at 2000.
        const auto e = token.find_first_of("eE");
        const bool tiny = e != std::string::npos && e + 1 < token.size() && token[e + 1] == '-';
        value = tiny ? 0.0 : *p == '-' ? -1e9 : 1e9;
    } else if (parsed.ec != std::errc() || std::isnan(value)) {
        value = 0;  // no number
    }
    const float hz = float(std::clamp(value, double(kPinkCutoffMin), double(kPinkCutoffMax)));
    // Compared with the parsed value: "5000" gives 2000 and "abc" gives 20 by way of 0, and both
    // report true.
    if (limited) *limited = double(hz) != value;
    return hz;
}

std::string PinkCutoffText(float hz) {
    char text[32];
    // The width pads short numbers, so 20 becomes three blanks and "20"; ParsePinkCutoff skips
    // those blanks when the text is read back.
    std::snprintf(text, sizeof text, "%5.0f", double(hz));
    return text;
}

int NoiseExcitationType(int spectrum) { return spectrum <= 0 ? 3 : spectrum == 1 ? 4 : 5; }

int NoiseExcitationVariant(int spectrum) { return spectrum >= 2 ? spectrum - 2 : 0; }

void GenerateNoisePeriod(const PirMeasurementSettings& s, float* out) {
    // Level and pink cut-off are not arguments of the builders, so they have to be set before the
    // builder runs.
    SetGenAmplitude(s.OutScale, s.OutVolume);
    const int n = s.Length;
    if (s.NoiseSpectrum <= 0) {
        GenerateWhitePn(n, out, GetGeneratorWorkBuffer());
    } else if (s.NoiseSpectrum == 1) {
        SetPinkCutoff(s.PinkCutOff);
        GeneratePinkPn(n, out, float(s.SampleRate), GetGeneratorWorkBuffer());
    } else {
        GenerateSpeechPn(n, out, s.SampleRate, s.NoiseSpectrum - 2, GetGeneratorWorkBuffer());
    }
}

int StartNoiseExcitation(const PirMeasurementSettings& s) {
    // The loop plays straight from the excitation buffer: it must stop before the buffer
    // is rewritten.
    SoundCloseOutputIfOpen();
    float* excitation = GetExcitationBuffer();
    GenerateNoisePeriod(s, excitation);
    if (SoundPlayLoop(2, GetDeviceSettings()->PcmFormat, excitation, s.Length, s.SampleRate) != 1) {
        SoundCloseOutputIfOpen();  // opened but not started
        return 0;
    }
    return 1;
}

int PlayNoiseExcitation(const PirMeasurementSettings& s) {
    if (!StartNoiseExcitation(s)) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kExcitationLeadMs));
    return 1;
}

float NoiseCalibration(const DeviceSettings& device, int inputChannel, bool dualChannel, bool invert) {
    float c;
    if (!dualChannel)
        c = PirInputCalibration(device, inputChannel);
    else if (inputChannel == 0)
        c = (device.ExtRightGain / device.ExtLeftGain) * (device.LineInFSmV / device.RightLineInFSmV);
    else
        c = (device.ExtLeftGain / device.ExtRightGain) * (device.RightLineInFSmV / device.LineInFSmV);
    return invert ? -c : c;
}

int PlaceSingleChannelResponse(float* response, int n) {
    const int d = FindPeakOnset(response, n, 10);
    // The rotation is circular, so no sample is lost: an onset at 1000 turns left by 700, one at
    // 50 turns right by 250, and both land on 300.
    if (d > kNoiseImpulsePosition)
        RotateArrayLeft(response, n, d - kNoiseImpulsePosition);
    else if (d < kNoiseImpulsePosition)
        RotateArrayRight(response, n, kNoiseImpulsePosition - d);
    return d;
}

NoiseRecorder::NoiseRecorder(PirMeasResult& result)
    : Settings(*GetPirMeasurementSettings()),
      result_(result),
      leftCapture_(GetLeftCaptureBuffer()),
      rightCapture_(GetRightCaptureBuffer()),
      crossSum_(GetLeftRecordBuffer()),
      powerSum_(GetRightRecordBuffer()),
      excitation_(GetExcitationBuffer()) {}

int NoiseRecorder::PlayNoise() {
    // Cleared before the start is tried, because the period is generated, and the old response
    // overwritten, even when the output then fails to open.
    result_.ResultReady = 0;
    return PlayNoiseExcitation(Settings);
}

int NoiseRecorder::StartNoise() {
    result_.ResultReady = 0;
    return StartNoiseExcitation(Settings);
}

int NoiseRecorder::StartRecord(bool outputPlays, const DeviceSettings& device) {
    // BeginRecord must come first: SettlingWait reads the length and rate from the header it
    // fills.
    BeginRecord(device);
    if (!outputPlays && !PlayNoise()) return -1;
    return SettlingWait(device);
}

void NoiseRecorder::BeginRecord(const DeviceSettings& device) {
    SoundCloseInputIfOpen();

    PirHeader& h = result_.ResultHeader;
    h.RecordKind = kRecordImpulseResponse;
    h.SampleRate = Settings.SampleRate;
    h.SampleRateKHz = float(Settings.SampleRate) / 1000.0f;
    // Later steps take length and rate from the header, so the recording and Finish agree on them.
    h.NumSamples = Settings.Length;
    h.NumAverages = Settings.NumAverages;
    h.MeasuredFlag = 1;
    h.DualChFilter = 0;
    h.ExcitationType = NoiseExcitationType(Settings.NoiseSpectrum);
    h.ExcitationVariant = NoiseExcitationVariant(Settings.NoiseSpectrum);
    h.InputDevice = device.UseMic ? 1 : 0;
    h.Sensitivity = device.UseMic ? device.MicSens / 1000.0f : 1.0f;

    BlockCount = 0;
    StopRequested = false;
    result_.MaxLeftPeak = result_.MaxRightPeak = kPeakFloor;
}

int NoiseRecorder::SettlingWait(const DeviceSettings& device) {
    const PirHeader& h = result_.ResultHeader;
    const int wait = PirSettlingWaitMs(device.ADDAtransientsIdx, h.NumSamples, h.SampleRateKHz, FirstRecordWait != 0);
    // The flag serves one wait; the next recording gets the ordinary wait unless the page raises
    // it again.
    FirstRecordWait = 0;
    return wait;
}

int NoiseRecorder::StartRecordingPart(const DeviceSettings& device, wxWindow* window) {
    const PirHeader& h = result_.ResultHeader;
    if (FrequencyDomain())
        return SoundStartCapture(h.NumSamples, 2, h.SampleRate, device.PcmFormat, window, 0, 1, 0.0);
    return SoundBeginAveraging(device.PcmFormat, &h, window);
}

bool NoiseRecorder::OnBlockReady(const DeviceSettings& device, wxWindow* window) {
    // Counted before summing, since the accumulators receive the number of the current block,
    // starting at 1.
    ++BlockCount;
    if (!FrequencyDomain()) return false;  // the engine goes on averaging
    if (SumBlock()) return true;
    // A block of silence would only dilute the sums: when the next block cannot start,
    // the blocks already summed make the response.
    if (!PlayNoise()) return true;
    return StartRecordingPart(device, window) != 1;
}

bool NoiseRecorder::SumBlock() {
    // Both streams are closed before the transforms overwrite the capture buffers in place.
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    AccumulateBlock();
    // Tested after the block is summed, so a stop request still keeps the block in progress. With
    // 4 averages the third block returns false and the fourth true.
    return BlockCount >= Settings.NumAverages || StopRequested;
}

void NoiseRecorder::AccumulateBlock() {
    const int n = result_.ResultHeader.NumSamples;
    float* primary = Settings.InputChannel == 1 ? rightCapture_ : leftCapture_;
    float* reference = Settings.InputChannel == 1 ? leftCapture_ : rightCapture_;
    RealFft(reference, n);
    RealFft(primary, n);
    AccumulateCrossSpectrum(BlockCount, n, reference, primary, crossSum_);
    // Only the reference's power is summed: noise in the primary that is unrelated to the
    // reference averages out of the cross spectrum and never enters the divisor.
    AccumulatePowerSpectrum(BlockCount, n, reference, powerSum_, kPowerFloor);
}

void NoiseRecorder::OnPeakLevel(float& left, float& right) {
    // Written back through the references, so the caller also sees the raised values.
    left = std::max(left, kPeakFloor);
    right = std::max(right, kPeakFloor);
    result_.MaxLeftPeak = std::max(result_.MaxLeftPeak, left);
    result_.MaxRightPeak = std::max(result_.MaxRightPeak, right);
}

void NoiseRecorder::Finish(const DeviceSettings& device) {
    PirHeader& h = result_.ResultHeader;
    const int n = h.NumSamples;
    const int m = n / 2;
    const bool dual = Settings.DualChannel != 0;
    float* primary = Settings.InputChannel == 1 ? rightCapture_ : leftCapture_;
    float* reference = Settings.InputChannel == 1 ? leftCapture_ : rightCapture_;
    float* out = result_.ResultSamples;

    if (FrequencyDomain()) {
        // H = sum conj(X) Y / sum |X|^2, bin by bin; the power sums were floored.
        out[0] = 0;
        for (int i = 1; i < m; ++i) {
            out[2 * i] = crossSum_[2 * i] / powerSum_[i];
            out[2 * i + 1] = crossSum_[2 * i + 1] / powerSum_[i];
        }
        // The loop fills out[2] to out[n-1]; out[1] is the slot left over and takes the real part
        // of the last bin. For n = 8 that is out[6].
        out[1] = out[2 * (m - 1)];
    } else {
        if (BlockCount > 1) {
            // The captures hold sums of BlockCount periods. Without a second channel they are
            // divided by a single played period, so the sums must become means first.
            const float scale = 1.0f / float(BlockCount);
            for (int k = 0; k < n; ++k) leftCapture_[k] *= scale;
            for (int k = 0; k < n; ++k) rightCapture_[k] *= scale;
        }
        float* denominator = dual ? reference : excitation_;
        // Both transforms work in place, so this branch uses up its input and cannot be run again
        // on the same capture.
        RealFft(primary, n);
        RealFft(denominator, n);
        DivideSpectra(n, denominator, primary, out, kPowerFloor);
    }
    RealIfft(out, n);
    const float inverseN = 1.0f / float(n);
    for (int k = 0; k < n; ++k) out[k] *= inverseN;
    // The count really summed replaces the requested one, as a stop can end the measurement early.
    h.NumAverages = BlockCount;

    if (dual) {
        if (Settings.FilterDualChannel) {
            // The reference capture is no longer needed once the spectra are divided, so it serves
            // as the filter's input copy.
            std::copy(out, out + n, reference);
            FirLowpassCircular(reference, out, n, h.SampleRate);
            RotateArrayRight(out, n, kNoiseFilteredShift);
        } else {
            // Sample 0 moves to 300 and the end of the buffer comes before it, so what precedes
            // zero delay stays visible. No onset is searched, which preserves the delay between
            // the channels.
            RotateArrayRight(out, n, kNoiseImpulsePosition);
        }
        h.RecordKind = kRecordDualChannelResponse;
    } else {
        PlaceSingleChannelResponse(out, n);
        h.RecordKind = kRecordImpulseResponse;
    }

    const float c = NoiseCalibration(device, Settings.InputChannel == 1 ? 1 : 0, dual, Settings.InvertPhase != 0);
    for (int k = 0; k < n; ++k) out[k] *= c;

    // Set last, when samples and header are complete.
    result_.ResultReady = 1;
}
