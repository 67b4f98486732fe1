// impedance/ZcvCurve.cpp — curves and .zcv records.
#include "impedance/ZcvCurve.h"

#include <algorithm>

// Moves points and fields between .zcv records and fixed-size curves, and appends a file's points
// to callers' vectors. Here the count comes from the frequency vector alone, so the caller must
// pass three vectors of that same length, at most kImpCurveMaxPoints.
void ApplyZcvContents(const ZcvContents& contents, CImpCurve& curve) {
    const int count = static_cast<int>(contents.frequency.size());
    curve.count = count;
    curve.cursor = contents.cursor;
    curve.fftSize = contents.fftSize;
    curve.sampleRate = contents.sampleRate;
    std::copy_n(contents.frequency.data(), count, curve.frequency);
    std::copy_n(contents.magnitude.data(), count, curve.magnitude);
    std::copy_n(contents.phase.data(), count, curve.phase);
}

ZcvContents ZcvContentsOf(const CImpCurve& curve, const std::string& notes) {
    ZcvContents contents;
    // A count outside the arrays is pulled into range before it forms the end pointers: -3 gives
    // empty vectors.
    const int count = std::clamp(curve.count, 0, kImpCurveMaxPoints);
    contents.cursor = curve.cursor;
    contents.fftSize = curve.fftSize;
    contents.sampleRate = curve.sampleRate;
    contents.frequency.assign(curve.frequency, curve.frequency + count);
    contents.magnitude.assign(curve.magnitude, curve.magnitude + count);
    contents.phase.assign(curve.phase, curve.phase + count);
    contents.notes = notes;
    return contents;
}

bool ReadZcvCurve(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes,
                  std::vector<float>& phases) {
    ZcvContents contents;
    if (!ReadZcvCurveFile(path, "Can't open: " + path + "!", "This is not proper ZCV file", contents))
        return false;
    // Points go in only after the whole read has succeeded, behind whatever the three vectors
    // already hold.
    frequencies.insert(frequencies.end(), contents.frequency.begin(), contents.frequency.end());
    magnitudes.insert(magnitudes.end(), contents.magnitude.begin(), contents.magnitude.end());
    phases.insert(phases.end(), contents.phase.begin(), contents.phase.end());
    return true;
}
