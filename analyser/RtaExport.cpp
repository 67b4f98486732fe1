// analyser/RtaExport.cpp — text and CSV export lines of the analyser spectrum.
#include "analyser/RtaExport.h"

#include "ui/TextHelpers.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Formats into a fixed buffer: vsnprintf cuts a longer result to 127 characters and still ends it
// with a null, so an export line must fit in that.
std::string Format(const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace

// The axis type decides which fields are read: types 2 and 3 dereference Axis, which must not be
// null, while the others read Levels, which needs Bins entries.
std::vector<std::string> SpectrumExportLines(const SpectrumCurveExport& curve, bool csv) {
    std::vector<std::string> lines;
    if (curve.AxisType == 2 || curve.AxisType == 3) {
        const CLogFreqAxis& axis = *curve.Axis;
        if (csv)
            lines.push_back(curve.AxisType == 2 ? "Sweeped Octave, -" : "Octave Bands, -");
        else
            lines.push_back(curve.AxisType == 2 ? "Sweeped Octave Level" : "Octave Band Level");
        lines.push_back(Format(csv ? "Resolution, 1/%d octave" : "Resolution = 1/%d octave", curve.BandsPerOctave));
        lines.push_back(Format(csv ? "Numpoints, %d" : "Numpoints = %d", axis.Count()));
        lines.push_back(csv ? "Frequency(Hz), Magnitude(dB)" : "Frequency(Hz)   Magnitude(dB)");
        // %9.3f pads the frequency to nine characters, so 1000 Hz becomes one space and 1000.000
        // and the columns line up.
        for (int i = 0; i < axis.Count(); ++i)
            lines.push_back(Format(csv ? "%9.3f, %f" : "%9.3f\t%f", axis.Frequency(i), axis.Value(i)));
        return lines;
    }
    const int m = curve.Bins;
    if (csv) {
        lines.push_back("DFT Spectrum,  -");
        lines.push_back(Format("Numpoints, %d", m));
        lines.push_back(Format("SamplingRate(Hz), %f", curve.SampleRate));
        lines.push_back(Format("DFTresolution(Hz), %f", curve.Df));
        lines.push_back("Frequency(Hz), Magnitude(dB)");
    } else {
        lines.push_back("DFT Spectrum Magnitude Level");
        lines.push_back(Format("Numpoints = %d", m));
        // The text form cuts the rate to whole hertz, where the CSV form keeps the fraction.
        lines.push_back(Format("SamplingRate = %d Hz", int(curve.SampleRate)));
        lines.push_back(Format("DFTresolution = %f Hz", curve.Df));
        lines.push_back("Frequency(Hz)   Magnitude(dB)");
    }
    // Bin 0 is left out, as the model keeps only a placeholder of -200 there. With Df 11.71875 the
    // first line is for 11.719 Hz.
    for (int i = 1; i < m; ++i)
        lines.push_back(Format(csv ? "%9.3f, %f" : "%9.3f\t%f", i * curve.Df, curve.Levels[i]));
    return lines;
}

namespace {

// The braces fill the struct in field order, so a field moved in SpectrumCurveExport must move
// here too. Axis and Levels stay the model's, so the result must not outlive it.
SpectrumCurveExport RtaCurve(const RtaModel& model) {
    const RtaViewSettings& s = model.Settings();
    return {s.FrAxisType, s.Smoothing, &model.Axis(), model.Bins(), model.SampleRate(), model.Df(), model.Levels()};
}

}  // namespace

std::vector<std::string> RtaTextExportLines(const RtaModel& model) { return SpectrumExportLines(RtaCurve(model), false); }

std::vector<std::string> RtaCsvExportLines(const RtaModel& model) { return SpectrumExportLines(RtaCurve(model), true); }

bool WriteRtaExport(const std::string& path, const RtaModel& model, bool csv) {
    return WriteExportFile(path, csv ? RtaCsvExportLines(model) : RtaTextExportLines(model), csv);
}
