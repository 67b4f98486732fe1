// analyser/TfExport.h — the dual-channel view's text ("tf2.txt") and CSV ("tf2.csv")
// exports, by axis type and chart mode (no wx).
#pragma once

#include "analyser/CtfModel.h"

#include <string>
#include <vector>

// The lines of each export, without line ends; CSV lines before the decimal-separator
// localisation. Numbers are written in the "C" locale.
std::vector<std::string> TfTextExportLines(const CtfModel& model);
std::vector<std::string> TfCsvExportLines(const CtfModel& model);

// Writes an export to `path`, "\r\n" after each line, CSV lines localised last. False,
// with nothing written, when the file cannot be created.
bool WriteTfExport(const std::string& path, const CtfModel& model, bool csv);
