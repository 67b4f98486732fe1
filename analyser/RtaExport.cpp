// analyser/RtaExport.cpp — text and CSV export lines of the analyser spectrum.
#include "analyser/RtaExport.h"

#include "ui/TextHelpers.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string Format(const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace

std::vector<std::string> RtaTextExportLines(const RtaModel& model) {
    const RtaViewSettings& s = model.Settings();
    std::vector<std::string> lines;
    if (s.FrAxisType == 2 || s.FrAxisType == 3) {
        const CLogFreqAxis& axis = model.Axis();
        lines.push_back(s.FrAxisType == 2 ? "Sweeped Octave Level" : "Octave Band Level");
        lines.push_back(Format("Resolution = 1/%d octave", s.Smoothing));
        lines.push_back(Format("Numpoints = %d", axis.Count()));
        lines.push_back("Frequency(Hz)   Magnitude(dB)");
        for (int i = 0; i < axis.Count(); ++i)
            lines.push_back(Format("%9.3f\t%f", axis.Frequency(i), axis.Value(i)));
        return lines;
    }
    const int m = model.Bins();
    lines.push_back("DFT Spectrum Magnitude Level");
    lines.push_back(Format("Numpoints = %d", m));
    lines.push_back(Format("SamplingRate = %d Hz", int(model.SampleRate())));
    lines.push_back(Format("DFTresolution = %f Hz", model.Df()));
    lines.push_back("Frequency(Hz)   Magnitude(dB)");
    for (int i = 1; i < m; ++i)
        lines.push_back(Format("%9.3f\t%f", i * model.Df(), model.Levels()[i]));
    return lines;
}

std::vector<std::string> RtaCsvExportLines(const RtaModel& model) {
    const RtaViewSettings& s = model.Settings();
    std::vector<std::string> lines;
    if (s.FrAxisType == 2 || s.FrAxisType == 3) {
        const CLogFreqAxis& axis = model.Axis();
        lines.push_back(s.FrAxisType == 2 ? "Sweeped Octave, -" : "Octave Bands, -");
        lines.push_back(Format("Resolution, 1/%d octave", s.Smoothing));
        lines.push_back(Format("Numpoints, %d", axis.Count()));
        lines.push_back("Frequency(Hz), Magnitude(dB)");
        for (int i = 0; i < axis.Count(); ++i)
            lines.push_back(Format("%9.3f, %f", axis.Frequency(i), axis.Value(i)));
        return lines;
    }
    const int m = model.Bins();
    lines.push_back("DFT Spectrum,  -");
    lines.push_back(Format("Numpoints, %d", m));
    lines.push_back(Format("SamplingRate(Hz), %f", model.SampleRate()));
    lines.push_back(Format("DFTresolution(Hz), %f", model.Df()));
    lines.push_back("Frequency(Hz), Magnitude(dB)");
    for (int i = 1; i < m; ++i)
        lines.push_back(Format("%9.3f, %f", i * model.Df(), model.Levels()[i]));
    return lines;
}

bool WriteRtaExport(const std::string& path, const RtaModel& model, bool csv) {
    return WriteExportFile(path, csv ? RtaCsvExportLines(model) : RtaTextExportLines(model), csv);
}
