// spl/ThirdOctTimeRecView.h — the time recorder's graph window ("OctaveSplGraphCtrlClass"):
// draws ThirdOctTimeRecViewModel as a waterfall or sonogram (pixels in one transfer) or as
// the 2-D plot of the current record, and forwards the cursor's mouse and keys to it.
#pragma once

#include "spl/ThirdOctTimeRecViewModel.h"
#include "ui/GraphWindow.h"

#include <string>

class CThirdOctTimeRecView : public CGraphWindow {
public:
    CThirdOctTimeRecView(wxWindow* parent, wxWindowID id);

    ThirdOctTimeRecViewModel& View() { return view_; }
    const ThirdOctTimeRecViewModel& View() const { return view_; }

    // The dialog's current record and set (not owned); draws at once.
    void Attach(const CThirdOctTimeRecord* record, const CThirdOctTimeRecData* set);
    // Scales, loudness flag, colours and palette from the settings, then a repaint.
    void ReloadSettings();
    void SetViewMode(int mode);
    void ToggleBw();
    // Thick curve pens always; the grid pens by `thickGrid`.
    void ApplyPens(bool thickGrid);
    void Fit();
    void StepTop(int delta);
    void StepRange(int delta);
    void SetFileName(const std::string& name) { fileName_ = name; }
    std::string DocumentTitle() const override { return fileName_; }

    // What the last paint drew, for tests.
    const WaterfallDrawing& LastDrawing() const { return lastDrawing_; }
    const TimeRecPlot2D& Last2D() const { return last2D_; }

protected:
    void DrawGraph(wxDC& dc) override;

private:
    void Draw2D(wxDC& dc, const IntRect& client);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);

    ThirdOctTimeRecViewModel view_;
    FloatingHorizon horizon_;
    WaterfallDrawing lastDrawing_;
    TimeRecPlot2D last2D_;
    std::string fileName_ = "Untitled.otr";
};
