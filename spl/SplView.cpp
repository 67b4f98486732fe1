// spl/SplView.cpp — the SPL history graph window.
#include "spl/SplView.h"

#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "spl/SplHistory.h"

#include <wx/dc.h>

// Paints the SPL history and turns keys and mouse events into calls on view_, which holds the
// visible time and level window. Those calls return whether something changed, and Navigate stores
// the settings and redraws only then. DrawGraph asks the model for curves, grids and texts and
// maps them with the layout of the surface being drawn; the layout kept in view_ serves the mouse.
// Pens depend on the colour set and the thickness settings, so a change to either ends in
// RebuildPens.
CSplView::CSplView(wxWindow* parent, wxWindowID id, CSplHistory* history)
    : CGraphWindow(parent, id), view_(history) {
    SetMinSize(wxSize(520, 300));
    // Bound after the family's handlers, so these run first and keep the events.
    Bind(wxEVT_KEY_DOWN, &CSplView::OnKey, this);
    Bind(wxEVT_LEFT_DOWN, &CSplView::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &CSplView::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CSplView::OnMouse, this);
    Bind(wxEVT_RIGHT_UP, &CSplView::OnMouse, this);
    Bind(wxEVT_RIGHT_DCLICK, &CSplView::OnMouse, this);
    Bind(wxEVT_MOTION, &CSplView::OnMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &CSplView::OnMouse, this);
    // The capture is already gone here, so only the model's drag is ended and ReleaseMouse must
    // not follow.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { view_.ButtonUp(); });
    LoadSettings();
    InitColors();
}

void CSplView::LoadSettings() {
    const SplMeterSettings& s = *GetSplMeterSettings();
    // Compared before anything is applied: the pens are rebuilt only if a thickness flag differs
    // from what the window now uses.
    const bool pens = ThickLines() != (s.ThickLine != 0) || ThickGrid() != (s.ThickGrid != 0);
    view_.LoadSettings(s);
    if (pens)
        RebuildPens();
}

void CSplView::StoreSettings() const { view_.StoreSettings(GetSplMeterSettings()); }

void CSplView::InitColors() {
    if (GetIsBWBkgColor())
        UseBwColors();
    else
        UseNormalColors();
    RebuildPens();
}

void CSplView::ToggleBwColors() {
    if (IsBw())
        UseNormalColors();
    else
        UseBwColors();
    RebuildPens();
    Redraw();
}

// The thickness comes from the settings record; callers that change the colour set do so before
// this call.
void CSplView::RebuildPens() {
    const SplMeterSettings& s = *GetSplMeterSettings();
    SetThickLines(s.ThickLine != 0);
    SetThickGrid(s.ThickGrid != 0);
    UpdatePens();
}

void CSplView::Navigate(bool changed) {
    if (!changed)
        return;
    StoreSettings();
    Redraw();
}

std::string CSplView::DocumentTitle() const {
    const std::string& name = view_.History().fileName;
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    return name.substr(name.find_last_of('/') + 1);
}

