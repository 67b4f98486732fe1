// spl/OctaveSplExport.h — the octave SPL record as text: the fixed-width and CSV tables of
// the record beside the shown overlays, and the file-information report.
#pragma once

#include <string>
#include <vector>

class COctaveSplData;

// The lines (without line ends) of the text table: the record's column, then one column per
// overlay in the order given.
std::vector<std::string> OctaveSplTextLines(const COctaveSplData& record,
                                            const std::vector<const COctaveSplData*>& overlays);
// The same as CSV, before the decimal-separator localisation.
std::vector<std::string> OctaveSplCsvLines(const COctaveSplData& record,
                                           const std::vector<const COctaveSplData*>& overlays);
// Writes the table with CR LF line ends (CSV lines localised); "Can't create the file" and
// false when the file cannot be written.
bool ExportOctaveSplText(const std::string& path, const COctaveSplData& record,
                         const std::vector<const COctaveSplData*>& overlays);
bool ExportOctaveSplCsv(const std::string& path, const COctaveSplData& record,
                        const std::vector<const COctaveSplData*>& overlays);

// "Integration time: Slow" (Fast, Impulse by their exact times, else "%.2f s") and CR LF,
// as the meters' file-information reports give it.
std::string IntegrationTimeReportLine(double seconds);

// The file-information report of the record, lines joined by CR LF, the last without one.
std::string OctaveSplInfoReport(const COctaveSplData& record);
