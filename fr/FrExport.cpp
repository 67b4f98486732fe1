// fr/FrExport.cpp — text, CSV, FRD and third-octave exports of the smoothed response.
#include "fr/FrExport.h"

#include "fr/FrGraphModel.h"
#include "fr/SfoFile.h"
#include "ir/RecordGraphModel.h"
#include "platform/UserMessages.h"
#include "ui/TextHelpers.h"

namespace {

// Nominal third-octave centre frequencies in ascending order, ten per decade from 20 Hz to 20 kHz,
// which makes 31 entries.
const float kThirdOctaveNominals[] = {20,   25,   31.5f, 40,   50,   63,   80,    100,   125,   160,  200,
                                      250,  315,  400,   500,  630,  800,  1000,  1250,  1600,  2000, 2500,
                                      3150, 4000, 5000,  6300, 8000, 10000, 12500, 16000, 20000};

}  // namespace

// Builds a heading block and then one line per frequency point, with columns that depend on the
// plot kind. Numbers use the C locale, so the decimal separator is a point whatever the user's
// language.
std::vector<std::string> FrTextExportLines(const FrGraphModel& graph) {
    const FrResponse& r = graph.Response();
    std::vector<std::string> lines;
    // The relative heading needs both conditions: an edited response shown in another plot kind
    // keeps the standard heading.
    lines.emplace_back(r.Edited && r.PlotKind == kFrMagnitude ? "Level dBr" : "Smoothed Frequency Response");
    lines.push_back(FormatInCLocale("Resolution = 1/%d octave", r.Smoothing));
    lines.push_back(FormatInCLocale("Numpoints = %d", r.Count()));
    lines.push_back(FormatInCLocale("SamplingRate = %d Hz", static_cast<int>(r.SampleRate())));
    const float* f = r.Freq();
    switch (r.PlotKind) {
    case kFrMagnitudePhase:
        if (r.PhaseKind != kFrPlainPhase)
            lines.emplace_back("Minimum Phase");
        lines.emplace_back("Frequency(Hz)   Magnitude(dB)    Phase(deg)");
        for (int i = 0; i < r.Count(); ++i)
            lines.push_back(FormatInCLocale("%9.3f\t %.4f\t %.4f", f[i], r.Magnitude()[i], r.WrappedPhase()[i]));
        break;
    case kFrPhase:
        if (r.PhaseKind != kFrPlainPhase)
            lines.emplace_back("Minimum Phase");
        if (r.Unwrap)
            lines.emplace_back("Unwraped Phase");
        lines.emplace_back("Frequency(Hz)     Phase(deg)");
        // The phase plot exports the curve on display, so it follows the unwrap option, while the
        // magnitude and phase table above takes the wrapped phase.
        for (int i = 0; i < r.Count(); ++i)
            lines.push_back(FormatInCLocale("%9.3f\t %.4f", f[i], r.CurrentCurve()[i]));
        break;
    case kFrGroupDelay:
        lines.emplace_back("Frequency(Hz)   Group delay(ms)");
        // Exponent notation keeps the significant digits of very short delays: 0.00001 ms would
        // print as 0.0000 with four decimals.
        for (int i = 0; i < r.Count(); ++i)
            lines.push_back(FormatInCLocale("%9.3f\t %E", f[i], r.GroupDelayMs()[i]));
        break;
    default:
        lines.emplace_back("Frequency(Hz)   Magnitude(dB)");
        for (int i = 0; i < r.Count(); ++i)
            lines.push_back(FormatInCLocale("%9.3f\t %.4f", f[i], r.Magnitude()[i]));
        break;
    }
    return lines;
}

