// directivity/SeriesPirFile.h — reading one response of a series for the directivity data
// and the group export, with their own refusals (no wx).
#pragma once

#include <string>
#include <vector>

#include "core/PirHeader.h"

// Reads the header and samples of a .pir file. Refuses, after saying why, a file that
// cannot be opened, a wrong signature, the old layout, a newer version, a header that is
// short or that the .pir codec finds unusable (sample count, rate, sensitivity: every
// spectrum and level divides by them), and samples the .pir codec finds unusable (not
// finite, or beyond kMaxSampleMagnitude, where their power spectrum would overflow).
bool ReadSeriesPirFile(const std::string& path, PirHeader* header, std::vector<float>* samples);
