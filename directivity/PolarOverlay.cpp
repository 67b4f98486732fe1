// directivity/PolarOverlay.cpp — making, adding and replacing polar overlays.
#include "directivity/PolarOverlay.h"

#include "directivity/DirectivityGraphModel.h"

// Copies one band of a directivity data set into a self-contained curve, then appends it to an
// overlay array or swaps it in place. Both go through MakePolarCurve, whose null for a bad band or
// an empty set leaves the array as it was. GetPolarCurves creates the shared array on its first
// call.
PolarCurveArray& GetPolarCurves() {
    static PolarCurveArray curves;
    return curves;
}

std::unique_ptr<CPolarCurve> MakePolarCurve(const CDirectivityData& data, int band, int colorIndex) {
    if (band < 0 || band >= kMaxThirdOctaveBands || data.AngleCount() == 0)
        return nullptr;
    auto curve = std::make_unique<CPolarCurve>();
    curve->Reference = data.ReferenceValue[band];
    curve->BandFrequency = data.BandFrequency[band];
    curve->Checked = 1;
    curve->Label = PolarBandLabel(curve->BandFrequency);
    curve->ColorIndex = colorIndex;
    curve->Angles = data.Angles;
    // A band without polar data (no 0-degree angle) gives a curve at the floor of the scale.
    curve->Levels = data.Polar[band];
    // Fills missing levels and cuts surplus ones, so that Levels and Angles end up equally long.
    curve->Levels.resize(data.Angles.size(), -200.0f);
    return curve;
}

bool AddPolarOverlay(PolarCurveArray& overlays, const CDirectivityData& data, int band) {
    // With 15 overlays present, 15 % 15 starts again at colour 0.
    auto curve = MakePolarCurve(data, band, static_cast<int>(overlays.size()) % kOverlayColorCount);
    if (!curve)
        return false;
    overlays.push_back(std::move(curve));
    return true;
}

bool ReplacePolarOverlay(PolarCurveArray& overlays, int index, const CDirectivityData& data, int band) {
    if (index < 0 || index >= static_cast<int>(overlays.size()))
        return false;
    auto curve = MakePolarCurve(data, band, overlays[static_cast<std::size_t>(index)]->ColorIndex);
    if (!curve)
        return false;
    overlays[static_cast<std::size_t>(index)] = std::move(curve);
    return true;
}
