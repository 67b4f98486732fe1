// core/ImpedanceTextFile.cpp — the impedance text codec.
#include "core/ImpedanceTextFile.h"

#include "core/FrTextReader.h"
#include "core/LevelLimits.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>

namespace {

// "%.<decimals>f" in the "C" locale whatever the process locale is.
std::string Fixed(float value, int decimals) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << value;
    return out.str();
}

// Three decimals, and below 0.1 Hz as many more as keep three significant digits: three
// alone would write a point of a hundred-thousandth of a hertz as 0 Hz, and neighbours of a
// 48-per-octave grid below 0.1 Hz as one frequency, which the reader refuses or drops.
std::string FrequencyText(float hz) {
    const int decimals = hz > 0 && hz < 0.1f ? 2 - static_cast<int>(std::floor(std::log10(hz))) : 3;
    return Fixed(hz, decimals);
}

}  // namespace

std::vector<std::string> ImpedanceTextLines(const ImpedancePoints& points, ImpedanceTextKind kind,
                                            char decimalSeparator) {
    const std::size_t count =
        std::min({points.frequency.size(), points.magnitude.size(), points.phase.size()});
    std::vector<std::string> lines;
    const bool csv = kind == ImpedanceTextKind::Csv;
    if (kind == ImpedanceTextKind::CommentedTxt) {
        lines.push_back("Impedance values for " + std::to_string(count) + " frequencies");
        lines.push_back("Frequency(Hz)   Magnitude(ohm)    Phase(deg)  ");
    } else if (csv) {
        lines.push_back(decimalSeparator == ',' ? "Frequency(Hz); Magnitude(ohm); Phase(deg)"
                                                : "Frequency(Hz), Magnitude(ohm), Phase(deg)");
    }
    const char* between = csv ? ", " : "  ";
    for (std::size_t i = 0; i < count; ++i) {
        std::string line = FrequencyText(points.frequency[i]) + between + Fixed(points.magnitude[i], 3) + between +
                           Fixed(points.phase[i], 3);
        if (csv && decimalSeparator == ',') {
            std::replace(line.begin(), line.end(), ',', ';');
            std::replace(line.begin(), line.end(), '.', ',');
        }
        lines.push_back(line);
    }
    return lines;
}

bool WriteImpedanceTextFile(const std::string& path, const ImpedancePoints& points, ImpedanceTextKind kind,
                            char decimalSeparator) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    for (const std::string& line : ImpedanceTextLines(points, kind, decimalSeparator))
        out << line << "\r\n";
    return static_cast<bool>(out.flush());
}

ImpedanceTextRead ReadImpedanceTextPoints(std::istream& in, ImpedancePoints& result) {
    FrTextReader reader;
    reader.Open(in);
    ImpedancePoints points;
    FrTextLine kind;
    double frequency = 0, magnitude = 0, phase = 0;
    while (reader.Next(&kind, &frequency, &magnitude, &phase)) {
        if (kind == FrTextLine::LexicalError)
            return {ImpedanceTextResult::LexicalError, reader.LineNumber()};
        // Exports of other measurement programs often begin at 0 Hz (their DC bin): that
        // point has no place on a logarithmic axis and is left out. Any other frequency,
        // magnitude or phase beyond what a .zcv file may hold is refused as the .zcv reader
        // refuses it.
        const float f = static_cast<float>(frequency);
        if (f == 0 && points.frequency.empty())
            continue;
        if (!UsableFrequency(f) || !UsableImpedance(static_cast<float>(magnitude)) ||
            !UsablePhase(static_cast<float>(phase)))
            return {ImpedanceTextResult::LexicalError, reader.LineNumber()};
        points.frequency.push_back(f);
        points.magnitude.push_back(static_cast<float>(magnitude));
        points.phase.push_back(static_cast<float>(phase));
    }
    if (points.frequency.size() < 3)
        return {ImpedanceTextResult::TooFewPoints, 0};
    if (!FrequenciesNeverFall(points.frequency.data(), static_cast<long>(points.frequency.size())))
        return {ImpedanceTextResult::NotAscending, 0};
    result = std::move(points);
    return {};
}

bool ReadImpedanceTextFile(const std::string& path, const std::string& lexicalErrorPrefix, ImpedancePoints& points) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowMessage("Can't open: " + path + "!");
        return false;
    }
    const ImpedanceTextRead read = ReadImpedanceTextPoints(in, points);
    switch (read.result) {
    case ImpedanceTextResult::Ok: return true;
    case ImpedanceTextResult::LexicalError:
        ShowMessage(lexicalErrorPrefix + std::to_string(read.line) + "!");
        return false;
    case ImpedanceTextResult::TooFewPoints: ShowMessage("At least 3 frequencies must be defined!"); return false;
    case ImpedanceTextResult::NotAscending:
        ShowMessage("Frequencies must be entered in ascending order!");
        return false;
    }
    return false;
}
