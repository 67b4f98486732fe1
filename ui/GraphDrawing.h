// ui/GraphDrawing.h — the drawing helpers every graph uses over wxDC: off-screen drawing,
// world-to-pixel drawing, the graph fonts and pens, and the vertical program name.
#pragma once

#include "core/GraphColors.h"
#include "ui/PlotMapping.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/pen.h>

#include <memory>

class wxWindow;

inline wxColour ToWxColour(ColorRef c) { return wxColour(RedOf(c), GreenOf(c), BlueOf(c)); }
inline ColorRef FromWxColour(const wxColour& c) { return Rgb(c.Red(), c.Green(), c.Blue()); }

// InitGraphColors with the desktop's button-face and button-text colours.
void InitGraphColorsFromSystem();

// The graph face. The font configuration resolves it to a metric-compatible face (the
// set-up script installs one), so texts take the widths the layouts were made for.
inline constexpr const char* kGraphFontFace = "Arial";

// Lines and pixels as the graphs expect them: one pixel wide, not blended into neighbours.
void UsePixelExactDrawing(wxDC& dc);

// Drawing goes to a bitmap as large as the rectangle; the destructor copies it to the
// target in one block transfer. A printer target is used directly, nothing is buffered.
class CMemoryDC {
public:
    explicit CMemoryDC(wxDC& target, const wxRect* rect = nullptr);
    ~CMemoryDC();
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

    wxDC& Dc() { return buffered_ ? static_cast<wxDC&>(memory_) : target_; }
    operator wxDC&() { return Dc(); }
    bool IsBuffered() const { return buffered_; }

private:
    wxDC& target_;
    wxRect rect_;
    wxBitmap bitmap_;
    wxMemoryDC memory_;
    bool buffered_ = false;
};

// PlotMapping with a device context to draw on. Lines are clipped by the DC's clip region
// (ClipOn), not by the mapping. A map built from a window owns the window's DC and
// releases it when it goes; a map never leaves a clip region behind.
class CPlotMap : public PlotMapping {
public:
    CPlotMap() = default;
    explicit CPlotMap(wxWindow* window);
    ~CPlotMap();
    CPlotMap(const CPlotMap&) = delete;
    CPlotMap& operator=(const CPlotMap&) = delete;

    void SetDeviceRect(wxDC* dc, int left, int top, int right, int bottom);
    void SetDevice(wxDC* dc, const wxRect& rect);
    wxDC* DC() const { return dc_; }
    bool OwnsDC() const { return ownDc_ != nullptr; }
    static int LiveWindowDCs(); // maps built from a window that still hold its DC
    static int LiveClips();     // maps whose clip region is still on their DC

    bool ClipOn();
    void ClipOff();
    bool IsClipOn() const { return clipOn_; }

    // A point with a NaN coordinate has no place: it is skipped, and the line goes on
    // from the next point that has one (a gap). Infinite coordinates are held far off the
    // plot, where the clip cuts them.
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void Line(double x1, double y1, double x2, double y2);
    void SetPixel(double x, double y, ColorRef color);
    void FillSolidRect(double x1, double y1, double x2, double y2, ColorRef color);
    void FrameRect(double x1, double y1, double x2, double y2);
    void FrameRectDoubleTop(double x1, double y1, double x2, double y2);
    void Rectangle(double x1, double y1, double x2, double y2);
    // Offsets from the origin.
    void FillSolidRectDevice(int left, int top, int right, int bottom, ColorRef color);
    void FrameRectDevice(int left, int top, int right, int bottom);
    void MoveToDevice(int x, int y);
    void LineToDevice(int x, int y);
    void SetPixelDevice(int x, int y, ColorRef color);

private:
    void LineToPixel(int x, int y);

    wxDC* dc_ = nullptr;
    std::unique_ptr<wxClientDC> ownDc_;
    wxPoint position_{0, 0};
    bool gap_ = false; // the last point was skipped: the next one starts afresh
    bool clipOn_ = false;
};

// The nine graph fonts; a graph picks its small, normal and large font for its client
// rectangle at every paint. The fonts stay owned here.
class CGraphFonts {
public:
    static CGraphFonts& Instance();
    const wxFont& GetSmallFont(const wxRect& client) const;
    const wxFont& GetNormalFont(const wxRect& client) const;
    const wxFont& GetLargeFont(const wxRect& client) const;
    int Dpi() const { return dpi_; }

private:
    CGraphFonts();
    int Tier(const wxRect& client) const;
    int dpi_ = 96;
    wxFont small_[4];
    wxFont normal_[4];
    wxFont large_[4];
};

// Horizontal logical pixels per inch of the screen, never below 96.
int GetScreenLogPixelsX();

// The pens of one graph window, rebuilt when colours or line options change.
class CGraphPens {
public:
    // From the black-and-white set when bw, else the normal set. Curve pens are 2 pixels
    // wide with thickLines; grid, sub-grid (in the grid style), tick, marker and cursor
    // pens are 2 pixels wide with thickGrid.
    bool Create(bool bw, bool thickLines, bool thickGrid);
    bool CreateFromBwColors(bool thickLines, bool thickGrid) { return Create(true, thickLines, thickGrid); }
    bool CreateFromNormalColors(bool thickLines, bool thickGrid) { return Create(false, thickLines, thickGrid); }

    wxPen plot1, plot2, plot3, target, marker, grid, subGrid, tick, cursor;
    wxPen overlay[kOverlayColorCount];
};

class PixelBuffer;
// Puts a pixel buffer on the DC with its top-left corner at (x, y), in one transfer.
void DrawPixelBuffer(wxDC& dc, const PixelBuffer& buffer, int x, int y);

// The program name beside a plot: one character under the other when vertical, at a
// pitch of the text height less 2 pixels. Font and text colour are restored afterwards.
void DrawVerticalText(wxDC& dc, const wxFont& font, ColorRef color, int x, int y, bool vertical,
                      const wxString& text = "KELVO");
