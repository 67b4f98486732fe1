// analyser/CorrExport.h — the single-channel view's text ("tf1.txt") and CSV ("tf1.csv")
// exports of the displayed curve, by axis type (no wx).
#pragma once

#include "analyser/CorrModel.h"

#include <string>
#include <vector>

// The lines of each export, without line ends; CSV lines before the decimal-separator
// localisation. Numbers are written in the "C" locale.
std::vector<std::string> CorrTextExportLines(const CorrModel& model);
std::vector<std::string> CorrCsvExportLines(const CorrModel& model);

// Writes an export to `path`, "\r\n" after each line, CSV lines localised last. False,
// with nothing written, when the file cannot be created.
bool WriteCorrExport(const std::string& path, const CorrModel& model, bool csv);