void CSplView::DrawGraph(wxDC& dc) {
    // The family's Render laid its own model out for the rectangle being drawn: the window,
    // a sized bitmap or a copy.
    const IntRect& area = Model().Layout().client;
    const SplRect client{area.left, area.top, area.right, area.bottom};
    dc.SetFont(NormalFont());
    // Seven digits set the width of the side margins, and their height is the row height for the
    // spacing below, so the layout follows the font.
    const wxSize text = dc.GetTextExtent("0123456");
    const SplViewLayout layout = view_.Layout(client, text.x, text.y);
    // A copy or a bitmap of another size must not replace this layout, or clicks would be mapped
    // to wrong times.
    if (!IsCopying() && client.Width() == GetClientSize().x && client.Height() == GetClientSize().y)
        view_.SetLayout(layout);  // the mouse maps with the layout on screen
    const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();

    auto fill = [&dc](const SplRect& r, ColorRef color) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ToWxColour(color)));
        dc.DrawRectangle(r.left, r.top, r.Width(), r.Height());
    };
    if (view_.showMode != 0) {
        fill(client, GraphBkg());
        DrawLargeFont(dc, client);
        return;
    }
    for (const SplRect* margin : {&layout.leftMargin, &layout.rightMargin, &layout.topMargin, &layout.bottomMargin})
        fill(*margin, MarginBkg());
    fill(layout.plot, GraphBkg());
    // The frame around the plot is drawn with this brush near the end; a filled one would cover
    // the curves.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    // The model maps times and levels with the layout being drawn.
    CSplViewModel mapping = view_;
    mapping.SetLayout(layout);
    const SplRect& p = layout.plot;
    const int h = text.y;

    dc.SetTextForeground(ToWxColour(LabelText()));
    dc.SetPen(Pens().grid);
    for (const SplGridLine& line : view_.LevelGrid()) {
        const int y = mapping.PixelOfLevel(line.value);
        dc.DrawLine(p.left, y, p.right, y);
        const wxSize e = dc.GetTextExtent(line.label);
        dc.DrawText(line.label, p.left - h / 3 - e.x, y - e.y / 2);
    }
    const std::vector<SplGridLine> timeLines = view_.TimeGrid();
    for (const SplGridLine& line : timeLines) {
        const int x = mapping.PixelOfTime(line.value);
        dc.DrawLine(x, p.top, x, p.bottom);
        const wxSize e = dc.GetTextExtent(line.label);
        dc.DrawText(line.label, x - e.x / 2, p.bottom + h / 4);
    }
    const wxString caption = view_.XAxisCaption();
    dc.DrawText(caption, p.right - dc.GetTextExtent(caption).x / 2, p.bottom + h / 4 + h);
    dc.DrawText("dB", p.left, p.top - h - 2);
    dc.SetFont(LargeFont());
    dc.SetTextForeground(ToWxColour(TitleText()));
    const wxString title = "SPL / Leq record";
    const wxSize t = dc.GetTextExtent(title);
    dc.DrawText(title, (p.left + p.right - t.x) / 2, p.top - t.y - 2);
    dc.SetFont(NormalFont());

    // The extra pixel keeps points on the right and bottom edges visible. Clipping is needed
    // because curve points can lie outside the plot, such as levels beyond the range or the end of
    // the last step.
    dc.SetClippingRegion(p.left, p.top, p.Width() + 1, p.Height() + 1);
    for (const SplCurvePath& curve : view_.Curves(p.Width())) {
        // Curve pens count from 1 (fast) to 5 (peak), the overlay array from 0.
        wxPen pen = Pens().overlay[curve.pen - 1];
        dc.SetPen(pen);
        std::vector<wxPoint> points;
        points.reserve(curve.points.size() * (curve.staircase ? 2 : 1));
        for (std::size_t i = 0; i < curve.points.size(); ++i) {
            const int x = mapping.PixelOfTime(curve.points[i].t);
            const int y = mapping.PixelOfLevel(curve.points[i].level);
            // Steps take an extra corner: values at x 100 and 110 give (100, y0), (110, y0), (110,
            // y1), so the old level holds until the new second begins.
            if (curve.staircase && i > 0)
                points.push_back({x, points.back().y});
            points.push_back({x, y});
        }
        if (curve.staircase && !points.empty())  // the last value holds for its second
            points.push_back({mapping.PixelOfTime(curve.points.back().t + view_.History().secondStep), points.back().y});
        if (points.size() > 1)
            dc.DrawLines(int(points.size()), points.data());
    }
    dc.SetPen(Pens().marker);
    const int overloadY = mapping.PixelOfLevel(view_.OverloadLevel());
    for (const SplOverloadRun& run : view_.OverloadRuns())
        dc.DrawLine(mapping.PixelOfTime(run.from), overloadY, mapping.PixelOfTime(run.to), overloadY);
    dc.DestroyClippingRegion();

    // The clipping region is gone, so the visibility test alone keeps the line inside the plot.
    if (view_.CursorVisible()) {
        dc.SetPen(Pens().cursor);
        const int x = mapping.PixelOfTime(view_.History().GetCursorTime());
        dc.DrawLine(x, p.bottom, x, p.top);
    }
    int readoutY = p.bottom + h / 4 + h;
    if (!view_.History().IsEmpty())
        dc.DrawText(wxString::FromUTF8(view_.CursorReadout()), client.left + 10, readoutY);
    if (view_.History().HasMarker()) {
        if (view_.MarkerVisible()) {
            dc.SetPen(Pens().marker);
            const int x = mapping.PixelOfTime(view_.History().GetMarkerTime());
            dc.DrawLine(x, p.bottom, x, p.top);
        }
        // Layout adds one text row to the bottom margin when a marker is set. With h = 16 that
        // margin is 56 pixels, and this row covers 36 to 52 below the plot.
        readoutY += h;
        dc.DrawText(wxString::FromUTF8(view_.MarkerReadout()), client.left + 10, readoutY);
    }

    dc.SetPen(Pens().tick);
    dc.DrawRectangle(p.left, p.top, p.Width() + 1, p.Height() + 1);
    const std::vector<std::string> legend = view_.LegendTexts();
    const int square = std::max(h / 2, 4);
    for (std::size_t i = 0; i < legend.size(); ++i) {
        // Rows stack upwards from the bottom of the plot, the first text lowest.
        const int y = p.bottom - int(i + 1) * (h + 2);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ToWxColour(colors.overlay[i])));
        dc.DrawRectangle(p.right + 4, y + (h - square) / 2, square, square);
        dc.DrawText(wxString::FromUTF8(legend[i]), p.right + 6 + square, y);
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    DrawVerticalText(dc, NormalFont(), TitleText(), p.right + 5, p.top, true);
}

