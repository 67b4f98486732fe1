// audio/PeakMeter.cpp — draws the input peak meter: two bars (side by side horizontally, or
// standing upright in the vertical style), their hold marks, the middle line, the channel
// letters and the dB scale.
#include "audio/PeakMeter.h"

#include <wx/dcbuffer.h>
#include <wx/pen.h>

namespace {

// Paints the levels and holds that a PeakMeterLevels keeps. Setting levels stores them and
// requests a repaint; the drawing itself happens in OnPaint, which picks the form from the style.
// Both meter forms clear the background, fill the bars and hold marks, and then draw the scale
// over them. Bars, marks and scale ticks all take their positions from LevelToPixel, which keeps
// them aligned.
const wxColour kBackground(192, 192, 192);
const wxColour kHoldMark(255, 0, 0);
// Indexed by PeakMeterLevels::Band, so the order must match kLow, kMiddle, kHigh.
const wxColour kBandColours[3] = {wxColour(0, 255, 128), wxColour(255, 255, 0), wxColour(255, 0, 0)};
const wxColour kText(0, 0, 0);

} // namespace

CPeakMeter::CPeakMeter(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    Create(parent, id, pos, size);
}

bool CPeakMeter::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    // The paint fills the background itself; nothing is erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Bar lengths and scale positions depend on the client size, so a resize has to redraw the
    // whole window, not just the newly exposed strip.
    if (!wxWindow::Create(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE)) return false;
    Bind(wxEVT_PAINT, &CPeakMeter::OnPaint, this);
    return true;
}

void CPeakMeter::Setup(double decay, double range, int style)
{
    // The flag is read here, so DrawStyleOneVertically must be called before Setup for the 7-point
    // font to be chosen.
    const int points = verticalStyleOne_ && style == 1 ? 7 : 6;
    font_ = wxFont(wxFontInfo(points).Family(wxFONTFAMILY_SWISS).FaceName("Arial"));
    levels_.Setup(decay, range, style);
}

void CPeakMeter::SetLevels(float left, float right)
{
    levels_.SetLevels(left, right);
    // Only marks the window for repainting. Several updates may share one paint, yet each has
    // already moved the peak holds.
    Refresh(true);
}

void CPeakMeter::SetLevelsInt16(int left, int right)
{
    levels_.SetLevelsInt16(left, right);
    Refresh(true);
}

void CPeakMeter::OnPaint(wxPaintEvent&)
{
    // This DC relies on the wxBG_STYLE_PAINT background style that Create sets.
    wxAutoBufferedPaintDC dc(this);
    if (levels_.Style() == 0)
        DrawMeter(dc);
    else if (levels_.Style() == 1 && verticalStyleOne_)
        DrawVertical(dc);
    else
        DrawBlank(dc);
}

