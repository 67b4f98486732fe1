// audio/PeakMeter.h — the two-channel input level meter control shown by every dialog that
// records; it draws the levels and holds that PeakMeterLevels computes.
#pragma once

#include "audio/PeakMeterLevels.h"

#include <wx/font.h>
#include <wx/window.h>

class CPeakMeter : public wxWindow {
public:
    CPeakMeter() = default;
    CPeakMeter(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    void Setup(double decay, double range, int style);
    // Dunx's meters draw style 1 as vertical bars with a 7-point font; Kelvo's leave any style
    // but 0 blank.
    void DrawStyleOneVertically() { verticalStyleOne_ = true; }
    void SetLevels(float left, float right);
    void SetLevelsInt16(int left, int right);
    void ResetPeakHold() { levels_.ResetPeakHold(); }
    const PeakMeterLevels& Levels() const { return levels_; }

private:
    void OnPaint(wxPaintEvent& event);
    void DrawMeter(wxDC& dc);
    void DrawVertical(wxDC& dc);
    void DrawBlank(wxDC& dc);
    void PrepareScaleDrawing(wxDC& dc);

    PeakMeterLevels levels_;
    wxFont font_;
    bool verticalStyleOne_ = false;
};
