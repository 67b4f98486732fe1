// fr/FrCompDataPending.cpp — a stand-in for the compensation curve until its loader lands:
// no curve loads, so nothing is ever compensated.
#include "fr/FrCompData.h"

// Provides a curve that stays empty: loading clears it and reports failure, and evaluation yields
// 0 dB everywhere, so applying it leaves spectra and responses as they are.
bool CFrCompData::LoadText(const std::string&, bool) {
    Clear();
    return false;
}

void CFrCompData::Clear() {
    FileName.clear();
    Freq.clear();
    Mag.clear();
    SecondDerivatives.clear();
    CursorIndex = 0;
    SplineReady = false;
}

void CFrCompData::PrepareSpline() {}
float CFrCompData::GetValueAt(float) { return 0.0f; }

// Both tables agree, since 10^(0/10) = 1. Each needs room for n / 2 entries.
void CFrCompData::MakeBinTables(float* dbTable, float* powerTable, int n, float) {
    for (int k = 0; k < n / 2; ++k) {
        dbTable[k] = 0.0f;
        powerTable[k] = 1.0f;
    }
}

void CFrCompData::ApplyToSpectrumDb(float*, int, float) {}
void CFrCompData::ApplyToCurve(const float*, float*, int) {}
void CFrCompData::PrepareDisplayCurve(int) {}
void CFrCompData::StepCursorDown(int) {}
void CFrCompData::StepCursorUp(int) {}
int CFrCompData::FindPoint(float) { return 0; }

// Built on the first call; later calls return the same object, so settings persist between
// dialogs.
CFrCompData& GetMicFrComp() {
    static CFrCompData curve;
    return curve;
}

CFrCompData& GetMouthFrComp() {
    static CFrCompData curve;
    return curve;
}