// Uses the same columns per plot kind as the text export, but writes a single heading row and no
// resolution, point count or sampling rate.
std::vector<std::string> FrCsvExportLines(const FrGraphModel& graph) {
    const FrResponse& r = graph.Response();
    const float* f = r.Freq();
    std::vector<std::string> lines;
    switch (r.PlotKind) {
    case kFrMagnitudePhase:
        lines.emplace_back("Frequency(Hz), Magnitude(dB),  Phase(deg)");
        for (int i = 0; i < r.Count(); ++i)
            lines.push_back(FormatInCLocale("%9.3f, %f, %f", f[i], r.Magnitude()[i], r.WrappedPhase()[i]));
        break;
    case kFrPhase:
        lines.emplace_back("Frequency(Hz),   Phase(deg)");
        for (int i = 0; i < r.Count(); ++i)
            lines.push_back(FormatInCLocale("%9.3f, %f", f[i], r.CurrentCurve()[i]));
        break;
    case kFrGroupDelay:
        lines.emplace_back("Frequency(Hz), Group delay(ms)");
        for (int i = 0; i < r.Count(); ++i)
            lines.push_back(FormatInCLocale("%9.3f,  %E", f[i], r.GroupDelayMs()[i]));
        break;
    default:
        lines.emplace_back("Frequency(Hz),   Magnitude(dB)");
        for (int i = 0; i < r.Count(); ++i)
            lines.push_back(FormatInCLocale("%9.3f, %f", f[i], r.Magnitude()[i]));
        break;
    }
    return lines;
}

// Gives bare data rows without any heading. In every plot kind other than magnitude with phase the
// result is empty.
std::vector<std::string> FrFrdExportLines(const FrGraphModel& graph) {
    const FrResponse& r = graph.Response();
    std::vector<std::string> lines;
    if (r.PlotKind == kFrMagnitudePhase)
        for (int i = 0; i < r.Count(); ++i)
            lines.push_back(FormatInCLocale("%9.3f\t %.4f\t %.4f", r.Freq()[i], r.Magnitude()[i], r.WrappedPhase()[i]));
    return lines;
}

bool FrThirdOctaveExportLines(const FrGraphModel& graph, std::vector<std::string>* lines) {
    const FrResponse& r = graph.Response();
    lines->clear();
    // False is returned only when the smoothing is not 1/3 octave. A plot kind without magnitude
    // returns true with no lines, so callers must not take true to mean that there is data.
    if (r.Smoothing != 3)
        return false;
    if (r.PlotKind != kFrMagnitude && r.PlotKind != kFrMagnitudePhase)
        return true;
    for (float nominal : kThirdOctaveNominals) {
        int i = 0;
        // Stops at the first point strictly above the nominal frequency. With points at 19.8, 20
        // and 20.6 Hz, the 20 Hz row takes the level at 20.6. A nominal with no higher point gets
        // no row.
        while (i < r.Count() && !(r.Freq()[i] > nominal))
            ++i;
        if (i < r.Count())
            lines->push_back(FormatInCLocale("%9.1f\t %.2f", nominal, r.Magnitude()[i]));
    }
    return true;
}

// Reports a failed write to the user itself and also returns false, so callers need no message of
// their own.
bool WriteFrExport(const std::string& path, const std::vector<std::string>& lines, bool csv) {
    if (!WriteExportFile(path, lines, csv)) {
        ShowMessage("Cant create file");
        return false;
    }
    return true;
}

bool ExportOverlaysText(const FrGraphModel& graph, const std::string& folder) {
    const FrOverlayArray* overlays = GetFrOverlayArray(graph.PlotKind());
    // The null test comes first because the loop below dereferences the array.
    if (!overlays || graph.GetVisibleOverlayCount() == 0) {
        ShowMessage("At least one overlay should be visible!");
        return false;
    }
    int k = 0;
    for (const auto& overlay : *overlays) {
        if (!overlay->Visible)
            continue;
        // The number counts exported overlays, not positions in the array: if the second of three
        // is hidden, the files are numbered 1 and 2. The first failure ends the export, and files
        // already written stay in the folder.
        if (!ExportFrOverlaysText(*overlay, folder + "/" + OverlayExportFileName(++k, overlay->Name)))
            return false;
    }
    return true;
}
