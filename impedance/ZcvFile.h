// impedance/ZcvFile.h — the .zcv impedance-curve file: its two layouts, read whole into
// temporaries and checked before anything is kept; only the current layout is written.
#pragma once

#include "impedance/ImpCurve.h"

#include <iosfwd>
#include <string>
#include <vector>

enum class ZcvLayout { Current, Old };

enum class ZcvReadResult {
    Ok,
    NotZcv,      // neither magic
    NotProper,   // a count or notes length out of range, a value that is not finite, a short file
};

struct ZcvContents {
    ZcvLayout layout = ZcvLayout::Current;
    int cursor = 0;   // 0 when the file's cursor lies outside its points
    int fftSize = 0;
    float sampleRate = 0;
    std::vector<float> frequency, magnitude, phase;
    bool hasNotes = false;  // the old layout has none
    std::string notes;      // bytes as stored (Windows-1252)
};

// Reads a whole file of either layout (`withNotes` false: the current layout's notes are
// not read, as for an overlay).
ZcvReadResult ReadZcvContents(std::istream& in, ZcvContents& contents, bool withNotes = true);
// Writes the current layout: magic, version 257, reserved 0, the points and the notes.
bool WriteZcvFile(std::ostream& out, const CImpCurve& curve, const std::string& notes);

// Puts read contents into a curve (count, cursor, FFT size, rate, points).
void ApplyZcvContents(const ZcvContents& contents, CImpCurve& curve);

// The curve reader other programs use for overlays and targets: current layout only,
// appends the points to the three arrays. Shows "Can't open: <path>!" or
// "This is not proper ZCV file" and returns false, the arrays untouched, on failure.
bool ReadZcvCurve(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes,
                  std::vector<float>& phases);
