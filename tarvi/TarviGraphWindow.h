// tarvi/TarviGraphWindow.h — the canvas of Tarvi's view: draws a TarviGraphModel over
// the document with Tarvi's fonts, colours and pens; printing, the captioned copy and the
// SVG copy come from the graph-window family.
#pragma once

#include "steppedsine/TarviGraphModel.h"
#include "tarvi/TarviGraphTools.h"
#include "steppedsine/TarviSettings.h"
#include "ui/FrequencyGraphWindow.h"

#include <functional>
#include <string>

class CTarviGraphWindow : public CFrequencyGraphWindow {
public:
    CTarviGraphWindow(wxWindow* parent, tarvi::TarviGraphModel* model);

    tarvi::TarviGraphModel& Tarvi() { return *tarvi_; }

    // Re-applies a colour set: margin, background and text colours from it, the pens with the
    // grid style and the two thickness settings; remembers the choice in "IsBWBkgColor".
    void UseTarviColors(bool bw);
    bool IsBwSet() const { return bwColors_; }
    const tarvi::TarviColors& ColorSet() const;

    // True while a paint runs: a paint asked for from inside one returns at once.
    bool IsPainting() const { return painting_; }

    // The name the captioned copy writes after "File: ".
    std::function<std::string()> Title;
    std::string DocumentTitle() const override { return Title ? Title() : std::string(); }
    // The visible overlays, each with a bar in the colour of its index.
    std::vector<CopyHeaderName> CopyHeaderOverlays() const override;
    const char* CopyDateFormat() const override { return "%Y-%m-%d %H:%M:%S"; }

protected:
    void DrawGraph(wxDC& dc) override;
    void ComputeMargins(wxDC& dc) override;
    void ChooseFonts(const wxRect& client, wxFont* normal, wxFont* large) const override;
    bool BoldCopyFonts(int) const override { return false; }

private:
    void DrawLogGrid(wxDC& dc);
    void DrawStroke(wxDC& dc, const tarvi::TarviStroke& stroke);
    void DrawReadout(wxDC& dc);
    void DrawPhaseAxisRight(wxDC& dc);
    void DrawImpedanceAxisRight(wxDC& dc);
    void DrawLabels(wxDC& dc);
    wxColour Word(int index) const;

    tarvi::TarviGraphModel* tarvi_;
    tarvi::CGraphPens tarviPens_;
    bool bwColors_ = false;
    bool painting_ = false;
};
