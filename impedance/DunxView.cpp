// impedance/DunxView.cpp — draws what the document holds in the plot ranges of the settings.
#include "impedance/DunxView.h"

#include "impedance/DunxDoc.h"
#include "impedance/DunxSettings.h"
#include "impedance/GraphFontChoice.h"

#include "audio/SoundEngine.h"

#include <wx/dcbuffer.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Draws the measured curve, overlay and targets on a canvas, and turns keys, mouse and menu
// commands into changes of the plot range or cursor. The canvas forwards its events to the view,
// which changes the graph model or the document's cursor and asks for a repaint; the paint event
// then comes back through OnDraw. OnUpdate computes the impedance before it repaints. OnDraw
// leaves the plot rectangle in plot_, and OnMouse uses it to turn a pixel back into a frequency,
// so the two must agree on limits and scale.
wxColour ToColour(ColorRef c) { return wxColour(RedOf(c), GreenOf(c), BlueOf(c)); }

}  // namespace

class CImpedanceCanvas : public wxWindow {
public:
    CImpedanceCanvas(wxWindow* parent, CDunxView* view) : wxWindow(parent, wxID_ANY), view_(view) {
        // wxAutoBufferedPaintDC requires this style; it also stops the system from erasing the
        // background first, which would flicker.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxAutoBufferedPaintDC dc(this);
            view_->OnDraw(&dc);
        });
        Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            // The plot scales with the window, so all of it is redrawn, not just the uncovered
            // strip. Skip lets the default size handling go on.
            Refresh(false);
            e.Skip();
        });
        // Press and release share one handler, which tells them apart by event type.
        Bind(wxEVT_KEY_DOWN, &CDunxView::OnKey, view_);
        Bind(wxEVT_KEY_UP, &CDunxView::OnKey, view_);
        Bind(wxEVT_LEFT_DOWN, &CDunxView::OnMouse, view_);
        Bind(wxEVT_MOTION, &CDunxView::OnMouse, view_);
        Bind(wxEVT_MOUSEWHEEL, &CDunxView::OnMouse, view_);
    }

private:
    CDunxView* view_;
};

// The document template creates views through this class information, which needs the default
// constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CDunxView, wxView);

wxBEGIN_EVENT_TABLE(CDunxView, wxView)
    EVT_MENU(dunx::ID_VIEW_MAGNITUDE, CDunxView::OnViewMagnitude)
    EVT_MENU(dunx::ID_VIEW_MAGNITUDE_PHASE, CDunxView::OnViewMagnitudePhase)
    EVT_UPDATE_UI(dunx::ID_VIEW_MAGNITUDE, CDunxView::OnUpdateViewMagnitude)
    EVT_UPDATE_UI(dunx::ID_VIEW_MAGNITUDE_PHASE, CDunxView::OnUpdateViewMagnitudePhase)
    EVT_MENU(dunx::ID_FIT_GRAPH_RANGE, CDunxView::OnFitGraphRange)
wxEND_EVENT_TABLE()

CDunxView::CDunxView() : graph_(*dunx::GetZPlotSettings()) {
    // The measurement bar's Reset (1047): the averages start again with the next frame.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { impedance_.Restart(); }, 1047);
}

// Changes only the phase flag, since the magnitude is drawn in both views. The canvas pointer is
// null after the view has closed, hence the test.
void CDunxView::OnViewMagnitude(wxCommandEvent&) {
    graph_.SetPhaseView(false);
    if (canvas_)
        canvas_->Refresh(false);
}

void CDunxView::OnViewMagnitudePhase(wxCommandEvent&) {
    graph_.SetPhaseView(true);
    if (canvas_)
        canvas_->Refresh(false);
}

// Both items test the same flag in opposite senses, so exactly one is ticked.
void CDunxView::OnUpdateViewMagnitude(wxUpdateUIEvent& event) { event.Check(!graph_.PhaseView()); }
void CDunxView::OnUpdateViewMagnitudePhase(wxUpdateUIEvent& event) { event.Check(graph_.PhaseView()); }

// Fits to the measured curve alone; overlay and targets do not count.
void CDunxView::OnFitGraphRange(wxCommandEvent&) {
    if (auto* doc = dynamic_cast<CDunxDoc*>(GetDocument()))
        graph_.FitGraphRange(doc->m_measured);
    if (canvas_)
        canvas_->Refresh(false);
}

bool CDunxView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags))
        return false;
    // The view makes no frame of its own but moves into the program's top window, and creation
    // fails when there is none.
    wxFrame* frame = dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow());
    if (!frame)
        return false;
    SetFrame(frame);
    canvas_ = new CImpedanceCanvas(frame, this);
    // Makes the frame lay out its new child, which would otherwise keep its initial size until the
    // next resize.
    frame->SendSizeEvent();
    Activate(true);
    return true;
}

