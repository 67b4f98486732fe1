// impedance/ZcvCurve.h — the impedance program's curves to and from the .zcv record
// (core/ZcvFile.h), and its reader of a file's points for a target.
#pragma once

#include "core/ZcvFile.h"
#include "impedance/ImpCurve.h"

#include <string>
#include <vector>

static_assert(kImpCurveMaxPoints == kZcvMaxPoints, "a curve holds every point a .zcv file may hold");

// Puts a read record into a curve (count, cursor, FFT size, rate, points).
void ApplyZcvContents(const ZcvContents& contents, CImpCurve& curve);
// The record the document writes: the curve's points and fields and the notes.
ZcvContents ZcvContentsOf(const CImpCurve& curve, const std::string& notes);

// Appends the points of a current-layout file with at least one point to the three arrays.
// Shows "Can't open: <path>!" or "This is not proper ZCV file" and returns false, the
// arrays untouched, on failure.
bool ReadZcvCurve(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes,
                  std::vector<float>& phases);
