// impedance/TargetFiles.cpp — the target file's reader by its ending.
#include "impedance/TargetFiles.h"

#include "fr/ImpedanceFiles.h"
#include "impedance/ZcvFile.h"
#include "platform/UserMessages.h"

namespace dunx {

namespace {

ImpedanceTextReader& TextReader() {
    static ImpedanceTextReader reader = nullptr;
    return reader;
}

}  // namespace

void SetImpedanceTextReader(ImpedanceTextReader reader) { TextReader() = reader; }

bool ReadTargetPoints(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes,
                      std::vector<float>& phases) {
    switch (ImpedanceFileTypeOf(path)) {
    case ImpedanceFileType::Zcv:
        return ReadZcvCurve(path, frequencies, magnitudes, phases);
    case ImpedanceFileType::Zma:
        if (TextReader())
            return TextReader()(path, frequencies, magnitudes, phases);
        break;
    case ImpedanceFileType::Other:
        break;
    }
    ShowMessage("Wrong impedance file type!");
    return false;
}

}  // namespace dunx
