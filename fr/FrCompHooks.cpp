// fr/FrCompHooks.cpp — the compensation curves as the settings and the generator reach them.
#include "fr/FrCompHooks.h"

#include "dsp/Random.h"
#include "fr/FrCompData.h"

namespace {
// Routes the stored settings and the speech-level generator to the two shared compensation curves.
// The mouth flag picks the curve, and the hooks read and write that object directly, so no copy of
// its state is kept here.
CFrCompData& Curve(bool mouth) { return mouth ? GetMouthFrComp() : GetMicFrComp(); }
}  // namespace

CompensationCurveHooks FrCompSettingsHooks() {
    CompensationCurveHooks hooks;
    hooks.Load = [](bool mouth, const std::string& path) { return Curve(mouth).LoadText(path, false); };
    hooks.SetFlags = [](bool mouth, int useComp, int useSpectrumComp) {
        CFrCompData& curve = Curve(mouth);
        curve.UseForResponses = useComp;
        // The spectrum flag exists for the microphone curve only; for the mouth it is written as 0
        // here and reported as 0 by Current.
        curve.UseForSpectra = mouth ? 0 : useSpectrumComp;
    };
    hooks.Current = [](bool mouth) {
        const CFrCompData& curve = Curve(mouth);
        CompensationChoice choice;
        choice.UseComp = curve.UseForResponses;
        choice.UseSpectrumComp = mouth ? 0 : curve.UseForSpectra;
        choice.Path = curve.FileName;
        return choice;
    };
    return hooks;
}

void CompensateSpeechLevels(const float* frequencies, float* levelsDb, int count) {
    CFrCompData& mouth = GetMouthFrComp();
    // Tested at each call, so a changed setting takes effect without installing the hook again.
    if (mouth.UseForResponses)
        mouth.ApplyToCurve(frequencies, levelsDb, count);
}

void InstallFrCompHooks() {
    SetCompensationCurveHooks(FrCompSettingsHooks());
    SetSpeechLevelCompensation(&CompensateSpeechLevels);
}
