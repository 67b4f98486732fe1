// directivity/DirectivityExports.cpp — the polar and directivity text and CSV exports.
#include <cmath>
#include <fstream>

#include "directivity/DirectivityData.h"
#include "platform/UserMessages.h"
#include "platform/CLocaleText.h"
#include "ui/TextHelpers.h"

namespace {

// The separator goes before each value, so a line never ends with one; the pad after the angle
// only widens the first column of the text layout.
struct ExportStyle {
    const char* separator;  // before each value: "  " or ", "
    const char* anglePad;   // after the angle: "   " or ""
};
constexpr ExportStyle kText{"  ", "   "};
constexpr ExportStyle kCsv{", ", ""};

// Works on its own copy of the lines because localising rewrites them in place. Binary mode keeps
// every line end a single line feed on all platforms.
bool WriteLines(const std::string& path, std::vector<std::string> lines, bool csv) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        ShowMessage("Can't create the file");
        return false;
    }
    for (std::string& line : lines) {
        if (csv)
            LocalizeCsvLine(line);
        file << line << '\n';
    }
    // A write error the stream has already noted also gives false, but without a message; only a
    // failed opening is announced here.
    return static_cast<bool>(file);
}

// Per angle, the curve's values at the band positions.
std::vector<std::string> PolarLines(const CDirectivityData& set, const int* positions, int bandCount,
                                    const char* heading, const ExportStyle& style) {
    std::vector<std::string> lines;
    std::string header = heading;
    for (int i = 0; i < bandCount; ++i)
        header += style.separator + CFormat("%8.2f", set.Frequencies[positions[i]]);
    lines.push_back(header);
    // Each curve is read at the same positions as the header, without a bounds check, so every
    // curve must reach the highest band position.
    for (int j = 0; j < set.AngleCount(); ++j) {
        std::string line = CFormat("%5.1f", set.Angles[j]) + style.anglePad;
        for (int i = 0; i < bandCount; ++i)
            line += style.separator + CFormat("%8.2f", set.Curves[j][positions[i]]);
        lines.push_back(line);
    }
    return lines;
}

// Q and the beamwidth are derived band data, so the bands must have been computed first. A band
// left at Q 0 prints a DI of -200.00, while Q = 10 prints 10.00.
std::vector<std::string> DiLines(const CDirectivityData& set, bool csv) {
    std::vector<std::string> lines;
    lines.push_back(csv ? "F(Hz), Q, DI, Angle(-6dB)" : "   F(Hz)       Q      DI   Angle(-6dB)");
    const char* format = csv ? "%8.2f, %6.2f, %6.2f, %6.2f" : "%8.2f  %6.2f  %6.2f   %6.2f";
    for (int i = 0; i < set.ThirdOctaveCount; ++i)
        lines.push_back(CFormat(format, set.BandFrequency[i], set.Q[i], DirectivityIndexDb(set.Q[i]), set.Beamwidth[i]));
    // The empty entry makes the file end with a blank line after the last band.
    lines.emplace_back();
    return lines;
}

} // namespace

bool CDirectivityData::ExportPolar3Text(const std::string& path) const {
    std::vector<std::string> lines = PolarLines(*this, ThirdOctavePositions, ThirdOctaveCount, "deg/freq", kText);
    // Only the text form gets this title; the CSV form starts at its heading, so its first row
    // names the columns.
    lines.insert(lines.begin(), "* 1/3 octave polar data");
    return WriteLines(path, lines, false);
}

bool CDirectivityData::ExportPolar1Text(const std::string& path) const {
    return WriteLines(path, PolarLines(*this, OctavePositions, OctaveCount, "deg/freq ", kText), false);
}

bool CDirectivityData::ExportDiText(const std::string& path) const { return WriteLines(path, DiLines(*this, false), false); }

bool CDirectivityData::ExportPolar3Csv(const std::string& path) const {
    return WriteLines(path, PolarLines(*this, ThirdOctavePositions, ThirdOctaveCount, "deg/freq", kCsv), true);
}

bool CDirectivityData::ExportPolar1Csv(const std::string& path) const {
    return WriteLines(path, PolarLines(*this, OctavePositions, OctaveCount, "deg/freq ", kCsv), true);
}

bool CDirectivityData::ExportDiCsv(const std::string& path) const { return WriteLines(path, DiLines(*this, true), true); }
