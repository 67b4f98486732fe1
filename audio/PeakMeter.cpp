// audio/PeakMeter.cpp — draws the input peak meter: two horizontal bars, their hold marks,
// the middle line, the channel letters and the dB scale.
#include "audio/PeakMeter.h"

#include <wx/dcbuffer.h>
#include <wx/pen.h>

namespace {

const wxColour kBackground(192, 192, 192);
const wxColour kHoldMark(255, 0, 0);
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
    if (!wxWindow::Create(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE)) return false;
    Bind(wxEVT_PAINT, &CPeakMeter::OnPaint, this);
    return true;
}

void CPeakMeter::Setup(double decay, double range, int style)
{
    font_ = wxFont(wxFontInfo(6).Family(wxFONTFAMILY_SWISS).FaceName("Arial"));
    levels_.Setup(decay, range, style);
}

void CPeakMeter::SetLevels(float left, float right)
{
    levels_.SetLevels(left, right);
    Refresh(true);
}

void CPeakMeter::SetLevelsInt16(int left, int right)
{
    levels_.SetLevelsInt16(left, right);
    Refresh(true);
}

void CPeakMeter::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    if (levels_.Style() == 0)
        DrawMeter(dc);
    else
        DrawBlank(dc);
}

void CPeakMeter::DrawBlank(wxDC& dc)
{
    dc.SetBrush(wxBrush(kBackground));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(GetClientRect());
}

void CPeakMeter::DrawMeter(wxDC& dc)
{
    DrawBlank(dc);
    const wxRect r = GetClientRect();
    const int left = r.GetLeft(), top = r.GetTop();
    const int right = r.GetLeft() + r.GetWidth(), bottom = r.GetTop() + r.GetHeight();
    const int width = right - left;
    const int h = (bottom - top) / 2;
    auto fill = [&dc](int x0, int y0, int x1, int y1, const wxColour& colour) {
        if (x1 <= x0 || y1 <= y0) return;
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(x0, y0, x1 - x0, y1 - y0);
    };
    const double levels[2] = {levels_.LeftDb(), levels_.RightDb()};
    const double holds[2] = {levels_.LeftHold(), levels_.RightHold()};
    const int bandTop[2] = {top + 1, top + h};
    const int bandBottom[2] = {top + h - 1, bottom - 1};
    for (int c = 0; c < 2; ++c) {
        fill(left, bandTop[c], left + levels_.LevelToPixel(levels[c], width), bandBottom[c],
             kBandColours[PeakMeterLevels::BandOf(levels[c])]);
        int hold = levels_.LevelToPixel(holds[c], width);
        if (hold > 0) fill(left + hold - 2, bandTop[c], left + hold, bandBottom[c], kHoldMark);
    }

    dc.SetPen(wxPen(*wxBLACK, 1));
    dc.SetFont(font_.IsOk() ? font_ : GetFont());
    dc.SetTextForeground(kText);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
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
