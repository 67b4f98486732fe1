// ui/GraphDrawing.cpp — memory DC, plot map, graph fonts, pens and the vertical name.
#include "ui/GraphDrawing.h"

#include "ui/GraphFontChoice.h"
#include "ui/PixelBuffer.h"

#include <wx/dcprint.h>
#include <wx/dcscreen.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>
#include <atomic>
#include <cmath>

// Provides what painting a graph on a wxDC takes: an off-screen buffer, a map from world values to
// pixels, fonts chosen by window size, pens made from the graph colours, and stacked text.
// CMemoryDC takes the drawing in a bitmap and copies it to the target when it is destroyed.
// CPlotMap converts through PlotMapping and sends its lines through LineToPixel, which draws from
// position_ and then moves it, while gap_ remembers that the last point was NaN. Fills and single
// pixels put back the pen and brush they change, so callers can go on drawing with their own.
void InitGraphColorsFromSystem() {
    InitGraphColors(FromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)),
                    FromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
}

void UsePixelExactDrawing(wxDC& dc) {
    // A DC without a graphics context gives null here and is left as it is.
    if (wxGraphicsContext* gc = dc.GetGraphicsContext())
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
}

// ---------------------------------------------------------------------------------------

CMemoryDC::CMemoryDC(wxDC& target, const wxRect* rect) : target_(target) {
    // The area to buffer is the given rectangle, else the target's clipping box, else, when that
    // box is empty, the whole target.
    rect_ = rect ? *rect : [&] {
        wxCoord x, y, w, h;
        target.GetClippingBox(&x, &y, &w, &h);
        if (w <= 0 || h <= 0) {
            const wxSize size = target.GetSize();
            return wxRect(0, 0, size.x, size.y);
        }
        return wxRect(x, y, w, h);
    }();
    // A printer is drawn to without a bitmap, and an empty area cannot have one. Returning before
    // buffered_ is set also keeps the destructor from copying.
    if (target.IsKindOf(wxCLASSINFO(wxPrinterDC)) || rect_.width <= 0 || rect_.height <= 0)
        return;
    bitmap_.Create(rect_.width, rect_.height, 24);
    memory_.SelectObject(bitmap_);
    memory_.SetDeviceOrigin(-rect_.x, -rect_.y); // drawing code keeps the target's coordinates
    buffered_ = true;
}

CMemoryDC::~CMemoryDC() {
    if (!buffered_)
        return;
    // The shift must go before the copy, so that 0, 0 means the bitmap's first pixel again.
    memory_.SetDeviceOrigin(0, 0);
    target_.Blit(rect_.x, rect_.y, rect_.width, rect_.height, &memory_, 0, 0, wxCOPY);
    // A bitmap must not be selected into a DC when it is destroyed.
    memory_.SelectObject(wxNullBitmap);
}

// ---------------------------------------------------------------------------------------

namespace {
// Both counts cover all CPlotMap objects together. Window DCs are counted from constructor to
// destructor, clips from the first ClipOn to the next ClipOff.
std::atomic<int> liveWindowDCs{0};
std::atomic<int> liveClips{0};
}

CPlotMap::CPlotMap(wxWindow* window) {
    if (!window)
        return;
    ownDc_ = std::make_unique<wxClientDC>(window);
    ++liveWindowDCs;
    dc_ = ownDc_.get();
    const wxSize size = window->GetClientSize();
    PlotMapping::SetDeviceRect(0, 0, size.x, size.y);
    SetWorld(0, 0, 1, 1);
}

CPlotMap::~CPlotMap() {
    // The clip goes first, because ClipOff uses dc_, which may point to the DC released below. A
    // DC passed in from outside must therefore still exist here if its clip is on.
    if (clipOn_)
        ClipOff();
    if (ownDc_) {
        ownDc_.reset();
        --liveWindowDCs;
    }
}

int CPlotMap::LiveWindowDCs() { return liveWindowDCs.load(); }
int CPlotMap::LiveClips() { return liveClips.load(); }

void CPlotMap::SetDeviceRect(wxDC* dc, int left, int top, int right, int bottom) {
    dc_ = dc;
    PlotMapping::SetDeviceRect(left, top, right, bottom);
}

