// spl/ThirdOctSplExport.h — the third-octave SPL graph's text and CSV exports: the band levels
// or the specific loudness of the live record and of each shown overlay, then the wideband
// level and the loudness of each.
#pragma once

#include "spl/ThirdOctSplData.h"

#include <string>
#include <vector>

// The lines (without line ends, CSV lines not yet localised). Only shown overlays get columns,
// and the summary lines carry a value for exactly those, so that every value stands under its
// own overlay's column.
std::vector<std::string> ThirdOctSplExportLines(const CThirdOctSplData& record,
                                                const std::vector<const CThirdOctSplData*>& shownOverlays,
                                                bool specificMode, bool csv);
// Writes an export of the record and the shown overlays of the set; "Can't create the file"
// when it cannot.
bool ExportThirdOctSpl(const std::string& path, const CThirdOctSplData& record, bool specificMode, bool csv);

// The file-information report of the record, lines ending in CR LF: wideband level,
// integration time, loudness in sone and phon, then each band's centre and level.
std::string ThirdOctSplInfoReport(const CThirdOctSplData& record);
