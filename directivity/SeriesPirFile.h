// directivity/SeriesPirFile.h — reading one response of a series for the directivity data
// and the group export, with their own refusals (no wx).
#pragma once

#include <string>
#include <vector>

#include "core/PirHeader.h"

// Reads the header and samples of a .pir file. Refuses, after saying why, a file that
// cannot be opened, a wrong signature, the old layout, a newer version, and a header that
// is short or holds no samples, more than 0x80000 samples or no sampling rate (every
// spectrum would divide by them).
bool ReadSeriesPirFile(const std::string& path, PirHeader* header, std::vector<float>* samples);