// Turns a width and height into edges one past the last pixel: x 10 with width 100 gives right
// 110.
void CPlotMap::SetDevice(wxDC* dc, const wxRect& r) { SetDeviceRect(dc, r.x, r.y, r.x + r.width, r.y + r.height); }

bool CPlotMap::ClipOn() {
    if (dc_) {
        // wxDC intersects a new clipping region with the current one, so without this a moved plot
        // would keep only the overlap of both.
        dc_->DestroyClippingRegion();
        const IntRect& r = DeviceRect();
        dc_->SetClippingRegion(r.left, r.top, r.Width(), r.Height());
    }
    // Counted only on the change from off to on, so that repeated calls still match a single
    // ClipOff.
    if (!clipOn_)
        ++liveClips;
    clipOn_ = true;
    return dc_ != nullptr;
}

void CPlotMap::ClipOff() {
    if (dc_)
        dc_->DestroyClippingRegion();
    if (clipOn_)
        --liveClips;
    clipOn_ = false;
}

void CPlotMap::LineToPixel(int x, int y) {
    if (dc_)
        dc_->DrawLine(position_.x, position_.y, x, y);
    // Moves on even without a DC, so that a later line starts at the right point.
    position_ = {x, y};
    gap_ = false;
}

void CPlotMap::MoveTo(double x, double y) {
    // A NaN leaves the old position alone and only marks the gap.
    gap_ = std::isnan(x) || std::isnan(y);
    if (!gap_)
        position_ = {ToDeviceX(x), ToDeviceY(y)};
}

void CPlotMap::LineTo(double x, double y) {
    // A NaN breaks the curve instead of being bridged: for the values 1, 2, NaN, 4, 5 the lines
    // are 1 to 2 and 4 to 5, as the 4 after the gap only sets the start.
    if (gap_ || std::isnan(x) || std::isnan(y)) {
        MoveTo(x, y);
        return;
    }
    LineToPixel(ToDeviceX(x), ToDeviceY(y));
}

void CPlotMap::Line(double x1, double y1, double x2, double y2) {
    MoveTo(x1, y1);
    LineTo(x2, y2);
}

void CPlotMap::SetPixel(double x, double y, ColorRef color) {
    if (!dc_ || std::isnan(x) || std::isnan(y))
        return;
    const wxPen old = dc_->GetPen();
    dc_->SetPen(wxPen(ToWxColour(color)));
    dc_->DrawPoint(ToDeviceX(x), ToDeviceY(y));
    dc_->SetPen(old);
}

void CPlotMap::FillSolidRect(double x1, double y1, double x2, double y2, ColorRef color) {
    if (!dc_)
        return;
    // Either corner may come out smaller in pixels, as the axes can run in opposite directions.
    // Corners 10, 90 and 40, 30 give a rectangle at 10, 30 of 30 x 60.
    const int X1 = ToDeviceX(x1), Y1 = ToDeviceY(y1), X2 = ToDeviceX(x2), Y2 = ToDeviceY(y2);
    wxRect r(wxPoint(std::min(X1, X2), std::min(Y1, Y2)), wxSize(std::abs(X2 - X1), std::abs(Y2 - Y1)));
    const wxBrush oldBrush = dc_->GetBrush();
    const wxPen oldPen = dc_->GetPen();
    dc_->SetBrush(wxBrush(ToWxColour(color)));
    dc_->SetPen(*wxTRANSPARENT_PEN);
    dc_->DrawRectangle(r);
    dc_->SetBrush(oldBrush);
    dc_->SetPen(oldPen);
}

void CPlotMap::FrameRect(double x1, double y1, double x2, double y2) {
    const int X1 = ToDeviceX(x1), Y1 = ToDeviceY(y1), X2 = ToDeviceX(x2), Y2 = ToDeviceY(y2);
    // Starts and ends at the first corner, so position_ is there afterwards.
    position_ = {X1, Y1};
    LineToPixel(X1, Y2);
    LineToPixel(X2, Y2);
    LineToPixel(X2, Y1);
    LineToPixel(X1, Y1);
}

