// spl/ThirdOctSplExport.cpp — the third-octave SPL exports.
#include "spl/ThirdOctSplExport.h"

#include "platform/UserMessages.h"
#include "spl/OctaveSplExport.h"
#include "ui/TextHelpers.h"

#include <cstdio>

namespace {

// Turns a third-octave record into text: rows for the text and CSV exports, and a report for the
// information dialog. The row builder makes strings and touches no file; the export function gives
// it the overlays now shown and passes the result to the shared file writer. Numbers go through
// one printf-style helper with an 80-character buffer that cuts longer results, so each format
// given to it must take exactly one double.
std::string Formatted(const char* format, double value) {
    char text[80];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::vector<std::string> ThirdOctSplExportLines(const CThirdOctSplData& record,
                                                const std::vector<const CThirdOctSplData*>& shown, bool specificMode,
                                                bool csv) {
    const char* value = csv ? ", %7.2f" : "%7.2f";
    std::vector<std::string> lines;
    lines.push_back(specificMode ? (csv ? "Bark,   Ns" : "Bark    Ns") : (csv ? "F(Hz),   SPL" : "F(Hz)   SPL(dB)"));
    // Specific rows are tenths of a Bark, so k = 35 prints 3.5. Band rows follow the bandCount of
    // the record, not those of the overlays.
    const int rows = specificMode ? kSpecificLoudnessValues : record.bandCount;
    for (int k = 0; k < rows; ++k) {
        std::string line = Formatted("%7.1f", specificMode ? k / 10.0 : record.bandFreq[k]);
        line += Formatted(value, specificMode ? record.specificLoudness[k] : record.bandLevel[k]);
        // An overlay with fewer bands than the record gets -200 in the missing rows, so the
        // columns after it stay aligned.
        for (const CThirdOctSplData* o : shown)
            line += Formatted(value, specificMode ? o->specificLoudness[k] : k < o->bandCount ? o->bandLevel[k] : -200);
        lines.push_back(line);
    }
    std::string spl = Formatted(csv ? "SPL, %7.2f" : "SPL    %7.2f", record.widebandLevel);
    std::string loudness = Formatted(csv ? "N, %7.2f" : "N(Sone)%7.2f", record.loudness);
    for (const CThirdOctSplData* o : shown) {
        spl += Formatted(value, o->widebandLevel);
        loudness += Formatted(value, o->loudness);
    }
    lines.push_back(spl);
    lines.push_back(loudness);
    return lines;
}

bool ExportThirdOctSpl(const std::string& path, const CThirdOctSplData& record, bool specificMode, bool csv) {
    if (WriteExportFile(path, ThirdOctSplExportLines(record, GetThirdOctSplOverlays().Shown(), specificMode, csv), csv))
        return true;
    // The failure is reported here, so a caller that gets false need not show a message of its
    // own.
    ShowMessage("Can't create the file");
    return false;
}

std::string ThirdOctSplInfoReport(const CThirdOctSplData& r) {
    std::string text = Formatted("SPL = %7.2f (dB)\r\n", r.widebandLevel);
    text += IntegrationTimeReportLine(r.timeConstant);
    text += Formatted("Loudness N = %7.2f (Sone)\r\n", r.loudness);
    text += Formatted("Loudness level LN = %7.2f (Phon)\r\n", SoneToPhon(r.loudness));
    text += "Band(Hz) L(dB)\r\n";
    for (int k = 0; k < r.bandCount && k < kThirdOctBands; ++k)
        text += Formatted("%8.1f", r.bandFreq[k]) + Formatted("%7.2f\r\n", r.bandLevel[k]);
    return text;
}
