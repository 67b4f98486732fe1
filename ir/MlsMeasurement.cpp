// ir/MlsMeasurement.cpp — the MLS measurement without its window.
#include "ir/MlsMeasurement.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "audio/SoundEngine.h"
#include "core/SampleBuffers.h"
#include "dsp/Mls.h"
#include "dsp/Random.h"
#include "platform/UserMessages.h"

namespace {

// Plays a looped MLS and turns the summed recording of it into an impulse response. A run goes
// through BeginRecord, the playback, SettlingWait and BeginAveraging, then OnBlockReady for each
// summed period, and ends in Finish; StartRecord joins the first three. BeginRecord fills the
// result header that the later steps read, so it must come first. BlockCount carries the number of
// periods to Finish, which divides by it.
constexpr float kPeakFloor = 1e-5f;

// The format number is the sample size in bytes, except 5, which takes 4 bytes. The message
// therefore reports 16 bits for format 2 and 32 bits for format 5.
int BytesPerSample(int format) { return format == 5 ? 4 : format; }

}  // namespace

int StartMlsExcitation(const PirMeasurementSettings* settings) {
    SoundCloseOutputIfOpen();
    const DeviceSettings* device = GetDeviceSettings();
    const int format = device->PcmFormat;
    if (SoundQueryOutputFormat(2, format, settings->SampleRate, 0) != 0) {
        char text[128];
        std::snprintf(text, sizeof text, "MM device absent or unsuported format: %dHz, %d bits", settings->SampleRate,
                      BytesPerSample(format) * 8);
        ShowMessage(text);
        return 0;
    }
    SetGenAmplitude(settings->OutScale, settings->OutVolume);
    float* excitation = GetExcitationBuffer();
    MlsGenerate(settings->MlsLength, excitation);
    return SoundPlayLoop(2, format, excitation, settings->MlsLength, settings->SampleRate) == 1 ? 1 : 0;
}

int PlayMlsExcitation(const PirMeasurementSettings* settings) {
    if (!StartMlsExcitation(settings)) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kExcitationLeadMs));
    return 1;
}

// The strict comparisons keep the first of equal values. For {0, 0.5, -0.8, 0.2} the result is 2,
// as 0.8 exceeds 0.5; at equal magnitude the positive peak wins. An empty or all-zero response
// gives 0.
int ReferencePeakIndex(const float* reference, int count) {
    float greatest = 0, mostNegative = 0;
    int greatestAt = 0, mostNegativeAt = 0;
    for (int k = 0; k < count; ++k) {
        if (reference[k] > greatest) {
            greatest = reference[k];
            greatestAt = k;
        }
        if (reference[k] < mostNegative) {
            mostNegative = reference[k];
            mostNegativeAt = k;
        }
    }
    return -mostNegative > greatest ? mostNegativeAt : greatestAt;
}

// The result lies within 0 .. count - 1 for an index inside the response. With 32,767 samples, d =
// 100 gives 200, and d = 1000 gives 32,067: 1000 + 32,067 wraps round to 300.
int PlacementShift(int d, int count) {
    return d <= kMlsImpulsePosition ? kMlsImpulsePosition - d : count - d + kMlsImpulsePosition;
}

// The settings are copied here, so later changes to the live record do not reach this object until
// Settings is assigned. The result is held by reference and must outlive the recorder.
MlsRecorder::MlsRecorder(PirMeasResult& result, float* referenceBuffer)
    : Settings(*GetPirMeasurementSettings()), result_(result), reference_(referenceBuffer) {}

int MlsRecorder::StartRecord(bool outputPlays, const DeviceSettings& device) {
    BeginRecord(device);
    // A failed start returns before SettlingWait, so FirstRecordWait stays set for the next
    // attempt.
    if (!outputPlays && !PlayMlsExcitation(&Settings)) return -1;
    return SettlingWait(device);
}

void MlsRecorder::BeginRecord(const DeviceSettings& device) {
    SoundCloseInputIfOpen();

    PirHeader& h = result_.ResultHeader;
    h.SampleRate = Settings.SampleRate;
    h.SampleRateKHz = float(Settings.SampleRate) / 1000.0f;
    h.NumSamples = Settings.MlsLength;
    h.NumAverages = Settings.NumAverages;
    h.RecordKind = kRecordImpulseResponse;
    h.MeasuredFlag = 1;
    h.DualChFilter = 0;
    h.ExcitationType = 12;  // MLS
    h.InputDevice = device.UseMic ? 1 : 0;
    h.Sensitivity = device.UseMic ? device.MicSens / 1000.0f : 1.0f;

    // The maxima need this reset for each recording, because OnPeakLevel can only raise them.
    result_.MaxLeftPeak = result_.MaxRightPeak = kPeakFloor;
}