void CPlotMap::FrameRectDoubleTop(double x1, double y1, double x2, double y2) {
    FrameRect(x1, y1, x2, y2);
    const int X1 = ToDeviceX(x1), Y1 = ToDeviceY(y1), X2 = ToDeviceX(x2), Y2 = ToDeviceY(y2);
    // Takes y1 as the bottom and y2 as the top. The second line needs room inside the bar: with
    // the bottom at 50, a top at 40 gets it at 41, a top at 49 gets none.
    if (Y2 + 1 < Y1) {
        position_ = {X1, Y2 + 1};
        LineToPixel(X2, Y2 + 1);
    }
}

void CPlotMap::Rectangle(double x1, double y1, double x2, double y2) {
    if (!dc_)
        return;
    const int X1 = ToDeviceX(x1), Y1 = ToDeviceY(y1), X2 = ToDeviceX(x2), Y2 = ToDeviceY(y2);
    // Uses the caller's pen and brush, so it may fill, and leaves position_ alone, unlike
    // FrameRect.
    dc_->DrawRectangle(std::min(X1, X2), std::min(Y1, Y2), std::abs(X2 - X1), std::abs(Y2 - Y1));
}

void CPlotMap::FillSolidRectDevice(int l, int t, int r, int b, ColorRef color) {
    if (!dc_)
        return;
    // The Device methods take pixels counted from Origin(): with the origin at 50, 20 a left of 10
    // lands on 60. The corners are not sorted here, so l <= r and t <= b must hold.
    const IntPoint o = Origin();
    const wxBrush oldBrush = dc_->GetBrush();
    const wxPen oldPen = dc_->GetPen();
    dc_->SetBrush(wxBrush(ToWxColour(color)));
    dc_->SetPen(*wxTRANSPARENT_PEN);
    dc_->DrawRectangle(l + o.x, t + o.y, r - l, b - t);
    dc_->SetBrush(oldBrush);
    dc_->SetPen(oldPen);
}

void CPlotMap::FrameRectDevice(int l, int t, int r, int b) {
    const IntPoint o = Origin();
    position_ = {l + o.x, t + o.y};
    LineToPixel(l + o.x, b + o.y);
    LineToPixel(r + o.x, b + o.y);
    LineToPixel(r + o.x, t + o.y);
    LineToPixel(l + o.x, t + o.y);
}

void CPlotMap::MoveToDevice(int x, int y) {
    const IntPoint o = Origin();
    position_ = {x + o.x, y + o.y};
    gap_ = false;
}

void CPlotMap::LineToDevice(int x, int y) {
    const IntPoint o = Origin();
    // Does not look at gap_: after a NaN it still draws from the last valid position.
    LineToPixel(x + o.x, y + o.y);
}

void CPlotMap::SetPixelDevice(int x, int y, ColorRef color) {
    if (!dc_)
        return;
    const IntPoint o = Origin();
    const wxPen old = dc_->GetPen();
    dc_->SetPen(wxPen(ToWxColour(color)));
    dc_->DrawPoint(x + o.x, y + o.y);
    dc_->SetPen(old);
}

// ---------------------------------------------------------------------------------------

int GetScreenLogPixelsX() {
    wxScreenDC screen;
    if (!screen.IsOk())
        return 96;
    // Never below 96: a screen that reports 72 counts as 96, one with 144 stays at 144.
    return std::max(screen.GetPPI().x, 96);
}

CGraphFonts& CGraphFonts::Instance() {
    // Made at the first call, which must come after wx has started, since the constructor asks for
    // the screen and creates fonts.
    static CGraphFonts fonts;
    return fonts;
}

CGraphFonts::CGraphFonts() {
    dpi_ = GetScreenLogPixelsX();
    for (int tier = 0; tier < 4; ++tier) {
        small_[tier] = wxFont(wxFontInfo(GraphSmallFontPoints(tier)).FaceName(kGraphFontFace));
        normal_[tier] = wxFont(wxFontInfo(GraphNormalFontPoints(tier)).FaceName(kGraphFontFace));
        large_[tier] = wxFont(wxFontInfo(GraphLargeFontPoints(tier)).FaceName(kGraphFontFace));
    }
}

