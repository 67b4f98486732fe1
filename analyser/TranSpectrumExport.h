// analyser/TranSpectrumExport.h — the text and CSV exports of a signal record's spectrum:
// the curve as shown (compensated when compensation is on), never the overlay (no wx).
#pragma once

#include "analyser/TranSpectrumModel.h"

#include <string>
#include <vector>

std::vector<std::string> TranSpectrumExportLines(const TranSpectrumModel& model, bool csv);
// Writes the export to `path` ("\r\n" line ends, CSV lines localised for the decimal
// separator). False, with nothing written, when the file cannot be created.
bool WriteTranSpectrumExport(const std::string& path, const TranSpectrumModel& model, bool csv);
