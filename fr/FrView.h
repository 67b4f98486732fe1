// fr/FrView.h — the smoothed frequency-response graph: draws an FrGraphModel on the
// graph-window family's level-over-frequency member, takes its keys, mouse and wheel, and
// copies itself with the file and overlay legend.
#pragma once

#include "fr/FrGraphModel.h"
#include "ui/FrequencyGraphWindow.h"

#include <ctime>

// Holds the model so that it exists before the window that draws it.
struct FrModelHolder {
    explicit FrModelHolder(FrViewSettings* settings) : frModel(settings) {}
    FrGraphModel frModel;
};

// The graph's control id in its dialog and the command its right button asks for.
inline constexpr int IDC_FR_GRAPH = 1299;
inline constexpr int ID_FR_SETUP = 37555;

class CFrView : private FrModelHolder, public CFrequencyGraphWindow {
public:
    CFrView(wxWindow* parent, wxWindowID id, FrViewSettings* settings);

    FrGraphModel& Fr() { return frModel; }
    const FrGraphModel& Fr() const { return frModel; }

    // The pens from the window's colour set with "FrThickLine" and "FrThickGrid".
    void RefreshPens();

    // The copy with its legend: the file and the date, and the visible overlays' names
    // with their colours. To the clipboard, an image file or both, as the request says.
    wxBitmap MakeLegendBitmap(const GraphCopyRequest& request, std::time_t now);
    bool CopyImage(const GraphCopyRequest& request);

    std::string DocumentTitle() const override { return frModel.DocumentTitle; }

    // Ctrl+T in the graph: the third-octave table after its save dialog (1/3 octave only).
    void ExportThirdOctave();

protected:
    void DrawGraph(wxDC& dc) override;
    void DrawCurve(wxDC& dc) override;

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    bool dragging_ = false;
};