// Must give 0 to 3, the tiers the constructor fills. The same tier serves all three sizes, so they
// change together as the window grows.
int CGraphFonts::Tier(const wxRect& client) const { return GraphFontTier(client.width, client.height, dpi_); }
const wxFont& CGraphFonts::GetSmallFont(const wxRect& client) const { return small_[Tier(client)]; }
const wxFont& CGraphFonts::GetNormalFont(const wxRect& client) const { return normal_[Tier(client)]; }
const wxFont& CGraphFonts::GetLargeFont(const wxRect& client) const { return large_[Tier(client)]; }

// ---------------------------------------------------------------------------------------

bool CGraphPens::Create(bool bw, bool thickLines, bool thickGrid) {
    // The pens take copies of the colours and widths, so a change of settings shows only after
    // another Create.
    const GraphColors& c = bw ? *GetBwGraphColors() : *GetGraphColors();
    const int lineWidth = thickLines ? 2 : 1;
    const int gridWidth = thickGrid ? 2 : 1;
    const wxPenStyle gridStyle = GetGridStyle() == kGridStyleDot ? wxPENSTYLE_DOT : wxPENSTYLE_SOLID;
    plot1 = wxPen(ToWxColour(c.plot1), lineWidth);
    plot2 = wxPen(ToWxColour(c.plot2), lineWidth);
    plot3 = wxPen(ToWxColour(c.plot3), lineWidth);
    target = wxPen(ToWxColour(c.target), lineWidth);
    marker = wxPen(ToWxColour(c.marker), gridWidth);
    grid = wxPen(ToWxColour(c.grid), gridWidth, gridStyle);
    subGrid = wxPen(ToWxColour(c.subGrid), gridWidth, gridStyle);
    tick = wxPen(ToWxColour(c.tick), gridWidth);
    cursor = wxPen(ToWxColour(c.cursor), gridWidth);
    // Without individual colours every overlay pen gets the first colour, so any overlay index
    // still finds a usable pen.
    for (int i = 0; i < kOverlayColorCount; ++i)
        overlay[i] = wxPen(ToWxColour(c.individualOverlayColors ? c.overlay[i] : c.overlay[0]), lineWidth);
    for (const wxPen* pen : {&plot1, &plot2, &plot3, &target, &marker, &grid, &subGrid, &tick, &cursor})
        if (!pen->IsOk())
            return false;
    for (const wxPen& pen : overlay)
        if (!pen.IsOk())
            return false;
    return true;
}

void DrawVerticalText(wxDC& dc, const wxFont& font, ColorRef color, int x, int y, bool vertical,
                      const wxString& text) {
    const wxFont oldFont = dc.GetFont();
    const wxColour oldColour = dc.GetTextForeground();
    dc.SetFont(font);
    dc.SetTextForeground(ToWxColour(color));
    if (vertical) {
        // Letters stay upright, one under the other, 2 pixels closer than the text height: at a
        // height of 16 the fourth letter starts 3 * 14 = 42 pixels below y.
        const int pitch = dc.GetTextExtent(text).y - 2;
        for (size_t i = 0; i < text.length(); ++i)
            dc.DrawText(wxString(text[i]), x, y + static_cast<int>(i) * pitch);
    } else {
        dc.DrawText(text, x, y);
    }
    dc.SetFont(oldFont);
    dc.SetTextForeground(oldColour);
}

void DrawPixelBuffer(wxDC& dc, const PixelBuffer& buffer, int x, int y) {
    // An empty buffer cannot become a bitmap. Otherwise wxImage reads three bytes a pixel, red,
    // green and blue, with no padding between rows, so the buffer must be laid out that way.
    if (buffer.Width() <= 0 || buffer.Height() <= 0)
        return;
    // The image borrows the pixels (static data): nothing is copied before the bitmap.
    wxImage image(buffer.Width(), buffer.Height(), const_cast<unsigned char*>(buffer.Data()), true);
    dc.DrawBitmap(wxBitmap(image, 24), x, y, false);
}
