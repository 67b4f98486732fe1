// steppedsine/TarviExports.cpp — the exports' headers, info block and value lines.
#include "steppedsine/TarviExports.h"

#include "platform/UserMessages.h"
#include "platform/CLocaleText.h"

#include <algorithm>
#include <fstream>

namespace {

// Builds the complete text of an export in memory and writes it to disk in a separate call.
// TarviExportText gathers newline-ended lines from the info block, units line, column header and
// one line per point, depending on the kind. A last pass then swaps the separators of CSV lines
// and turns each newline into CR LF. WriteTarviExport puts those bytes out unchanged, so
// everything about line ends and decimal signs must be settled before it is called.
bool IsCsv(TarviExport kind) { return kind == TarviExport::MagnPhaseCsv || kind == TarviExport::MagnDistCsv; }

// Changes the line in place, headers included; any separator other than ',' leaves it as it is.
void Localize(std::string& line, int separator) {
    if (separator != ',')
        return;
    // The field commas must go first: "1000.00, -3.250" becomes "1000.00; -3.250" and then
    // "1000,00; -3,250". In the other order the new decimal commas would turn into semicolons too.
    std::replace(line.begin(), line.end(), ',', ';');
    std::replace(line.begin(), line.end(), '.', ',');
}

// frequencyFormat is spliced into a printf format, so it must hold exactly one floating-point
// conversion, such as "%.2f".
std::string InfoBlock(const TarviData& r, const char* frequencyFormat) {
    // An empty record has no first or last point to read; both frequencies are then written as 0.
    const float first = r.count > 0 ? r.frequency[0] : 0.0f;
    const float last = r.count > 0 ? r.frequency[r.count - 1] : 0.0f;
    std::string text = "<Tarvi info>\n";
    text += CFormat((std::string("Start frequency: ") + frequencyFormat + "\n").c_str(), first);
    text += CFormat((std::string("Stop  frequency: ") + frequencyFormat + "\n\n").c_str(), last);
    text += CFormat("Frequency increment: 1/%d octave\n", r.resolution);
    text += CFormat("Num frequency points: %d\n", r.count);
    if (r.smoothing != 0)
        text += CFormat("Frequency smoothing: 1/%d octave\n", r.smoothing);
    text += CFormat("\nNum channels: %d\n\n", r.numChannels);
    // The factor 1000 turns the stored value into millivolts: 0.005 prints as "5.00 mV/Pa". The
    // line is added only when a microphone was used, for positions 1 and 2.
    const std::string sensitivity = CFormat("Microphone sensitivity: %.2f mV/Pa\n", r.micSensitivity * 1000.0);
    if (r.micPosition == 1)
        text += "Microphone measures system input\n" + sensitivity;
    else if (r.micPosition == 2)
        text += "Microphone measures system output\n" + sensitivity;
    else if (r.micPosition == 0)
        text += "Microphone not used\n";
    // Any value other than 1 and -1 counts as not applied.
    if (r.frCompState == 1)
        text += "FR compensation applied\n";
    else if (r.frCompState == -1)
        text += "FR compensation unknown\n";
    else
        text += "FR compensation not applied\n";
    text += "\n< Tarvi values >\n";
    return text;
}

// Position 0 gets the voltage unit and position 2 one of the pressure units; any other position
// gives an empty string and so adds no line.
std::string UnitsLine(const TarviData& r, int units) {
    if (r.micPosition == 0)
        return "dBV/V\n";
    if (r.micPosition != 2)
        return {};
    static const char* const lines[3] = {"Magnitude units: dB re 20 uPa/V\n", "Magnitude units: dB re 20 uPa/2.83V\n",
                                         "Magnitude units: dB re 1 Pa/V\n"};
    // Units outside 0 to 2 take the nearest entry, which keeps the index inside the table.
    return lines[std::clamp(units, 0, 2)];
}

// The number of distortion columns of the header: the largest harmonic the record has.
int HeaderHarmonics(const TarviData& r) {
    // Tested from the highest harmonic down, so the first hit decides. The result is never below
    // 2, which means the Dist2 and Dist3 columns are named even for a record without distortion
    // points.
    if (r.nD6plus > 0) return 5;
    if (r.nD5 > 0) return 4;
    if (r.nD4 > 0) return 3;
    return 2;
}

// The text headers begin with a newline to leave a blank line after the info block; the CSV
// headers are the first line of their file and have none.
std::string DistortionHeader(const TarviData& r, bool csv) {
    static const char* const txt[4] = {
        "\nFreq(Hz)\tMagn(dB)\t THD(%) \tDist2(%)\tDist3(%)\n",
        "\nFreq(Hz)\tMagn(dB)\t THD(%) \tDist2(%)\tDist3(%)\tDist4(%)\n",
        "\nFreq(Hz)\tMagn(dB)\t THD(%) \tDist2(%)\tDist3(%)\tDist4(%)\tDist5(%)\n",
        "\nFreq(Hz)\tMagn(dB)\t THD(%) \tDist2(%)\tDist3(%)\tDist4(%)\tDist5(%)\tDist6+(%)\n"};
    static const char* const comma[4] = {
        "Freq(Hz), Magn(dB), THD(%), Dist2(%), Dist3(%)\n",
        "Freq(Hz), Magn(dB), THD(%), Dist2(%), Dist3(%), Dist4(%)\n",
        "Freq(Hz), Magn(dB), THD(%), Dist2(%), Dist3(%), Dist4(%), Dist5(%)\n",
        "Freq(Hz), Magn(dB), THD(%),Dist2(%),Dist3(%),Dist4(%),Dist5(%),Dist6+(%)\n"};
    // Turns the 2 to 5 columns into table row 0 to 3: a record with nD4 above 0 but no nD5 or
    // nD6plus gives 3, hence row 1, which ends with Dist4.
    const int h = HeaderHarmonics(r) - 2;
    return csv ? comma[h] : txt[h];
}

// One point's line: as many percentages as the point has harmonics (none, THD and the 2nd,
// up to all five).
std::string DistortionLine(const TarviData& r, int i, float offset, bool csv) {
    const char* separator = csv ? ", " : "\t";
    std::string line = CFormat("%8.2f", r.frequency[i]) + separator +
                       CFormat(csv ? "%8.4f" : "%8.3f", r.magnitude[i] + offset);
    // nD2 also decides whether the THD is written; a point at or beyond it gets only frequency and
    // magnitude.
    if (i < r.nD2) {
        const float* percents[5] = {r.d2Percent, r.d3Percent, r.d4Percent, r.d5Percent, r.d6plusPercent};
        line += separator + CFormat("%8.5f", r.thdPercent[i]);
        // Stops at the first harmonic that does not reach this point, so the values written stay
        // under their own headings. The order of percents must match the index HarmonicCount
        // takes.
        for (int h = 0; h < 5 && i < r.HarmonicCount(h); ++h)
            line += separator + CFormat("%8.5f", percents[h][i]);
    }
    return line + "\n";
}

}  // namespace

