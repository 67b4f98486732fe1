// impedance/ImpedanceText.cpp — impedance text files.
#include "impedance/ImpedanceText.h"

#include "platform/UserMessages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>

namespace {

// "%.3f" in the "C" locale whatever the process locale is.
std::string Fixed3(float value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(3);
    out << value;
    return out.str();
}

// A number at `text` as "%lg" reads it in the "C" locale; false when nothing converts.
bool ReadNumber(const char* text, double& value, const char*& end) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> value;
    // A value beyond float's range would reach the curve as infinity: it reads as no number.
    if (in.fail() || !std::isfinite(float(value))) return false;
    const std::streamoff used = in.eof() ? std::streamoff(std::char_traits<char>::length(text)) : std::streamoff(in.tellg());
    end = text + used;
    return true;
}

bool IsSkippedLead(char c) { return c == '\t' || c == '\r' || c == ' ' || c == ','; }
bool IsNumberCharacter(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}
bool IsSeparator(char c) { return c == '\t' || c == '\r' || c == ' ' || c == ',' || c == '\n'; }

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

std::vector<std::string> ImpedanceTextLines(const CImpCurve& curve, ImpedanceTextKind kind, char decimalSeparator) {
    std::vector<std::string> lines;
    const bool csv = kind == ImpedanceTextKind::Csv;
    if (kind == ImpedanceTextKind::CommentedTxt) {
        lines.push_back("Impedance values for " + std::to_string(curve.count) + " frequencies");
        lines.push_back("Frequency(Hz)   Magnitude(ohm)    Phase(deg)  ");
    } else if (csv) {
        lines.push_back(decimalSeparator == ',' ? "Frequency(Hz); Magnitude(ohm); Phase(deg)"
                                                : "Frequency(Hz), Magnitude(ohm), Phase(deg)");
    }
    const char* between = csv ? ", " : "  ";
    for (int i = 0; i < std::min(curve.count, kImpCurveMaxPoints); ++i) {
        std::string line = Fixed3(curve.frequency[i]) + between + Fixed3(curve.magnitude[i]) + between +
                           Fixed3(curve.phase[i]);
        if (csv && decimalSeparator == ',') {
            std::replace(line.begin(), line.end(), ',', ';');
            std::replace(line.begin(), line.end(), '.', ',');
        }
        lines.push_back(line);
    }
    return lines;
}

bool WriteImpedanceText(const std::string& path, const CImpCurve& curve, ImpedanceTextKind kind,
                        char decimalSeparator) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : ImpedanceTextLines(curve, kind, decimalSeparator)) out << line << "\r\n";
    return static_cast<bool>(out.flush());
}

bool ReadImpedanceText(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes,
                       std::vector<float>& phases) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowMessage("Can't open: " + path + "!");
        return false;
    }
    std::string line;
    int lineNumber = 0;
    float lastFrequency = 0;
    int count = 0;
    bool ascending = true;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.size() > 255) line.resize(255);
        const char* p = line.c_str();
        while (IsSkippedLead(*p)) ++p;
        if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.')) continue;
        double values[3] = {0, 0, 0};
        for (int v = 0; v < 3; ++v) {
            const char* end = p;
            if (!ReadNumber(p, values[v], end)) {
                if (v == 2) {
                    values[2] = 0;  // no phase
                    break;
                }
                ShowMessage("Lexical error in line: " + std::to_string(lineNumber) + "!");
                return false;
            }
            p = end;
            while (IsNumberCharacter(*p)) ++p;
            while (IsSeparator(*p)) ++p;
        }
        const float frequency = float(values[0]);
        if (count > 0 && frequency < lastFrequency) ascending = false;
        lastFrequency = frequency;
        ++count;
        frequencies.push_back(frequency);
        magnitudes.push_back(float(values[1]));
        phases.push_back(float(values[2]));
    }
    if (count < 3) {
        ShowMessage("At least 3 frequencies must be defined!");
        return false;
    }
    if (!ascending) {
        ShowMessage("Frequencies must be entered in ascending order!");
        return false;
    }
    return true;
}

void ImportImpedancePoints(const std::vector<float>& frequencies, const std::vector<float>& magnitudes,
                           const std::vector<float>& phases, CImpCurve& curve) {
    const int read = int(std::min({frequencies.size(), magnitudes.size(), phases.size(), size_t(kImpCurveMaxPoints)}));
    int kept = 0;
    for (int i = 0; i < read; ++i) {
        if (kept > 0 && !(frequencies[i] > curve.frequency[kept - 1])) continue;
        curve.frequency[kept] = frequencies[i];
        curve.magnitude[kept] = magnitudes[i];
        curve.phase[kept] = phases[i];
        ++kept;
    }
    curve.count = kept;
    curve.cursor = 0;
    // The ratio is taken between kept points, which rise strictly: two equal frequencies in
    // the file would make it 1 and the logarithm 0.
    curve.pointsPerOctave = 1;
    if (kept > 6) {
        const int m = (kept - 1) / 2;
        const double r = double(curve.frequency[m]) / curve.frequency[m - 1];
        if (r > 1 && std::isfinite(r)) curve.pointsPerOctave = int(std::log(2.0) / std::log(r) + 0.5);
        curve.pointsPerOctave = std::max(1, curve.pointsPerOctave);
    }
}

bool IsImpedanceTextPath(const std::string& path) {
    if (path.size() < 3) return false;
    const std::string tail = Lower(path.substr(path.size() - 3));
    return tail == "zma" || tail == "txt";
}

std::string ImportedTitle(const std::string& path) {
    std::string name = path;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.size() >= 3) name.replace(name.size() - 3, 3, "zcv");
    return name;
}

std::string ExportFileName(const std::string& title, const std::string& extension) {
    const size_t at = title.find(".zcv");
    if (at == std::string::npos) return title;
    return title.substr(0, at) + extension + title.substr(at + 4);
}
