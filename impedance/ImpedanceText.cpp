// impedance/ImpedanceText.cpp — impedance text files.
#include "impedance/ImpedanceText.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Each byte passes through unsigned char because std::tolower is undefined for negative values,
// which non-ASCII bytes have where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

void Append(std::vector<float>& to, const std::vector<float>& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

ImpedancePoints ImpedancePointsOf(const CImpCurve& curve) {
    // The clamp keeps the copies inside the curve's fixed arrays: a negative count gives no
    // points, and one that is too large stops at the capacity.
    const int count = std::clamp(curve.count, 0, kImpCurveMaxPoints);
    return {std::vector<float>(curve.frequency, curve.frequency + count),
            std::vector<float>(curve.magnitude, curve.magnitude + count),
            std::vector<float>(curve.phase, curve.phase + count)};
}

bool WriteImpedanceText(const std::string& path, const CImpCurve& curve, ImpedanceTextKind kind,
                        char decimalSeparator) {
    return WriteImpedanceTextFile(path, ImpedancePointsOf(curve), kind, decimalSeparator);
}

bool ReadImpedanceText(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes,
                       std::vector<float>& phases) {
    // Reads into a local first, so a failed read leaves the caller's arrays as they were. On
    // success the points go after those already there; clear the arrays beforehand to get one file
    // alone.
    ImpedancePoints points;
    if (!ReadImpedanceTextFile(path, "Lexical error in line: ", points))
        return false;
    Append(frequencies, points.frequency);
    Append(magnitudes, points.magnitude);
    Append(phases, points.phase);
    return true;
}

void ImportImpedancePoints(const std::vector<float>& frequencies, const std::vector<float>& magnitudes,
                           const std::vector<float>& phases, CImpCurve& curve) {
    // The shortest array decides, so a point lacking any of its three values is dropped. The limit
    // counts points read, including those skipped below.
    const int read = int(std::min({frequencies.size(), magnitudes.size(), phases.size(), size_t(kImpCurveMaxPoints)}));
    int kept = 0;
    for (int i = 0; i < read; ++i) {
        // Compares with the last kept point, not the previous one read: 100, 90, 95, 110 keeps 100
        // and 110. The negated test also drops a NaN after the first point.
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
    // With six points or fewer the density stays 1.
    if (kept > 6) {
        const int m = (kept - 1) / 2;
        const double r = double(curve.frequency[m]) / curve.frequency[m - 1];
        // Two neighbours in the middle stand for the whole curve. A ratio of about 1.0293 gives 24
        // points per octave; the 0.5 rounds to nearest, since plain truncation would turn 23.99
        // into 23. The finite test covers a division by a zero frequency.
        if (r > 1 && std::isfinite(r)) curve.pointsPerOctave = int(std::log(2.0) / std::log(r) + 0.5);
        // Widely spaced points can round to 0: a ratio of 8 gives 0.33, hence the floor of 1.
        curve.pointsPerOctave = std::max(1, curve.pointsPerOctave);
    }
}

bool IsImpedanceTextPath(const std::string& path) {
    if (path.size() < 3) return false;
    // Only the last three characters are compared; no dot is required before them.
    const std::string tail = Lower(path.substr(path.size() - 3));
    return tail == "zma" || tail == "txt";
}

std::string ImportedTitle(const std::string& path) {
    std::string name = path;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // "dir/driver.zma" becomes "driver.zcv"; a name shorter than three characters stays as it is.
    if (name.size() >= 3) name.replace(name.size() - 3, 3, "zcv");
    return name;
}

std::string ExportFileName(const std::string& title, const std::string& extension) {
    // The search is case-sensitive and takes the first match. Text after it is kept, so
    // "driver.zcv*" with ".txt" gives "driver.txt*".
    const size_t at = title.find(".zcv");
    if (at == std::string::npos) return title;
    return title.substr(0, at) + extension + title.substr(at + 4);
}