// Places the parts around the vertical middle: L and its subscript from the left edge, the value
// right-aligned against the dB text, so the unit stays put when the number gets wider.
void CSplView::DrawLargeFont(wxDC& dc, const SplRect& client) {
    const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
    const SplLargeText text = view_.LargeText(levels_);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(ToWxColour(colors.marker));
    const wxFont big(wxFontInfo(70).FaceName("Arial"));
    const wxFont small(wxFontInfo(40).FaceName("Arial"));
    const int baseline = (client.top + client.bottom) / 2;
    dc.SetFont(big);
    const wxSize l = dc.GetTextExtent("L");
    dc.DrawText("L", client.left + 10, baseline - l.y);
    dc.SetFont(small);
    const wxSize sub = dc.GetTextExtent(text.subscript);
    dc.DrawText(text.subscript, client.left + 10 + l.x, baseline - sub.y);
    const wxSize db = dc.GetTextExtent(" dB");
    const int dbLeft = client.right - 5 - db.x;
    dc.DrawText(" dB", dbLeft, baseline - db.y - 8);
    dc.SetFont(big);
    const wxSize value = dc.GetTextExtent(text.value);
    dc.DrawText(text.value, dbLeft - value.x, baseline - value.y);
}

// Other keys are skipped so that further handlers get them; the listed keys end here.
void CSplView::OnKey(wxKeyEvent& event) {
    using Key = CSplViewModel::Key;
    Key key = Key::Other;
    switch (event.GetKeyCode()) {
    case WXK_PAGEUP: key = Key::PageUp; break;
    case WXK_PAGEDOWN: key = Key::PageDown; break;
    case WXK_END: key = Key::End; break;
    case WXK_HOME: key = Key::Home; break;
    case WXK_LEFT: key = Key::Left; break;
    case WXK_RIGHT: key = Key::Right; break;
    case WXK_UP: key = Key::Up; break;
    case WXK_DOWN: key = Key::Down; break;
    default: event.Skip(); return;
    }
    Navigate(view_.OnKey(key, event.ControlDown(), event.ShiftDown()));
}

void CSplView::OnMouse(wxMouseEvent& event) {
    const int x = event.GetX(), y = event.GetY();
    bool changed = false;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN) {
        // The press is not skipped, so default focus handling does not run, and without this call
        // keys might not reach the window.
        SetFocus();
        changed = type == wxEVT_LEFT_DOWN ? view_.LeftDown(x, y) : view_.RightDown(x, y);
        // Only a press that started a drag captures, so its moves still arrive from outside the
        // window. HasCapture covers a second button pressed during the drag, since wxWidgets does
        // not allow capturing twice.
        if (view_.MouseMode() != SplMouseMode::None && !HasCapture())
            CaptureMouse();
    } else if (type == wxEVT_LEFT_UP || type == wxEVT_RIGHT_UP) {
        view_.ButtonUp();
        if (HasCapture())
            ReleaseMouse();
    } else if (type == wxEVT_RIGHT_DCLICK) {
        changed = view_.RightDoubleClick(x, y);
    } else if (type == wxEVT_MOTION) {
        changed = view_.Move(x, y);
    } else if (type == wxEVT_MOUSEWHEEL) {
        changed = view_.StepTop(event.GetWheelRotation() > 0 ? 1 : -1);
    }
    Navigate(changed);
}
