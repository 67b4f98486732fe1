// analyser/CorrExport.cpp — text and CSV exports of the single-channel response.
#include "analyser/CorrExport.h"

#include "ui/TextHelpers.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Turns the displayed response into lines of text, a short heading followed by one frequency and
// level per line, and passes them to the shared file writer. The axis type picks among three
// layouts: the smoothed curve and the octave bands take their points from the band analyzer, while
// other axis types list the DFT bins straight from the magnitude array. The builders read the
// model as it stands, so its display has to be refreshed before they run. A formatted line is cut
// at 255 characters.
std::string Line(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The row format must hold two floating-point conversions, frequency first and level second, since
// both values are passed as double.
void AppendPoints(const CBandAnalyzer& bands, const char* row, std::vector<std::string>& lines) {
    for (int i = 0; i < bands.Count(); ++i)
        lines.push_back(Line(row, double(bands.Centre(i)), double(bands.Value(i))));
}

}  // namespace

std::vector<std::string> CorrTextExportLines(const CorrModel& m) {
    std::vector<std::string> lines;
    const CBandAnalyzer& bands = m.Bands();
    switch (m.AxisType()) {
    case kTfAxisSmoothing:
        lines = {"Smoothed Frequency Response Magnitude", Line("Resolution = 1/%d octave", m.Smoothing()),
                 Line(", Numpoints = %d", bands.Count()), "Frequency(Hz)   Magnitude(dB)"};
        AppendPoints(bands, "%9.2f\t %f", lines);
        return lines;
    case kTfAxisBands:
        lines = {"Octave Band Response", Line("Resolution = 1/%d octave", m.Smoothing()),
                 Line("Numpoints = %d", bands.Count()), "Frequency(Hz)   Magnitude(dB)"};
        AppendPoints(bands, "%9.2f\t %f", lines);
        return lines;
    default: {
        // The rows start at bin 1 (DC carries no response), and the count says so.
        const int bins = m.FftLength() / 2;
        // A length of 16 gives 8 bins and announces 7 points, the rows of bins 1 to 7; a length of
        // 0 announces 0 and not -1.
        lines = {"DFT Frequency Response Magnitude", Line("Numpoints = %d", bins > 0 ? bins - 1 : 0),
                 Line("SamplingRate = %d Hz", int(m.SampleRate())), "Frequency(Hz)   Magnitude(dB)"};
        for (int j = 1; j < bins; ++j)
            lines.push_back(Line("%9.2f\t %f", j * double(m.Df()), double(m.Magnitude()[j])));
        return lines;
    }
    }
}

std::vector<std::string> CorrCsvExportLines(const CorrModel& m) {
    std::vector<std::string> lines;
    const CBandAnalyzer& bands = m.Bands();
    switch (m.AxisType()) {
    case kTfAxisSmoothing:
        lines = {"Smoothed Frequency Response, Magnitude", Line("Resolution, 1/%d octave", m.Smoothing()),
                 Line("Numpoints, %d", bands.Count()), "Frequency(Hz), Magnitude(dB)"};
        AppendPoints(bands, "%.3f\t, %.4f", lines);
        return lines;
    case kTfAxisBands:
        lines = {"Octave Band, Magnitude", Line("Resolution, 1/%d octave", m.Smoothing()),
                 Line("Numpoints, %d", bands.Count()), "Frequency(Hz), Magnitude(dB)"};
        AppendPoints(bands, "%.3f, %.4f", lines);
        return lines;
    default: {
        const int bins = m.FftLength() / 2;
        // Here the rows start at bin 0, so a length of 16 announces 8 points and writes 8.
        lines = {"DFT, Frequency Response Magnitude", Line("Numpoints, %d", bins),
                 Line("SamplingRate(Hz), %f", double(m.SampleRate())), "Frequency(Hz), Magnitude(dB)"};
        for (int j = 0; j < bins; ++j)
            lines.push_back(Line("%.3f, %.4f", j * double(m.Df()), double(m.Magnitude()[j])));
        return lines;
    }
    }
}

bool WriteCorrExport(const std::string& path, const CorrModel& model, bool csv) {
    return WriteExportFile(path, csv ? CorrCsvExportLines(model) : CorrTextExportLines(model), csv);
}
