// directivity/DirectivityPlotSteps.h — the arithmetic behind the directivity plot window's
// spins and texts: range, band and top-division steps, the window titles and the file
// information text (no wx).
#pragma once

#include "directivity/DirectivityData.h"

#include <string>

inline constexpr float kDirectivityRangeStep = 5;
inline constexpr float kDirectivityRangeMax = 80;
inline constexpr float kPolarFrequencyMin = 1;
inline constexpr float kPolarFrequencyMax = 100000;

// The range spin: a negative step adds 5 dB while the range is below 80, a positive one
// takes 5 dB off while it is at least 10.
float StepDirectivityRange(float range, int step);
// The frequency spin from the band nearest `frequency`: a negative step to the next higher
// band (up to the last), a positive one to the next lower (down to the first). -1 for a set
// without bands.
int StepPolarBand(const CDirectivityData& data, float frequency, int step);
// The top-division spin: down by one for a step of zero or less, up by one otherwise, within 0 .. 2.
int StepTopDivision(int topDivision, int step);
// "Ref->0dB" switches the top division between 1 (from 0) and 0 (from anything else).
int ToggledTopDivision(int topDivision);

// The window titles after saving and after loading.
std::string DirectivitySavedTitle(const std::string& fileName);
std::string DirectivityLoadedTitle(const std::string& fileName);
// Name and extension of a path.
std::string FileNameOfPath(const std::string& path);

// The "File Info" text: the count, angle span and smoothing, or "Empty".
std::string DifInfoText(const CDirectivityData& data);
