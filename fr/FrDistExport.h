// fr/FrDistExport.h — the "mag-dist" exports of the frequency response with distortion: every
// grid point with its magnitude and as many distortion columns as exist there, as
// percentages of the fundamental or as relative levels in dB (no wx).
#pragma once

#include <string>
#include <vector>

struct FrDistCurves;

// The lines of the text or CSV export (the writer ends each with "\r\n" and localises CSV).
std::vector<std::string> FrDistExportLines(const FrDistCurves& curves, bool csv, bool percent);
