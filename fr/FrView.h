// fr/FrView.h — the smoothed frequency-response graph: draws an FrGraphModel with its
// right-hand phase or impedance axis, takes Ctrl+T for the third-octave table, and copies
// itself with the file and overlay legend.
#pragma once

#include "fr/FrGraphModel.h"
#include "fr/GatedFrView.h"

#include <ctime>

// The graph's control id in its dialog and the command its right button asks for.
inline constexpr int IDC_FR_GRAPH = 1299;
inline constexpr int ID_FR_SETUP = 37555;

class CFrView : private GatedModelHolder<FrGraphModel>, public CGatedFrView {
public:
    // With the pens of "FrThickLine" and "FrThickGrid".
    CFrView(wxWindow* parent, wxWindowID id, FrViewSettings* settings);

    FrGraphModel& Fr() { return model; }
    const FrGraphModel& Fr() const { return model; }

    // The copy with its legend: the file and the date, and the visible overlays' names
    // with their colours. To the clipboard, an image file or both, as the request says.
    wxBitmap MakeLegendBitmap(const GraphCopyRequest& request, std::time_t now);
    bool CopyImage(const GraphCopyRequest& request);

    // Ctrl+T in the graph: the third-octave table after its save dialog (1/3 octave only).
    void ExportThirdOctave();

protected:
    void DrawGraph(wxDC& dc) override;
    void DrawCurve(wxDC& dc) override;
    std::vector<AxisTick> RightLabels() const override { return model.RightAxisTicks(); }
    bool NameInPlot() const override { return model.ShowsImpedanceAxis() || model.ShowsPhaseInMagnitude(); }

private:
    void OnKeyDown(wxKeyEvent& event);
};
