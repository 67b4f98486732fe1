// fr/FrExport.h — what the smoothed frequency-response graph writes: its curve as text,
// CSV, plain FRD and a third-octave table, and its visible overlays one file each (no wx).
#pragma once

#include <string>
#include <vector>

class FrGraphModel;

// The lines of each export (each is written with "\r\n"; CSV lines are localised by the
// writer). The third-octave table is only for 1/3-octave smoothing: otherwise there is no
// export at all (false), and kinds 2 and 4 give an empty table.
std::vector<std::string> FrTextExportLines(const FrGraphModel& graph);
std::vector<std::string> FrCsvExportLines(const FrGraphModel& graph);
std::vector<std::string> FrFrdExportLines(const FrGraphModel& graph);
bool FrThirdOctaveExportLines(const FrGraphModel& graph, std::vector<std::string>* lines);

// Writes lines to `path`; false after "Cant create file".
bool WriteFrExport(const std::string& path, const std::vector<std::string>& lines, bool csv);

// Writes each visible overlay of the graph's plot kind to `folder` as "Ovr<k>-<name>.txt",
// k counting the visible ones in array order; the first file that fails ends it. None
// visible: "At least one overlay should be visible!".
bool ExportOverlaysText(const FrGraphModel& graph, const std::string& folder);
