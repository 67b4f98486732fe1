// analyser/TfExport.cpp — text and CSV exports of the dual-channel transfer function.
#include "analyser/TfExport.h"

#include "ui/TextHelpers.h"

#include <cstdarg>
#include <cstdio>

namespace {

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
        if (smoothing && (m.ChartMode() & 1))
            row += Line(", %.4f", double(m.SmoothedPhase()[i]));
        if (smoothing && (m.ChartMode() & 2))
            row += Line(", %.4f", double(m.SmoothedCoherence()[i]));
        lines.push_back(row);
    }
}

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

}  // namespace

std::vector<std::string> TfTextExportLines(const CtfModel& m) {
    std::vector<std::string> lines;
    const int bins = m.FftLength() / 2;
    if (!Octave(m)) {
        lines.push_back("DFT Frequency Response Magnitude");
        lines.push_back(Line("Numpoints = %d", bins));
        lines.push_back(Line("SamplingRate = %d Hz", int(m.SampleRate())));
        static const char* const headers[] = {
            "Frequency(Hz)   Magnitude(dB)", "Frequency(Hz)   Magnitude(dB)    Phase(deg)",
            "Frequency(Hz)   Magnitude(dB)    Coherence",
            "Frequency(Hz)   Magnitude(dB)    Phase(deg)        Coherence"};
        const int mode = m.ChartMode() & 3;
        lines.push_back(headers[mode]);
        for (int i = 0; i < bins; ++i) {
            const double f = i * double(m.Df()), mag = m.Magnitude()[i];
            const double ph = m.Phase()[i], coh = m.Coherence()[i];
            switch (mode) {
            case 1: lines.push_back(Line("%.3f\t %.4f\t %.4f", f, mag, ph)); break;
            case 2: lines.push_back(Line("%.3f\t %.4f\t %.4f", f, mag, coh)); break;
            case 3: lines.push_back(Line("%.3f\t %.4f\t %.4f\t %.4f", f, mag, ph, coh)); break;
            default: lines.push_back(Line("%.3f\t %.4f", f, mag)); break;
            }
        }
        return lines;
    }
    const int count = m.Bands().Count();
    if (m.AxisType() == kTfAxisSmoothing) {
        lines.push_back("Smoothed Frequency Response Magnitude");
        lines.push_back(Line("Resolution = 1/%d octave", m.Smoothing()));
        lines.push_back(Line("Numpoints = %d", count));
        lines.push_back(PointHeader(m, "Frequency(Hz)   Magnitude(dB)"));
    } else {
        lines.push_back("Octave Band Response");
        lines.push_back(Line("Resolution = 1/%d octave", m.Smoothing()));
        lines.push_back(Line("Numpoints = %d", count));
        lines.push_back("Frequency(Hz)   Magnitude(dB)");
    }
    AppendPoints(m, lines);
    return lines;
}

std::vector<std::string> TfCsvExportLines(const CtfModel& m) {
    std::vector<std::string> lines;
    const int bins = m.FftLength() / 2;
    if (!Octave(m)) {
        lines.push_back("DFT FR, Magnitude");
        lines.push_back(Line("Numpoints, %d", bins));
        lines.push_back(Line("SamplingRate(Hz), %f", double(m.SampleRate())));
        static const char* const headers[] = {
            "Frequency(Hz), Magnitude(dB)", "Frequency(Hz), Magnitude(dB), Phase(deg)",
            "Frequency(Hz), Magnitude(dB), Coherence", "Frequency(Hz), Magnitude(dB), Phase(deg), Coherence"};
        const int mode = m.ChartMode() & 3;
        lines.push_back(headers[mode]);
        for (int i = 0; i < bins; ++i) {
            const double f = i * double(m.Df()), mag = m.Magnitude()[i];
            const double ph = m.Phase()[i], coh = m.Coherence()[i];
            switch (mode) {
            case 1: lines.push_back(Line("%.4f, %.4f, %.4f", f, mag, ph)); break;
            case 2: lines.push_back(Line("%.3f, %.4f, %.4f", f, mag, coh)); break;
            case 3: lines.push_back(Line("%.3f, %.4f, %.4f, %.4f", f, mag, ph, coh)); break;
            default: lines.push_back(Line("%.3f, %.4f", f, mag)); break;
            }
        }
        return lines;
    }
    const int count = m.Bands().Count();
    if (m.AxisType() == kTfAxisSmoothing) {
        lines.push_back("Smoothed FR, Magnitude");
        lines.push_back(Line("Resolution, 1/%d octave", m.Smoothing()));
        lines.push_back(Line("Numpoints, %d", count));
        lines.push_back(PointHeader(m, "Frequency(Hz), Magnitude(dB)"));
    } else {
        lines.push_back("Octave Band, Response");
        lines.push_back(Line("Resolution, 1/%d octave", m.Smoothing()));
        lines.push_back(Line("Numpoints, %d", count));
        lines.push_back("Frequency(Hz), Magnitude(dB)");
    }
    AppendPoints(m, lines);
    return lines;
}

bool WriteTfExport(const std::string& path, const CtfModel& model, bool csv) {
    return WriteExportFile(path, csv ? TfCsvExportLines(model) : TfTextExportLines(model), csv);
}
