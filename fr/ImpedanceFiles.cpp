// fr/ImpedanceFiles.cpp — the impedance overlays' readings of .zcv and .zma files.
#include "fr/ImpedanceFiles.h"

#include "core/ImpedanceTextFile.h"
#include "core/ZcvFile.h"

#include <cctype>

// Sorts impedance files by the end of their path and reads their curves into separate frequency
// and magnitude vectors. Both readers clear the caller's vectors first and fill them only on
// success, so a failed read leaves them empty.
ImpedanceFileType ImpedanceFileTypeOf(const std::string& path) {
    if (path.size() < 3)
        return ImpedanceFileType::Other;
    // The dot is not tested: "a.ZMA" and "xzma" both count as Zma.
    std::string end = path.substr(path.size() - 3);
    // The unsigned char cast matters because std::tolower is undefined for negative char values,
    // which non-ASCII paths can hold.
    for (char& c : end)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (end == "zcv")
        return ImpedanceFileType::Zcv;
    if (end == "zma")
        return ImpedanceFileType::Zma;
    return ImpedanceFileType::Other;
}

bool ReadZcvImpedance(const std::string& path, std::vector<float>* freq, std::vector<float>* magnitude) {
    freq->clear();
    magnitude->clear();
    ZcvContents contents;
    if (!ReadZcvCurveFile(path, "Can't open file: " + path, "This is not proper ZCV file", contents))
        return false;
    *freq = std::move(contents.frequency);
    *magnitude = std::move(contents.magnitude);
    return true;
}

bool ReadZmaImpedance(const std::string& path, std::vector<float>* freq, std::vector<float>* magnitude) {
    freq->clear();
    magnitude->clear();
    ImpedancePoints points;
    if (!ReadImpedanceTextFile(path, "Lexical error in line ", points))
        return false;
    *freq = std::move(points.frequency);
    *magnitude = std::move(points.magnitude);
    return true;
}
