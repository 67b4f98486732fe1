// directivity/DirectivityView.h — the graph window of the directivity plot: it draws the
// process-wide directivity set in one of seven modes through DirectivityGraphModel, puts
// the pixels on the DC in one transfer and draws the pen lines, rings, curves and texts over
// them. A passive display: the dialog sets its state and repaints it.
#pragma once

#include "directivity/DirectivityGraphModel.h"
#include "directivity/PolarOverlay.h"
#include "ui/GraphWindow.h"

#include <array>
#include <string>

class CDirectivityView : public CGraphWindow {
public:
    CDirectivityView(wxWindow* parent, wxWindowID id);

    // The state the dialog writes before it repaints.
    DirectivityViewState State;

    void SetColorMap(int palette);
    void SetSteppedColorMap(int palette);
    int Palette() const { return palette_; }
    const ColorRef* ColorTable() const { return table_.data(); }

    // Grid and contours of the map modes: after a new set, and after a range change.
    void BuildContourGrid();
    void BuildContours(double range);
    const DirectivityMap& Map() const { return map_; }

    // The current band as a new overlay, or in place of overlay `index` (its colour kept).
    bool AddPolarOverlay();
    bool ReplacePolarOverlay(int index);

    void SetFileName(const std::string& name) { fileName_ = name; }
    const std::string& FileName() const { return fileName_; }
    std::string DocumentTitle() const override { return fileName_; }
    // "Copy": the image with the title, size and options of the copy dialog.
    bool CopyImage(const GraphCopyRequest& request) { return CopyToClipboard(request); }

    // What the last paint drew over the pixels, for tests.
    const DirectivityDrawing& LastDrawing() const { return lastDrawing_; }

protected:
    void DrawGraph(wxDC& dc) override;

private:
    DirectivityPalette MakePalette() const;

    std::array<ColorRef, kDirectivityColorCount> table_{};
    int palette_ = 0;
    DirectivityMap map_;
    FloatingHorizon horizon_;
    DirectivityDrawing lastDrawing_;
    std::string fileName_;
    bool painting_ = false;
};
