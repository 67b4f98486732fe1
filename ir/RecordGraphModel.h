// ir/RecordGraphModel.h — what the graphs over one impulse-response record share, in numbers
// (no wx): the process-wide overlay copy, the Home key and the stored zoom, and the lines of
// their text and CSV exports.
#pragma once

#include "ui/GraphModel.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// printf with '.' as the decimal point whatever the user's locale; exports localise CSV
// lines themselves when they are written.
std::string FormatInCLocale(const char* format, ...);

// A copy of a record taken as overlay; it outlives the window that took it, so it returns
// over the next record of the same sampling rate.
class RecordCopy {
public:
    // Copies `count` samples; when the copy cannot be allocated shows "Memory allocation
    // failed!" and leaves the copy empty.
    void Assign(const float* samples, int count, int sampleRate);
    void Free();
    const float* Samples() const { return samples_.get(); }
    int Count() const { return count_; }
    int SampleRate() const { return sampleRate_; }
    // Whether there is a copy taken at `sampleRate`.
    bool DrawableAt(int sampleRate) const { return samples_ && count_ > 0 && sampleRate_ == sampleRate; }

private:
    std::unique_ptr<float[]> samples_;
    int count_ = 0;
    int sampleRate_ = 0;
};

// One process-wide overlay per kind of graph (the tag tells them apart).
template <typename Tag>
struct ProcessOverlay {
    static void Assign(const float* samples, int count, int sampleRate) { Copy().Assign(samples, count, sampleRate); }
    static void Free() { Copy().Free(); }
    static const float* Samples() { return Copy().Samples(); }
    static int Count() { return Copy().Count(); }
    static int SampleRate() { return Copy().SampleRate(); }
    static bool DrawableAt(int sampleRate) { return Copy().DrawableAt(sampleRate); }

private:
    static RecordCopy& Copy() {
        static RecordCopy copy;
        return copy;
    }
};

// A graph over a measured impulse response: the measurement puts the impulse at sample 300.
class RecordGraphModel : public GraphModel {
public:
    // Home puts the cursor (with Ctrl the marker) on sample 300; true when handled.
    bool OnHomeKey(bool ctrl);

protected:
    // The zoom stored when the last window of this kind closed: samples per pixel (at least
    // 1), and pixels per sample (1 .. kMaxPixelsPerSample) only when not decimating.
    void RestoreZoom(int storedSamplesPerPixel, int storedPixelsPerSample);
};

// How a two-column export looks. A text export starts with `title` (when given); both
// give the number of samples, the sampling rate, the full scale in volts (when given) and
// `columns`, then a row a sample: "%E" and `valueFormat`, apart by a tab or by ", ".
struct RecordExportLayout {
    const char* title = nullptr;
    bool hasFullScale = false;
    double fullScale = 0;
    const char* columns = "";
    const char* valueFormat = "%E";
};

// The lines (no line ends) of an export of `count` rows; row(i) gives the two numbers of
// row i. CSV lines are given before the decimal-separator localisation.
std::vector<std::string> RecordExportLines(const RecordExportLayout& layout, int count, int sampleRate, bool csv,
                                           const std::function<std::pair<double, double>(int)>& row);

// The time of sample i in seconds, with the sampling period rounded to single precision
// first, as the read-outs use it; 0 without a sampling rate.
double ExportSampleTime(int i, int sampleRate);
