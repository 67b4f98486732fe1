// fr/FrDistExport.cpp — the rows of the distortion exports.
#include "fr/FrDistExport.h"

#include "fr/FrDistAnalysis.h"

#include <cstdio>

namespace {

// Builds the text and CSV rows of a distortion export. A header chosen by format and unit comes
// first, then one row per grid point, in which Append formats each number onto the growing line.
// The unit flag picks both the heading and the conversion of the harmonics, so the two agree.
std::string Header(bool csv, bool percent) {
    if (csv)
        return percent ? "Frequency(Hz), Magn(dB), D2(%), D3(%), D4(%)" : "Frequency(Hz), Magn(dB), D2(dB), D3(dB), D4(dB)";
    return percent ? "Frequency(Hz)   Magn(dB)\t    D2(%)\t    D3(%)\t    D4(%)"
                   : "Frequency(Hz)   Magn(dB)\t    D2(dB)\t    D3(dB)\t    D4(dB)";
}

void Append(std::string& line, const char* format, float value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    line += text;
}

}  // namespace

std::vector<std::string> FrDistExportLines(const FrDistCurves& curves, bool csv, bool percent) {
    std::vector<std::string> lines{Header(csv, percent)};
    const char* separator = csv ? ", " : "\t";
    const char* distortionFormat = percent ? "%.6f" : "%8.2f";
    const std::vector<float>& grid = curves.grid;
    const std::vector<float>& magnitude = curves.Curve(1);
    for (int i = 0; i < curves.Points(); ++i) {
        std::string line;
        Append(line, "%9.3f", grid[i]);
        line += separator;
        Append(line, "%8.2f", magnitude[i]);
        // Harmonic curves can end before the magnitude curve. The loop stops at the first one that
        // has ended, so a later harmonic never slides into an earlier column; such rows are simply
        // shorter.
        for (int k = 2; k <= 4 && i < curves.HarmonicCount(k); ++k) {
            const float harmonic = curves.Curve(k)[i];
            line += separator;
            Append(line, distortionFormat,
                   percent ? HarmonicPercent(harmonic, magnitude[i]) : HarmonicRelativeDb(harmonic, magnitude[i]));
        }
        lines.push_back(line);
    }
    return lines;
}
