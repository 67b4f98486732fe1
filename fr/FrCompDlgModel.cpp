// fr/FrCompDlgModel.cpp — configurations and rules of the compensation curve dialogs.
#include "fr/FrCompDlgModel.h"

#include "fr/FrCompData.h"

#include <algorithm>

namespace {

// Describes the three dialog configurations and moves values between a dialog and the shared
// curve. The model copies the flags, range and file name when built, the dialog edits those
// copies, and Ok writes flags and range back. Each configuration has its own range variable, but
// the microphone and Tarvi ones name the same curve, so a load in either is seen by both.
int micRangeIndex = 1;
int mouthRangeIndex = 1;
int tarviRangeIndex = 1;

// File names match whatever their case, as on the systems these files come from.
constexpr const char* kKelvoFilter =
    "FR Comp.files (*.mic)|*.mic;*.MIC|Text files (*.txt)|*.txt;*.TXT|FRD files (*.FRD)|*.FRD;*.frd";

}  // namespace

const FrCompDialogConfig& MicFrCompDialogConfig() {
    // The values fill the struct by position, so their order must follow its fields.
    static const FrCompDialogConfig config = {
        213,  "Frequency response for compensation",
        1044, 1040, 1623, 1042, 1060, 1056, 1319, 1148,
        "Use for frequency response compensation", "Use for spectrum",
        "Show", "values", "interpolated",
        kKelvoFilter, 5.0f, false, "Can't create MtfView object...\n", &micRangeIndex, &GetMicFrComp,
        "KELVO",
    };
    return config;
}

const FrCompDialogConfig& MouthFrCompDialogConfig() {
    static const FrCompDialogConfig config = {
        350,  "FR for artificial mouth  compensation",
        1044, 1040, 0, 1042, 1060, 1056, 1319, 1148,
        "Use for artificial mouth frequency response  compensation", nullptr,
        "Show", "values", "interpolated",
        kKelvoFilter, 20.0f, false, "Can't create MtfView object...\n", &mouthRangeIndex, &GetMouthFrComp,
        "KELVO",
    };
    return config;
}

const FrCompDialogConfig& TarviFrCompDialogConfig() {
    static const FrCompDialogConfig config = {
        144,  "Frequency Response for Compensation",
        1036, 1033, 0, 1034, 1049, 1047, 1071, 1043,
        "Use frequency response compensation", nullptr,
        "Show spline", "data", "interpolated",
        "Mic. FR Files (*.mic)|*.mic;*.MIC", 5.0f, true, "Can't create FrCompGraph object...\n", &tarviRangeIndex, &GetMicFrComp,
        "TARVI",
    };
    return config;
}

// Out-of-range indices are held to the ends: 1 gives 20 dB, 12 is taken as 9 and gives 100 dB, -3
// gives 10 dB.
float FrCompSpanDb(int rangeIndex) { return static_cast<float>((std::clamp(rangeIndex, 0, kFrCompRangeCount - 1) + 1) * 10); }

// Only a reference to the configuration is kept, so it must outlive the model, as the
// function-local statics above do.
FrCompDialogModel::FrCompDialogModel(const FrCompDialogConfig& config) : config_(config) {
    const CFrCompData& curve = Curve();
    UseForResponses = curve.UseForResponses;
    UseForSpectra = config.UseForSpectraId ? curve.UseForSpectra : 0;
    RangeIndex = std::clamp(*config.RangeIndex, 0, kFrCompRangeCount - 1);
    FileName = curve.FileName;
}

bool FrCompDialogModel::Load(const std::string& path) {
    // Read on the side: the curve in use goes only when the new one has loaded.
    CFrCompData loaded;
    if (!loaded.LoadText(path, true))
        return false;
    Curve().TakeCurve(loaded);
    FileName = Curve().FileName;
    return true;
}

void FrCompDialogModel::Ok() {
    CFrCompData& curve = Curve();
    // Without a file name the flags are stored as 0 even if ticked, unless the configuration lifts
    // that rule.
    const bool allowed = config_.OkStoresFlagsWithoutFile || !curve.FileName.empty();
    curve.UseForResponses = allowed ? UseForResponses : 0;
    // A dialog without this check box leaves the curve's spectrum flag untouched.
    if (config_.UseForSpectraId)
        curve.UseForSpectra = allowed ? UseForSpectra : 0;
    *config_.RangeIndex = RangeIndex;
}