// Clears FirstRecordWait as it reads it, so call it once per recording: a second call would return
// the wait of a later recording.
int MlsRecorder::SettlingWait(const DeviceSettings& device) {
    const PirHeader& h = result_.ResultHeader;
    const int wait = PirSettlingWaitMs(device.ADDAtransientsIdx, h.NumSamples, h.SampleRateKHz, FirstRecordWait != 0);
    FirstRecordWait = 0;
    return wait;
}

int MlsRecorder::BeginAveraging(const DeviceSettings& device, wxWindow* window) {
    BlockCount = 0;
    return SoundBeginAveraging(device.PcmFormat, &result_.ResultHeader, window);
}

// Both arguments are changed in place, so the caller goes on with the raised levels.
void MlsRecorder::OnPeakLevel(float& left, float& right) {
    left = std::max(left, kPeakFloor);
    right = std::max(right, kPeakFloor);
    result_.MaxLeftPeak = std::max(result_.MaxLeftPeak, left);
    result_.MaxRightPeak = std::max(result_.MaxRightPeak, right);
}

// With 4 whole periods and 1000 samples of a fifth, the first 1000 sums hold five periods and are
// multiplied by 4/5. All sums then stand for 4 periods, and BlockCount becomes 4 to match.
bool MlsRecorder::TakeCutShort(float* leftSums, float* rightSums, int wholePeriods, int partialSamples) {
    if (wholePeriods < 1) return false;
    // The MLS repeats, so every period adds the same response at a sample: a sample's sum
    // over one period more is scaled to what the whole periods alone summed there.
    const int n = std::min(partialSamples, result_.ResultHeader.NumSamples);
    const float scale = float(wholePeriods) / float(wholePeriods + 1);
    for (int k = 0; k < n; ++k) {
        leftSums[k] *= scale;
        rightSums[k] *= scale;
    }
    BlockCount = wholePeriods;
    return true;
}

int MlsRecorder::Finish(const float* leftSums, const float* rightSums, float* work, const DeviceSettings& device) {
    PirHeader& h = result_.ResultHeader;
    const int n = h.NumSamples;
    int count = BlockCount;
    if (count == 0) {
        ShowMessage("Something wrong with averaging!");
        count = 1;
    }

    // Channel 0 makes the left input the primary one and any other value the right; the opposite
    // input becomes the reference.
    const int primary = Settings.InputChannel == 0 ? 0 : 1;
    const float* primarySums = primary == 0 ? leftSums : rightSums;
    const float* referenceSums = primary == 0 ? rightSums : leftSums;
    float* result = result_.ResultSamples;
    if (count > 1) {
        for (int k = 0; k < n; ++k) result[k] = primarySums[k] / float(count);
        for (int k = 0; k < n; ++k) reference_[k] = referenceSums[k] / float(count);
    } else {
        std::copy(primarySums, primarySums + n, result);
        std::copy(referenceSums, referenceSums + n, reference_);
    }
    if (Settings.InvertPhase)
        for (int k = 0; k < n; ++k) result[k] = -result[k];
    h.NumAverages = count;

    MlsDeconvolve(result, work, n);
    // Only the primary response is calibrated. The reference serves here just to locate the main
    // impulse, which a scale factor would not move.
    const float calibration = PirInputCalibration(device, primary);
    for (int k = 0; k < n; ++k) result[k] *= calibration;

    int d;
    if (Settings.DualChannel) {
        MlsDeconvolve(reference_, work, n);
        if (Settings.InvertPhase)
            for (int k = 0; k < n; ++k) reference_[k] = -reference_[k];
        // The main impulse, also a negative one, is taken from the reference response
        // alone: the reference is the direct electrical path whose timing the placement
        // must keep, and the primary (acoustic) response may well have its largest
        // excursion in a reflection or with the opposite polarity.
        d = ReferencePeakIndex(reference_, n);
    } else {
        // Without a reference channel, the position has to come from the measured response itself.
        d = FindPeakOnset(result, n, 10);
    }
    // Rotates the result alone; the reference buffer keeps its own timing. The returned d is the
    // position before this rotation.
    RotateArrayRight(result, n, PlacementShift(d, n));

    result_.ResultReady = 1;
    return d;
}
