// analyser/RtaExport.h — the spectrum views' curves as text and CSV export lines (no wx).
#pragma once

#include "analyser/RtaModel.h"

#include <string>
#include <vector>

// A spectrum curve as a view shows it: per DFT bin on the linear and logarithmic axes
// (axis type 0, 1: levels of bins 1 .. bins-1), else the points of its fractional-octave
// axis (2 smoothing, 3 bands).
struct SpectrumCurveExport {
    int AxisType = 1;
    int BandsPerOctave = 3;
    const CLogFreqAxis* Axis = nullptr;
    int Bins = 0; // N/2
    float SampleRate = 0;
    float Df = 0;
    const float* Levels = nullptr;
};
// The lines of a spectrum view's text or CSV export (before the decimal-separator
// localisation); no line ends.
std::vector<std::string> SpectrumExportLines(const SpectrumCurveExport& curve, bool csv);

// The lines of the text export ("spectrum.txt"): the DFT levels on the linear and
// logarithmic axes, the points of the smoothing or band axis otherwise. No line ends.
std::vector<std::string> RtaTextExportLines(const RtaModel& model);
// The lines of the CSV export ("spectrum.csv"), before the decimal-separator localisation.
std::vector<std::string> RtaCsvExportLines(const RtaModel& model);

// Writes the text or CSV export to `path` (CSV lines localised for the decimal separator).
// False, with nothing written, when the file cannot be created.
bool WriteRtaExport(const std::string& path, const RtaModel& model, bool csv);
