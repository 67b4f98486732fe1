// steppedsine/TarviExports.h — the five text exports of a stepped-sine record: magnitude and
// phase (commented text, plain FRD, CSV) and magnitude with distortion (text, CSV).
#pragma once

#include "steppedsine/TarviData.h"

#include <string>

enum class TarviExport { MagnPhaseTxt, MagnPhaseFrd, MagnDistTxt, MagnPhaseCsv, MagnDistCsv };

struct TarviExportFormat {
    int commandId;
    const char* defaultName;
    const char* extension;
    const char* filter;  // the description, then the pattern
};
const TarviExportFormat& GetTarviExportFormat(TarviExport kind);

// The whole file: numbers in the "C" locale, lines ended by CR LF, CSV lines localised with
// `decimalSeparator` (',' turns commas into semicolons and points into commas). Magnitudes
// carry the record's level offset in `units` (the view's rule), and the distortion columns
// are percentages of the fundamental.
std::string TarviExportText(TarviExport kind, const TarviData& record, int units, int decimalSeparator);

// Writes the text; shows "Cant create file" and returns false when the file cannot be made.
bool WriteTarviExport(const std::string& path, const std::string& text);
