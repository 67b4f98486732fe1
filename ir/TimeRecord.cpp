// ir/TimeRecord.cpp — scaling, gate statistics, export and model of the time-record window.
#include "ir/TimeRecord.h"

#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "ir/RecordGraphModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Turns the analyser's last block into volts, a statistics text and export lines. The free
// functions work on their arguments alone, while TimeRecordModel supplies them with the block
// buffers and the state kept in the graph model. SetChannel chooses the buffer, limits the sample
// count and sets the scale, and GateStatistics and ExportLines rely on these, so it has to run
// before them.
float TimeRecordVoltsPerUnit(const AnalyzerParams& params, int channel) {
    const float fullScale = channel == 0 ? params.InFullScaleL : params.InFullScaleR;
    const float gain = channel == 0 ? params.ExtGainL : params.ExtGainR;
    return gain != 0 ? fullScale / gain : fullScale;
}

std::string TimeRecordGateStatistics(const float* data, int count, int cursor, int marker, float voltsPerUnit) {
    int from = 0;
    int n = count;
    const bool gated = marker >= 0;
    if (gated) {
        from = std::min(cursor, marker);
        // Both ends count, and either may come first: cursor 100 and marker 91 give from = 91 and
        // n = 10, the shortest gate accepted.
        n = std::abs(marker - cursor) + 1;
    }
    // Checked before any sample is read. A gate reaching past the block is refused too, which can
    // happen when a marker is kept while the block gets shorter.
    if (!data || n < 10 || from < 0 || from + n > count)
        return "Gate length short!";
    float peak = 0;
    float sum = 0;
    for (int i = from; i < from + n; ++i) {
        peak = std::max(peak, std::fabs(data[i]));
        sum += data[i] * data[i];
    }
    const float rms = std::sqrt(sum / static_cast<float>(n));
    // The peak is never below the RMS; a single-precision sum can round the ratio just
    // under 1, which would read "-0.0 dB".
    const float crest = rms > 0 ? std::max(peak / rms, 1.0f) : 1.0f;

    // Only the RMS needs the scale; in the crest factor it would cancel out.
    const double r = static_cast<double>(rms) * voltsPerUnit;
    struct Unit { double above; const char* name; double factor; };
    static const Unit units[] = {
        {1e6, "MV", 1e-6}, {1e3, "KV", 1e-3}, {1, "V ", 1}, {1e-3, "mV", 1e3}, {1e-6, "uV", 1e6}, {1e-9, "nV", 1e9},
    };
    // Stays in force for 1 nV and below, so a silent block reads 0.000 pV with a crest of 0.0 dB.
    const char* unit = "pV";
    double factor = 1e12;
    // The table runs from large to small and the first match wins, so its order matters. The
    // comparison is strict: 0.25 V reads 250.000 mV, and exactly 1 V reads 1000.000 mV.
    for (const Unit& u : units)
        if (r > u.above) {
            unit = u.name;
            factor = u.factor;
            break;
        }
    std::string text = FormatInCLocale(gated ? "Gated values:\nRMS = %.3f " : "RMS = %.3f ", r * factor);
    text += unit;
    text += FormatInCLocale("\nCrest = %.1f dB", 20.0 * std::log10(static_cast<double>(crest)));
    return text;
}

std::vector<std::string> TimeRecordExportLines(const float* left, const float* right, int count, int sampleRate,
                                               float voltsPerUnit) {
    RecordExportLayout layout;
    layout.title = "Time Record";
    layout.hasFullScale = true;
    layout.fullScale = voltsPerUnit;
    layout.columns = "Left(V)          Right(V)";
    // The lambda reads both channels at each index, so if either pointer is null the count passed
    // is 0.
    return RecordExportLines(layout, left && right ? count : 0, sampleRate, false, [&](int i) {
        return std::pair{static_cast<double>(left[i] * voltsPerUnit), static_cast<double>(right[i] * voltsPerUnit)};
    });
}

TimeRecordModel::TimeRecordModel() {
    Title = "Time record";
    YUnit = "V";
}

void TimeRecordModel::SetChannel(int channel, const AnalyzerParams& params, bool reset) {
    // Stored as given, while the buffer and the scale treat any value other than 0 as right.
    channel_ = channel;
    const float* data = channel == 0 ? GetLeftBlockBuffer() : GetRightBlockBuffer();
    // The block buffers hold at most kBlockBufferSamples; a longer FFT length in the
    // parameters must not read past them.
    const int count = std::clamp(params.FftLength, 0, kBlockBufferSamples);
    SetData(data, count, params.SampleRate, TimeRecordVoltsPerUnit(params, channel), reset);
    if (reset) {
        verticalScale_ = kMaxVerticalScale;
        verticalOffset_ = 0;
        cursorPixel_ = 0;
    }
}

std::string TimeRecordModel::GateStatistics() const {
    return TimeRecordGateStatistics(data_, count_, cursor_, marker_, voltsPerUnit_);
}

// Takes both buffers whichever channel is shown, with their contents at the time of the call; the
// count and scale come from the last SetChannel.
std::vector<std::string> TimeRecordModel::ExportLines() const {
    return TimeRecordExportLines(GetLeftBlockBuffer(), GetRightBlockBuffer(), count_, sampleRate_, voltsPerUnit_);
}