namespace {

// A bar or hold mark between two corners; nothing when it has no extent.
void FillBox(wxDC& dc, int x0, int y0, int x1, int y1, const wxColour& colour)
{
    // A level at or below the bottom of the range maps to pixel 0, which makes both corners
    // coincide.
    if (x1 <= x0 || y1 <= y0) return;
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

void CPeakMeter::DrawBlank(wxDC& dc)
{
    dc.SetBrush(wxBrush(kBackground));
    // The transparent pen stays selected for the FillBox calls that follow, so bars get no
    // outline.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(GetClientRect());
}

void CPeakMeter::PrepareScaleDrawing(wxDC& dc)
{
    // Replaces the transparent pen, so bars and hold marks must be filled before this call.
    dc.SetPen(wxPen(*wxBLACK, 1));
    // The font stays unset until Setup runs; a paint before that uses the window's own font.
    dc.SetFont(font_.IsOk() ? font_ : GetFont());
    dc.SetTextForeground(kText);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

void CPeakMeter::DrawMeter(wxDC& dc)
{
    DrawBlank(dc);
    const wxRect r = GetClientRect();
    const int left = r.GetLeft(), top = r.GetTop();
    // Left plus width is one past the last pixel, unlike wxRect::GetRight, so plain differences
    // give sizes.
    const int right = r.GetLeft() + r.GetWidth(), bottom = r.GetTop() + r.GetHeight();
    const int width = right - left;
    const int h = (bottom - top) / 2;
    auto fill = [&dc](int x0, int y0, int x1, int y1, const wxColour& colour) { FillBox(dc, x0, y0, x1, y1, colour); };
    const double levels[2] = {levels_.LeftDb(), levels_.RightDb()};
    const double holds[2] = {levels_.LeftHold(), levels_.RightHold()};
    // With a height of 20, h is 10: the upper bar covers rows 1 to 8 and the lower one rows 10 to
    // 18, with the middle line later drawn over row 10.
    const int bandTop[2] = {top + 1, top + h};
    const int bandBottom[2] = {top + h - 1, bottom - 1};
    for (int c = 0; c < 2; ++c) {
        fill(left, bandTop[c], left + levels_.LevelToPixel(levels[c], width), bandBottom[c],
             kBandColours[PeakMeterLevels::BandOf(levels[c])]);
        int hold = levels_.LevelToPixel(holds[c], width);
        // The mark is two pixels wide and ends where a bar of that level would end. Pixel 0 means
        // the hold is at or below the range, so no mark is drawn.
        if (hold > 0) fill(left + hold - 2, bandTop[c], left + hold, bandBottom[c], kHoldMark);
    }

    PrepareScaleDrawing(dc);
    dc.DrawLine(left, top + h, right, top + h);
    const wxSize dB = dc.GetTextExtent("dB");
    const int textHeight = dB.GetHeight();
    dc.DrawText("dB", right - dB.GetWidth() - 2, top + h - textHeight - 1);
    dc.DrawText("dB", right - dB.GetWidth() - 2, top + h + 2);
    dc.DrawText("L", left + 1, top + h - textHeight - 1);
    dc.DrawText("R", left + 1, top + h + 2);
    bool upper = true;
    for (const PeakMeterLevels::Mark& mark : levels_.ScaleMarks()) {
        const int x = left + levels_.LevelToPixel(mark.level, width);
        // Alternating sides gives neighbouring labels twice the tick spacing; the tick goes on the
        // side opposite its label.
        if (upper) {
            dc.DrawText(mark.label, x - dB.GetWidth() / 2, top + h - textHeight - 1);
            dc.DrawLine(x, top + h + 3, x, top + h + textHeight);
        } else {
            dc.DrawText(mark.label, x - dB.GetWidth() / 2, top + h + 2);
            dc.DrawLine(x, top + h - 3, x, top + h - textHeight);
        }
        upper = !upper;
    }
}

// The upright form: the left channel's bar in the left half, the right channel's in the right
// half, both rising from the bottom; the scale runs up the middle line with its labels
// alternating sides, the channel letters at the bottom and "dB" at the top.
void CPeakMeter::DrawVertical(wxDC& dc)
{
    DrawBlank(dc);
    const wxRect r = GetClientRect();
    const int left = r.GetLeft(), top = r.GetTop();
    const int right = r.GetLeft() + r.GetWidth(), bottom = r.GetTop() + r.GetHeight();
    const int height = bottom - top;
    const int w = (right - left) / 2;
    auto fill = [&dc](int x0, int y0, int x1, int y1, const wxColour& colour) { FillBox(dc, x0, y0, x1, y1, colour); };
    const double levels[2] = {levels_.LeftDb(), levels_.RightDb()};
    const double holds[2] = {levels_.LeftHold(), levels_.RightHold()};
    const int bandLeft[2] = {left + 1, left + w};
    const int bandRight[2] = {left + w - 1, right - 1};
    for (int c = 0; c < 2; ++c) {
        // Window y grows downward, so a bar's height is subtracted from the bottom edge.
        fill(bandLeft[c], bottom - levels_.LevelToPixel(levels[c], height), bandRight[c], bottom,
             kBandColours[PeakMeterLevels::BandOf(levels[c])]);
        const int hold = levels_.LevelToPixel(holds[c], height);
        // The mark's top edge is at the hold level and its two rows lie below it, just inside a
        // bar of that height.
        if (hold > 0) fill(bandLeft[c], bottom - hold, bandRight[c], bottom - hold + 2, kHoldMark);
    }

    PrepareScaleDrawing(dc);
    dc.DrawLine(left + w, top, left + w, bottom);
    const wxSize dB = dc.GetTextExtent("dB");
    const int textHeight = dB.GetHeight();
    dc.DrawText("dB", left + w - dB.GetWidth() - 2, top + 1);
    dc.DrawText("L", left + w - dc.GetTextExtent("L").GetWidth() - 2, bottom - textHeight - 1);
    dc.DrawText("R", left + w + 2, bottom - textHeight - 1);
    bool onLeft = true;
    for (const PeakMeterLevels::Mark& mark : levels_.ScaleMarks()) {
        // With a height of 181 and a range of 90 dB, the -10 mark lies 160 pixels above the
        // bottom.
        const int y = bottom - levels_.LevelToPixel(mark.level, height);
        // Each label is measured because those on the left are right-aligned to the middle line.
        const int labelWidth = dc.GetTextExtent(mark.label).GetWidth();
        if (onLeft) {
            dc.DrawText(mark.label, left + w - labelWidth - 2, y - textHeight / 2);
            dc.DrawLine(left + w + 3, y, left + w + 3 + textHeight / 2, y);
        } else {
            dc.DrawText(mark.label, left + w + 2, y - textHeight / 2);
            dc.DrawLine(left + w - 3, y, left + w - 3 - textHeight / 2, y);
        }
        onLeft = !onLeft;
    }
}
