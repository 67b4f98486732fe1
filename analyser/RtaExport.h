// analyser/RtaExport.h — the analyser spectrum as text and CSV export lines (no wx).
#pragma once

#include "analyser/RtaModel.h"

#include <string>
#include <vector>

// The lines of the text export ("spectrum.txt"): the DFT levels on the linear and
// logarithmic axes, the points of the smoothing or band axis otherwise. No line ends.
std::vector<std::string> RtaTextExportLines(const RtaModel& model);
// The lines of the CSV export ("spectrum.csv"), before the decimal-separator localisation.
std::vector<std::string> RtaCsvExportLines(const RtaModel& model);

// Writes the text or CSV export to `path` (CSV lines localised for the decimal separator).
// False, with nothing written, when the file cannot be created.
bool WriteRtaExport(const std::string& path, const RtaModel& model, bool csv);
