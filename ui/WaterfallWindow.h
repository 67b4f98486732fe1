// ui/WaterfallWindow.h — the graph window of the decay views: it paints a level table as a
// waterfall (by frequency or by periods) or a sonogram through WaterfallModel, puts the
// pixels on the DC in one transfer and draws the lines and texts over them.
#pragma once

#include "ui/GraphWindow.h"
#include "ui/WaterfallModel.h"

#include <array>

// Puts the pixels on the DC in one transfer at the client's corner, then the drawing's
// sub-grid and grid lines, texts (the title ones in `largeFont`) and the vertical program name.
void PaintWaterfallDrawing(wxDC& dc, const PixelBuffer& pixels, const WaterfallDrawing& drawing, const IntRect& client,
                           const CGraphPens& pens, const wxFont& axisFont, const wxFont& largeFont,
                           const wxFont& captionFont, ColorRef textColor);

enum WaterfallMode : int { kWaterfallByFrequency = 0, kWaterfallByPeriods = 1, kWaterfallSonogram = 2 };

class CWaterfallWindow : public CGraphWindow {
public:
    CWaterfallWindow(wxWindow* parent, wxWindowID id);

    void SetMode(int mode) { mode_ = mode; }
    int Mode() const { return mode_; }
    // The palette: map 0 Jet .. 4 Cool, reversed so that index 0 stands for 0 dB; the 13-step
    // palette when stepped.
    void MakePalette(int map, bool stepped);
    bool Stepped() const { return stepped_; }
    const ColorRef* Palette() const { return palette_.data(); }
    void SetColored(bool on) { colored_ = on; }
    bool Colored() const { return colored_; }
    void SetSonogramGrid(bool on) { sonogramGrid_ = on; }
    bool SonogramGrid() const { return sonogramGrid_; }
    void SetRange(float range) { range_ = range; }
    float Range() const { return range_; }
    // The document title the copies name.
    void SetFileName(const std::string& name) { fileName_ = name; }
    std::string DocumentTitle() const override { return fileName_; }

    // What the last paint drew over the pixels, for tests.
    const WaterfallDrawing& LastDrawing() const { return lastDrawing_; }

protected:
    // The view's table and its texts for the current mode.
    virtual WaterfallTable Table() const = 0;
    virtual WaterfallOptions Options() const = 0;
    // Called before each paint; a view may settle its axis limits here.
    virtual void BeforeDraw() {}
    // The options every view shares: range, flags and colours.
    WaterfallOptions CommonOptions() const;

    void DrawGraph(wxDC& dc) override;

private:
    int mode_ = kWaterfallByFrequency;
    std::array<ColorRef, kWaterfallPaletteSize> palette_{};
    bool stepped_ = false;
    bool colored_ = true;
    bool sonogramGrid_ = false;
    float range_ = 30;
    std::string fileName_;
    FloatingHorizon horizon_;
    WaterfallDrawing lastDrawing_;
    bool painting_ = false;
};
