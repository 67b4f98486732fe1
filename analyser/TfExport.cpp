// analyser/TfExport.cpp — text and CSV exports of the dual-channel transfer function.
#include "analyser/TfExport.h"

#include "ui/TextHelpers.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Formats one line through a fixed buffer: anything past 255 characters is cut off, and the rest
// still ends in a terminator. The formats come from the ExportTexts tables at run time, so each
// caller must pass int for %d and double for %f or %.nf itself.
std::string Line(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

bool Octave(const CtfModel& m) { return m.AxisType() == kTfAxisSmoothing || m.AxisType() == kTfAxisBands; }

// Rows of the octave axes: centre and level, then the smoothed phase and coherence the
// chart mode asks for (smoothing axis only).
void AppendPoints(const CtfModel& m, std::vector<std::string>& lines) {
    const CBandAnalyzer& bands = m.Bands();
    const bool smoothing = m.AxisType() == kTfAxisSmoothing;
    for (int i = 0; i < bands.Count(); ++i) {
        std::string row = Line("%.3f, %.4f", double(bands.Centre(i)), double(bands.Value(i)));
        // Bit 1 of the chart mode adds the phase column and bit 2 the coherence, so mode 3 appends
        // both, phase first. The separators are commas here for the text export as well as for the
        // CSV.
        if (smoothing && (m.ChartMode() & 1))
            row += Line(", %.4f", double(m.SmoothedPhase()[i]));
        if (smoothing && (m.ChartMode() & 2))
            row += Line(", %.4f", double(m.SmoothedCoherence()[i]));
        lines.push_back(row);
    }
}

// Tests the same axis type and chart mode bits as AppendPoints, in the same order, so a column
// added to one needs its counterpart in the other.
std::string PointHeader(const CtfModel& m, const char* start) {
    std::string header = start;
    if (m.AxisType() == kTfAxisSmoothing) {
        if (m.ChartMode() & 1)
            header += ", Phase(deg)";
        if (m.ChartMode() & 2)
            header += "  Coherence";
    }
    return header;
}

// The texts of one export kind; the two kinds differ only in these.
struct ExportTexts {
    const char* binTitle;
    const char* binCount;
    // Picks the argument type that goes with the rate format: true passes an int for %d, false a
    // double for %f. The flag and the format must change together, since a mismatch is undefined
    // behaviour in the variadic call.
    bool rateAsInteger;
    const char* rate;
    // Indexed by the two chart mode bits: 0 magnitude only, 1 with phase, 2 with coherence, 3 with
    // both.
    const char* binHeaders[4];
    // Same index as the headers. The rows must hold 2, 3, 3 and 4 conversions, the number of
    // values the switch in ExportLines passes.
    const char* binRows[4];
    const char* smoothedTitle;
    const char* bandTitle;
    const char* resolution;
    const char* pointCount;
    const char* pointHeader;
};

// The initialisers are positional, so a field added to ExportTexts has to be added at the same
// place in both tables.
constexpr ExportTexts kText = {
    "DFT Frequency Response Magnitude", "Numpoints = %d", true, "SamplingRate = %d Hz",
    {"Frequency(Hz)   Magnitude(dB)", "Frequency(Hz)   Magnitude(dB)    Phase(deg)",
     "Frequency(Hz)   Magnitude(dB)    Coherence", "Frequency(Hz)   Magnitude(dB)    Phase(deg)        Coherence"},
    {"%.3f\t %.4f", "%.3f\t %.4f\t %.4f", "%.3f\t %.4f\t %.4f", "%.3f\t %.4f\t %.4f\t %.4f"},
    "Smoothed Frequency Response Magnitude", "Octave Band Response", "Resolution = 1/%d octave", "Numpoints = %d",
    "Frequency(Hz)   Magnitude(dB)"};

constexpr ExportTexts kCsv = {
    "DFT FR, Magnitude", "Numpoints, %d", false, "SamplingRate(Hz), %f",
    {"Frequency(Hz), Magnitude(dB)", "Frequency(Hz), Magnitude(dB), Phase(deg)", "Frequency(Hz), Magnitude(dB), Coherence",
     "Frequency(Hz), Magnitude(dB), Phase(deg), Coherence"},
    {"%.3f, %.4f", "%.4f, %.4f, %.4f", "%.3f, %.4f, %.4f", "%.3f, %.4f, %.4f, %.4f"},
    "Smoothed FR, Magnitude", "Octave Band, Response", "Resolution, 1/%d octave", "Numpoints, %d",
    "Frequency(Hz), Magnitude(dB)"};

std::vector<std::string> ExportLines(const CtfModel& m, const ExportTexts& t) {
    std::vector<std::string> lines;
    if (!Octave(m)) {
        // Bins 0 to n/2 - 1, without the one at half the sampling rate: an FFT length of 4096
        // gives a count of 2048 and as many rows.
        const int bins = m.FftLength() / 2;
        // The mask keeps the index inside the four-entry tables even if the chart mode carries
        // further bits.
        const int mode = m.ChartMode() & 3;
        lines.push_back(t.binTitle);
        lines.push_back(Line(t.binCount, bins));
        lines.push_back(t.rateAsInteger ? Line(t.rate, int(m.SampleRate())) : Line(t.rate, double(m.SampleRate())));
        lines.push_back(t.binHeaders[mode]);
        for (int i = 0; i < bins; ++i) {
            const double f = i * double(m.Df()), mag = m.Magnitude()[i];
            const double ph = m.Phase()[i], coh = m.Coherence()[i];
            switch (mode) {
            case 1: lines.push_back(Line(t.binRows[1], f, mag, ph)); break;
            case 2: lines.push_back(Line(t.binRows[2], f, mag, coh)); break;
            case 3: lines.push_back(Line(t.binRows[3], f, mag, ph, coh)); break;
            default: lines.push_back(Line(t.binRows[0], f, mag)); break;
            }
        }
        return lines;
    }
    const bool smoothing = m.AxisType() == kTfAxisSmoothing;
    lines.push_back(smoothing ? t.smoothedTitle : t.bandTitle);
    lines.push_back(Line(t.resolution, m.Smoothing()));
    lines.push_back(Line(t.pointCount, m.Bands().Count()));
    lines.push_back(PointHeader(m, t.pointHeader));
    AppendPoints(m, lines);
    return lines;
}

}  // namespace

std::vector<std::string> TfTextExportLines(const CtfModel& m) { return ExportLines(m, kText); }

std::vector<std::string> TfCsvExportLines(const CtfModel& m) { return ExportLines(m, kCsv); }

bool WriteTfExport(const std::string& path, const CtfModel& model, bool csv) {
    // The flag goes to both the choice of lines and the writer, which has to know that CSV lines
    // still need their decimal separator localised.
    return WriteExportFile(path, csv ? TfCsvExportLines(model) : TfTextExportLines(model), csv);
}
