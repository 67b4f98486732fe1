// ir/StepResponse.h — the step response of an impulse response by running summation, its
// overlay, its text and CSV exports and what its graph shows, in numbers (no wx).
#pragma once

#include "ir/RecordGraphModel.h"

#include <string>
#include <vector>

struct StepResult {
    int impulsePeakIndex = 0; // first of the largest |h|
    int stepPeakIndex = 0;    // where |step| is largest (0 when it never exceeds 0)
    float stepPeak = 0.0625f; // largest |step|, at least 0.0625
    int startIndex = 0;       // the sum starts here; the samples before it are 0
};

// step[i] = h[s] + ... + h[i] in single precision, with s the cursor when it lies after
// sample 0 and before the impulse peak, else 0. step needs n floats.
StepResult ComputeStepResponse(const float* h, int n, int cursor, float* step);

// The first sample shown after a computation: the impulse peak itself when it lies later
// than n/2 - 300, otherwise 300 samples before the step peak (when that peak lies after
// sample 300 and in the first half), else 0.
int StepFirstShownSample(int impulsePeakIndex, int stepPeakIndex, int n);

// The process-wide step response kept as overlay.
struct StepOverlayTag;
using StepOverlay = ProcessOverlay<StepOverlayTag>;

// The lines of the "stepresp" exports (no line ends): a text file, or CSV lines before the
// decimal-separator localisation. The step response is in the units of the impulse
// response (full scale 1.0).
std::vector<std::string> StepExportLines(const float* step, int count, int sampleRate, bool csv);

// What the step-response graph shows: the step array (owned), its overlay and the start
// of the view.
class StepGraphModel : public RecordGraphModel {
public:
    StepGraphModel();

    // Computes the step response of the record and resets view, gain, offset, cursor and
    // marker; zoom from the stored samples per pixel and pixels per sample.
    void SetRecord(const float* samples, int count, int sampleRate, int headerCursor, int storedSamplesPerPixel,
                   int storedPixelsPerSample);
    const std::vector<float>& Step() const { return step_; }
    const StepResult& Result() const { return result_; }

    // The overlay is drawn only when it was taken at the response's sampling rate, from the
    // same first index, and stops where its samples end.
    bool OverlayDrawable() const;
    void BuildOverlayCurve(std::vector<IntPoint>& points) const;

private:
    std::vector<float> step_;
    StepResult result_;
};
