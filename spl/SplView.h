// spl/SplView.h — the SPL history graph window of the integrating meter: draws what its
// headless model gives (curves, grids, overload runs, cursor, marker, read-outs, legend, or
// one level in a very large font) and forwards keys and mouse to the model. Colours, pens,
// fonts and the captioned copies come from the graph-window family.
#pragma once

#include "spl/SplViewModel.h"
#include "ui/GraphWindow.h"

class CSplView : public CGraphWindow {
public:
    CSplView(wxWindow* parent, wxWindowID id, CSplHistory* history);

    CSplViewModel& View() { return view_; }
    const CSplViewModel& View() const { return view_; }

    // The meter's current values for the large-font display.
    void SetDisplayLevels(const SplDisplayLevels& levels) { levels_ = levels; }

    // Settings of the meter's record in and out, the colour set and pens.
    void LoadSettings();
    void StoreSettings() const;
    void InitColors();
    void ToggleBwColors();
    void RebuildPens();

    // Navigation of the spins, buttons and keys; each stores the settings and repaints.
    void Navigate(bool changed);

    std::string DocumentTitle() const override;

protected:
    void DrawGraph(wxDC& dc) override;

private:
    void DrawLargeFont(wxDC& dc, const SplRect& client);
    void OnKey(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);

    CSplViewModel view_;
    SplDisplayLevels levels_;
};
