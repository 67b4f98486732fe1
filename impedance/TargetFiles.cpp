// impedance/TargetFiles.cpp — the target file's reader by its ending.
#include "impedance/TargetFiles.h"

#include "impedance/ZcvFile.h"
#include "platform/UserMessages.h"

#include <cctype>

namespace dunx {

namespace {

ImpedanceTextReader& TextReader() {
    static ImpedanceTextReader reader = nullptr;
    return reader;
}

}  // namespace

TargetFileKind TargetFileKindOf(const std::string& path) {
    if (path.size() < 3)
        return TargetFileKind::Other;
    std::string ending = path.substr(path.size() - 3);
    for (char& c : ending)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == "zcv")
        return TargetFileKind::Zcv;
    if (ending == "zma")
        return TargetFileKind::Zma;
    return TargetFileKind::Other;
}

void SetImpedanceTextReader(ImpedanceTextReader reader) { TextReader() = reader; }

bool ReadTargetPoints(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes,
                      std::vector<float>& phases) {
    switch (TargetFileKindOf(path)) {
    case TargetFileKind::Zcv:
        return ReadZcvCurve(path, frequencies, magnitudes, phases);
    case TargetFileKind::Zma:
        if (TextReader())
            return TextReader()(path, frequencies, magnitudes, phases);
        break;
    case TargetFileKind::Other:
        break;
    }
    ShowMessage("Wrong impedance file type!");
    return false;
}

}  // namespace dunx
