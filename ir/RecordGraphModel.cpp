// ir/RecordGraphModel.cpp — overlay copy, Home key, stored zoom and export lines of the
// record graphs.
#include "ir/RecordGraphModel.h"

#include "platform/UserMessages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <new>

// Formats the text of record exports and keeps the sample copy and view limits that the record
// graphs use. FormatInCLocale switches the calling thread to the "C" numeric locale only around
// vsnprintf and then restores the previous one, cutting its result at 127 characters.
// RecordExportLines sends its number lines through it, while the title and column heading go in as
// given. RecordCopy owns its samples and is either empty or complete.
std::string FormatInCLocale(const char* format, ...) {
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(cLocale);
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    uselocale(previous);
    return text;
}

// The old copy is released first, so null, non-positive or failed input leaves none; `samples`
// must therefore not point into this copy.
void RecordCopy::Assign(const float* samples, int count, int sampleRate) {
    samples_.reset();
    count_ = 0;
    if (!samples || count <= 0)
        return;
    samples_.reset(new (std::nothrow) float[static_cast<std::size_t>(count)]);
    if (!samples_) {
        ShowMessage("Memory allocation failed!");
        return;
    }
    std::copy(samples, samples + count, samples_.get());
    count_ = count;
    sampleRate_ = sampleRate;
}

void RecordCopy::Free() {
    samples_.reset();
    count_ = 0;
}

bool RecordGraphModel::OnHomeKey(bool ctrl) {
    if (ctrl)
        SetMarker(300);
    else
        SetCursor(300);
    return true;
}

// Stored values 4 and 3 give 4 and 1, because only an undecimated view may widen its samples.
void RecordGraphModel::RestoreZoom(int storedSamplesPerPixel, int storedPixelsPerSample) {
    samplesPerPixel_ = std::max(storedSamplesPerPixel, 1);
    pixelsPerSample_ = samplesPerPixel_ > 1 ? 1 : std::clamp(storedPixelsPerSample, 1, kMaxPixelsPerSample);
}

std::vector<std::string> RecordExportLines(const RecordExportLayout& layout, int count, int sampleRate, bool csv,
                                           const std::function<std::pair<double, double>(int)>& row) {
    count = std::max(count, 0);
    std::vector<std::string> lines;
    // Five more than the rows: title, count, rate, full scale and columns.
    lines.reserve(static_cast<std::size_t>(count) + 5);
    if (!csv && layout.title)
        lines.push_back(layout.title);
    lines.push_back(FormatInCLocale(csv ? "NumSamples, %d" : "NumSamples = %d", count));
    lines.push_back(FormatInCLocale(csv ? "SamplingRate(Hz), %d" : "SamplingRate = %d Hz", sampleRate));
    if (layout.hasFullScale)
        lines.push_back(FormatInCLocale(csv ? "FullScale(V), %f" : "FullScale = %f V", layout.fullScale));
    lines.push_back(layout.columns);
    // With the default `valueFormat` a CSV row uses "%E, %E"; `valueFormat` must consume exactly
    // one double.
    const std::string format = std::string("%E") + (csv ? ", " : "\t") + layout.valueFormat;
    for (int i = 0; i < count; ++i) {
        const std::pair<double, double> values = row(i);
        lines.push_back(FormatInCLocale(format.c_str(), values.first, values.second));
    }
    return lines;
}

// The product is rounded to float too: sample 300 at 48000 Hz gives about 0.00625.
double ExportSampleTime(int i, int sampleRate) {
    const float period = sampleRate > 0 ? 1.0f / static_cast<float>(sampleRate) : 0.0f;
    return static_cast<double>(static_cast<float>(i) * period);
}