// The computation is done here and not in OnDraw, so a resize or a cursor move repaints without
// running it again.
void CDunxView::OnUpdate(wxView*, wxObject*) {
    if (auto* doc = dynamic_cast<CDunxDoc*>(GetDocument()))
        impedance_.PrepareImpedance(*doc, *dunx::GetImpMeasurementSettings(), *dunx::GetImpGeneratorSettings(),
                                    *dunx::GetChannelCalibration(), *dunx::GetCableCompSettings());
    if (canvas_)
        canvas_->Refresh(false);
}

void CDunxView::OnChangeFilename() {
    if (wxWindow* frame = GetFrame(); frame && GetDocument())
        frame->SetLabel(GetDocument()->GetUserReadableName() + " - " + wxTheApp->GetAppDisplayName());
}

bool CDunxView::OnClose(bool deleteWindow) {
    // The base class can refuse the close, for example when the user cancels at the save prompt;
    // the canvas must then stay.
    if (!wxView::OnClose(deleteWindow))
        return false;
    Activate(false);
    if (deleteWindow && canvas_) {
        canvas_->Destroy();
        // Cleared so that later handlers skip the refresh instead of using a destroyed window.
        canvas_ = nullptr;
    }
    return true;
}

void CDunxView::OnDraw(wxDC* dc) {
    auto* doc = dynamic_cast<CDunxDoc*>(GetDocument());
    // Chosen afresh at each paint, so a change of colour set needs only a repaint.
    const dunx::GraphColors& colors = dunx::GetIsBwBkgColor() ? *dunx::GetBwGraphColors() : *dunx::GetGraphColors();
    const wxSize size = canvas_ ? canvas_->GetClientSize() : wxSize(600, 400);
    dc->SetBackground(wxBrush(ToColour(colors.graphBkg)));
    dc->Clear();
    if (!doc || size.x < 40 || size.y < 40)
        return;

    // Leaves 50 pixels on each side, 10 above and 30 below for the texts: a 600 by 400 canvas
    // gives a plot of 500 by 360.
    const wxRect area(50, 10, size.x - 100, size.y - 40);
    plot_ = area;
    // Keeps the logarithms finite and the divisor above zero: low is at least 1, and limits of 20
    // and 20 become 20 and 20.2. The next line does the same for the magnitude.
    const double low = std::max(1.0f, graph_.LowFrequency()), high = std::max<double>(low * 1.01, graph_.HighFrequency());
    const double top = graph_.MagnitudeMax(), bottom = graph_.MagnitudeMin() < top ? graph_.MagnitudeMin() : top - 1;
    // Logarithmic, so decades are equally wide: with 20 to 20000 Hz on that 500-pixel plot, 200 Hz
    // lies a third of the way, at x = 216.
    auto x = [&](double f) { return area.x + int(area.width * std::log(f / low) / std::log(high / low)); };
    auto y = [&](double v) { return area.y + int(area.height * (top - v) / (top - bottom)); };
    // The phase scale is fixed, with +90 at the top and -90 at the bottom, whatever the magnitude
    // range.
    auto yPhase = [&](double p) { return area.y + int(area.height * (90 - p) / 180); };

    dc->SetPen(wxPen(ToColour(colors.grid), 1, dunx::GetGridStyle() ? wxPENSTYLE_DOT : wxPENSTYLE_SOLID));
    // Starts at the decade at or below the low limit: for 20 Hz that is 10, and the range test
    // drops the line at 10 itself.
    for (double decade = std::pow(10.0, std::floor(std::log10(low))); decade <= high; decade *= 10)
        for (int k = 1; k <= 9; ++k)
            if (decade * k >= low && decade * k <= high)
                dc->DrawLine(x(decade * k), area.y, x(decade * k), area.GetBottom());
    for (int i = 0; i <= 10; ++i)
        dc->DrawLine(area.x, area.y + area.height * i / 10, area.GetRight(), area.y + area.height * i / 10);
    dc->SetPen(wxPen(ToColour(colors.tick)));
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    dc->DrawRectangle(area);
    dc->SetTextForeground(ToColour(colors.extra2));
    const int fontIndex = dunx::GraphFontIndex(size.x, size.y, std::max(96, wxGetDisplayPPI().x));
    dc->SetFont(wxFont(wxFontInfo(dunx::NormalFontPoints(fontIndex)).Family(wxFONTFAMILY_SWISS)));

    const int width = dunx::GetUseThickPen() ? 2 : 1;
    // Points outside the frequency range are left out, while magnitudes are clamped and run along
    // the edge. The clamp needs bottom below top, which was ensured above. Phase is not clamped
    // and is cut by the clipping region.
    auto drawCurve = [&](const float* f, const float* values, int count, ColorRef colour, bool phase) {
        std::vector<wxPoint> points;
        for (int i = 0; i < count; ++i)
            if (f[i] >= low && f[i] <= high)
                points.emplace_back(x(f[i]), phase ? yPhase(values[i]) : y(std::clamp<double>(values[i], bottom, top)));
        if (points.size() > 1) {
            dc->SetPen(wxPen(ToColour(colour), width));
            dc->DrawLines(int(points.size()), points.data());
        }
    };
    // Clipping must end before the texts are drawn, as they lie outside the plot. The measured
    // magnitude is the last curve, so it lies over the others.
    dc->SetClippingRegion(area);
    for (const auto& target : doc->m_targets)
        drawCurve(target->frequencies.data(), target->magnitudes.data(), target->count, colors.target, false);
    if (doc->HasOverlay())
        drawCurve(doc->m_overlay.frequency, doc->m_overlay.magnitude, doc->m_overlay.count, colors.merge, false);
    if (graph_.PhaseView())
        drawCurve(doc->m_measured.frequency, doc->m_measured.phase, doc->m_measured.count, colors.plot2, true);
    drawCurve(doc->m_measured.frequency, doc->m_measured.magnitude, doc->m_measured.count, colors.plot1, false);
    const CImpCurve& curve = doc->m_measured;
    // The count and cursor tests come first because the rest index the arrays; a cursor outside
    // the shown range is not drawn.
    if (curve.count > 0 && curve.cursor >= 0 && curve.cursor < curve.count && curve.frequency[curve.cursor] >= low &&
        curve.frequency[curve.cursor] <= high) {
        dc->SetPen(wxPen(ToColour(colors.cursor), 1));
        dc->DrawLine(x(curve.frequency[curve.cursor]), area.y, x(curve.frequency[curve.cursor]), area.GetBottom());
    }
    dc->DestroyClippingRegion();
    dc->DrawText(wxString::FromUTF8(graph_.CursorReadout(curve, doc->m_statusText)), area.x, area.GetBottom() + 8);
    dc->DrawText(wxString::FromUTF8(dunx::ImpedanceGraphModel::AveragingText(dunx::GetImpMeasurementSettings()->AvgType,
                                                                             impedance_.AverageCount())),
                 area.GetRight() + 6, area.y + area.height / 2);
}

