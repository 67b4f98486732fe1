// ir/RecordSpectrum.cpp — the power spectrum of a stretch of a signal record.
#include "ir/RecordSpectrum.h"

#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "dsp/Fft.h"
#include "dsp/SpectrumUtils.h"
#include "dsp/WindowFunctions.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The transforms run over the generator work buffer; the analysis settings never give
// another length than a power of two within it.
constexpr int kMaxRecordFft = 0x80000;

}  // namespace

// Lists the start of each half-overlapping segment for ComputeRecordPowerSpectrum. With length 11
// and n 4 the loop gives 0, 2, 4 and 6, and the closing segment at 7 makes five. With length 10
// the loop's 6 already ends at the last sample, so four remain.
int RecordSegmentOffsets(int length, int n, int* offsets, int maxOffsets) {
    // A stretch of exactly n samples gives no offsets either, as the caller handles it with one
    // transform. An n below 2 would make the step n / 2 zero.
    if (n < 2 || length <= n)
        return 0;
    int count = 0;
    int offset = 0;
    for (; offset + n <= length && count < maxOffsets; offset += n / 2)
        offsets[count++] = offset;
    // A last segment ending at the stretch's end, unless the one before ends there already:
    // the same samples twice would weigh them double in the mean.
    const int last = length - n;
    if (count < maxOffsets && (count == 0 || offsets[count - 1] != last))
        offsets[count++] = last;
    return count;
}

int ComputeRecordPowerSpectrum(const float* stretch, int length, int n, int windowType, float* scratch,
                               float* power) {
    if (!stretch || !scratch || !power || !IsPow2(n) || n < 4 || n > kMaxRecordFft || length < 1)
        return 0;
    // The window covers only the real samples, not the zeros behind them, so that its falling end
    // meets the end of the data.
    if (length <= n) {
        std::memcpy(scratch, stretch, sizeof(float) * std::size_t(length));
        // The scratch buffer may hold anything from earlier use, and the transform reads all n
        // floats of it.
        std::fill(scratch + length, scratch + n, 0.0f);
        ApplyWindow(windowType, scratch, length);
        RealFft(scratch, n);
        PowerSpectrum(n, scratch, power, kRecordSpectrumFloor);
        return 1;
    }
    // At most 2 length / n + 2 segments; the record holds at most 0x80000 samples.
    const int maxSegments = 2 * (length / n) + 2;
    // The bound leaves room for the closing segment: length 11 and n 4 give 6 places, of which 5
    // are used.
    std::vector<int> offsets(static_cast<std::size_t>(maxSegments));
    const int count = RecordSegmentOffsets(length, n, offsets.data(), maxSegments);
    for (int k = 0; k < count; ++k) {
        // Each segment is copied afresh from the stretch, because windowing and transform
        // overwrite scratch while the next segment needs half of the same samples untouched.
        std::memcpy(scratch, stretch + offsets[std::size_t(k)], sizeof(float) * std::size_t(n));
        ApplyWindow(windowType, scratch, n);
        RealFft(scratch, n);
        // The segment number counts from 1. Nothing clears power beforehand, so the mean has to
        // start with the call for segment 1.
        AveragePowerSpectrum(k + 1, n, scratch, power, kRecordSpectrumFloor);
    }
    return count;
}

// The dual-gate flag is cleared before the checks, so it stays cleared after a refusal, whereas
// GateLength changes only on success.
bool SelectRecordStretch(const GateSource& source, PirAnalysisSettings& settings, int* start, int* length) {
    settings.DualGate = 0;
    const int n = settings.FftLength;
    // The inner max keeps the upper limit at 0 for an empty record, since clamp needs limits in
    // order.
    const int cursor = std::clamp(source.cursor, 0, std::max(source.count - 1, 0));
    const bool hasMarker = source.marker >= 0 && source.marker < source.count;
    // The later of the two positions is not part of the stretch: cursor 100 and marker 400 give
    // samples 100 to 399. Nothing caps the span at the FFT length, since longer stretches are
    // averaged.
    if (hasMarker) {
        *start = std::min(cursor, source.marker);
        *length = std::abs(source.marker - cursor);
        if (*length < settings.MinGatedLength || *length < 1) {
            char text[64];
            std::snprintf(text, sizeof text, "Error:Gated length < %d samples", settings.MinGatedLength);
            ShowMessage(text);
            return false;
        }
    } else {
        if (source.count - cursor < n) {
            ShowMessage("FFT length exceeds number of samples");
            return false;
        }
        *start = cursor;
        *length = n;
    }
    settings.GateLength = *length;
    return true;
}

// Stored types 0 and 1 become 2 for the smoothed command, while 2 and above become 1 for the
// other. A type already on the wanted side is kept.
int RecordSpectrumAxisType(int storedAxisType, bool smoothedCommand) {
    if (smoothedCommand)
        return std::max(storedAxisType, 2);
    return std::min(storedAxisType, 1);
}

bool PrepareRecordSpectrum(const GateSource& source, PirAnalysisSettings& settings, bool smoothedCommand,
                           float* scratch, float* power) {
    if (!source.samples || !IsPow2(settings.FftLength) || settings.FftLength > kMaxRecordFft)
        return false;
    int start = 0;
    int length = 0;
    if (!SelectRecordStretch(source, settings, &start, &length))
        return false;
    // The selected stretch lies inside the record, so the pointer and length can be passed on
    // without another check.
    if (ComputeRecordPowerSpectrum(source.samples + start, length, settings.FftLength, settings.SpectrumWindow,
                                   scratch, power) == 0)
        return false;
    TranViewSettings& view = *GetTranViewSettings();
    // Set last, so that a refused command leaves the stored axis type alone.
    view.FrAxisType = RecordSpectrumAxisType(view.FrAxisType, smoothedCommand);
    return true;
}