const TarviExportFormat& GetTarviExportFormat(TarviExport kind) {
    // Indexed by the enum's value, so the rows must stay in the order in which TarviExport
    // declares its kinds.
    static const TarviExportFormat formats[5] = {
        {32834, "magn-ph.txt", "txt", "Txt Files (*.txt)|*.txt"},
        {32836, "mgph.frd", "frd", "FRD Text Files (*.frd)|*.frd"},
        {32833, "swp-dist.txt", "txt", "Txt Files (*.txt)|*.txt"},
        {32866, "magn-phase.csv", "csv", "CSV Excel Files (*.csv)|*.csv"},
        {32867, "magn-dist.csv", "csv", "CSV Excel Files (*.csv)|*.csv"},
    };
    return formats[static_cast<int>(kind)];
}

std::string TarviExportText(TarviExport kind, const TarviData& source, int units, int decimalSeparator) {
    // The percentages are worked out on a copy: exporting leaves the document as it is.
    TarviData r = source;
    const float offset = LevelOffset(r, units);
    const bool csv = IsCsv(kind);
    std::string lines;
    switch (kind) {
    case TarviExport::MagnPhaseTxt:
        // Assigns the heading and falls through to the FRD case, which appends the same point
        // lines; a plain FRD export arrives there with lines still empty.
        lines = InfoBlock(r, "%.2f") + UnitsLine(r, units) + "\nFreq(Hz)\t Magn(dB) \tPhase(deg)\n";
        [[fallthrough]];
    case TarviExport::MagnPhaseFrd:
        for (int i = 0; i < r.count; ++i)
            lines += CFormat("%8.2f\t%8.3f\t%8.2f\n", r.frequency[i], r.magnitude[i] + offset, r.phase[i]);
        break;
    case TarviExport::MagnPhaseCsv:
        lines = "Freq(Hz), Magn(dB), Phase(deg)\n";
        for (int i = 0; i < r.count; ++i)
            lines += CFormat("%8.2f, %8.3f, %8.2f\n", r.frequency[i], r.magnitude[i] + offset, r.phase[i]);
        break;
    case TarviExport::MagnDistTxt:
    case TarviExport::MagnDistCsv:
        // Must run before the point lines are built, as DistortionLine reads the percentages from
        // r.
        r.ComputePercentDistortion();
        if (!csv)
            lines = InfoBlock(r, "%.1f") + UnitsLine(r, units);
        lines += DistortionHeader(r, csv);
        for (int i = 0; i < r.count; ++i)
            lines += DistortionLine(r, i, offset, csv);
        break;
    }
    // Line by line: localisation (CSV only) and the CR LF ending.
    std::string text;
    // Takes one line per pass without its newline: "a\nb\n" becomes "a\r\nb\r\n", and the loop
    // ends when start reaches the size. Text after a last newline would be kept, but without an
    // added CR LF.
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos)
            end = lines.size();
        std::string line = lines.substr(start, end - start);
        if (csv)
            Localize(line, decimalSeparator);
        text += line;
        if (end < lines.size())
            text += "\r\n";
        start = end + 1;
    }
    return text;
}

bool WriteTarviExport(const std::string& path, const std::string& text) {
    // Binary mode keeps the stream from translating the newlines, which already carry their CR.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // The flush pushes out buffered bytes while the result can still be checked, so a failed write
    // brings the same message and false as a failed open.
    if (!out || !(out.flush())) {
        ShowMessage("Cant create file");
        return false;
    }
    return true;
}