void CDunxView::OnKey(wxKeyEvent& event) {
    auto* doc = dynamic_cast<CDunxDoc*>(GetDocument());
    // The release of any key, Ctrl included, puts the step back to 1. While an arrow is held, each
    // repeat passes a larger step: 1, 2, 3 and so on.
    if (event.GetEventType() == wxEVT_KEY_UP || !doc) {
        cursorStep_ = 1;
        event.Skip();
        return;
    }
    const bool ctrl = event.ControlDown(), shift = event.ShiftDown();
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
        // Ctrl wins when both modifiers are down. Ctrl moves the low limit and Shift the high one,
        // with opposite signs for the same arrow.
        if (ctrl) graph_.StepLowFrequency(-1);
        else if (shift) graph_.StepHighFrequency(1);
        else doc->m_measured.CursorLeft(cursorStep_++);
        break;
    case WXK_RIGHT:
        if (ctrl) graph_.StepLowFrequency(1);
        else if (shift) graph_.StepHighFrequency(-1);
        else doc->m_measured.CursorRight(cursorStep_++);
        break;
    case WXK_UP:
        if (ctrl) graph_.StepMagnitudeMin(1);
        else graph_.StepMagnitudeMax(1);
        break;
    case WXK_DOWN:
        if (ctrl) graph_.StepMagnitudeMin(-1);
        else graph_.StepMagnitudeMax(-1);
        break;
    default:
        // Keys not used here are passed on and cause no repaint.
        event.Skip();
        return;
    }
    if (canvas_)
        canvas_->Refresh(false);
}

void CDunxView::OnMouse(wxMouseEvent& event) {
    auto* doc = dynamic_cast<CDunxDoc*>(GetDocument());
    if (!doc || !canvas_)
        return;
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        graph_.StepMagnitudeMax(event.GetWheelRotation() > 0 ? -1 : 1);
        canvas_->Refresh(false);
        return;
    }
    if (event.GetEventType() == wxEVT_LEFT_DOWN)
        canvas_->SetFocus();
    // A press and a drag with the left button held take the same path. The width test protects the
    // division below.
    if (!event.LeftIsDown() || !plot_.Contains(event.GetPosition()) || plot_.width <= 0)
        return;
    // Must be the same limits as in OnDraw, or the cursor would land away from the pointer.
    const double low = std::max(1.0f, graph_.LowFrequency()), high = std::max<double>(low * 1.01, graph_.HighFrequency());
    // Inverse of the x mapping in OnDraw: with 20 to 20000 Hz, a click halfway across gives about
    // 632 Hz.
    const double f = low * std::pow(high / low, double(event.GetX() - plot_.x) / plot_.width);
    doc->m_measured.SetCursorAtFrequency(static_cast<float>(f));
    // During a measurement the next block redraws.
    if (!SoundIsInputOpen())
        canvas_->Refresh(false);
}
