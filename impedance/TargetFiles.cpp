// impedance/TargetFiles.cpp — the target file's reader by its ending.
#include "impedance/TargetFiles.h"

#include "fr/ImpedanceFiles.h"
#include "impedance/ImpedanceText.h"
#include "impedance/ZcvCurve.h"
#include "platform/UserMessages.h"

namespace dunx {

// Both reader cases return the reader's own result unchanged, so the message at the end is reached
// only without a reader, with the arrays untouched. A new file type needs its own case here, or it
// ends in that message.
bool ReadTargetPoints(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes,
                      std::vector<float>& phases) {
    switch (ImpedanceFileTypeOf(path)) {
    case ImpedanceFileType::Zcv:
        return ReadZcvCurve(path, frequencies, magnitudes, phases);
    case ImpedanceFileType::Zma:
        return ReadImpedanceText(path, frequencies, magnitudes, phases);
    case ImpedanceFileType::Other:
        break;
    }
    ShowMessage("Wrong impedance file type!");
    return false;
}

}  // namespace dunx
