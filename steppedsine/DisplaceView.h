// steppedsine/DisplaceView.h — the graph of distortion and displacement against voltage: it
// draws what DisplaceViewModel computes from the process-wide displacement record, moves the
// cursor with the arrow keys and the mouse, and opens its setup dialog on a right click.
#pragma once

#include <wx/window.h>

#include <string>

struct GraphCopyRequest;

namespace tarvi {

class CDisplaceView : public wxWindow {
public:
    CDisplaceView(wxWindow* parent, wxWindowID id);

    // Fonts, colours and pens from the current flags, then an immediate repaint.
    void Setup();
    // Axis limits from the graph settings.
    void ApplySettings();
    // After a file was read: the voltage axis covers the record's voltages.
    void FitVoltageRange();
    void SetNormalColors();
    void SetBwColors();
    void ToggleBw();
    bool IsBw() const { return bw_; }
    bool ThickPen() const { return thickPen_; }
    bool ThickGrid() const { return thickGrid_; }
    void SetThickPen(bool on);
    void SetThickGrid(bool on);
    void Redraw();
    // The graph as an image with the request's header, to the clipboard and/or a file.
    void CopyImage(const GraphCopyRequest& request);
    // A mouse x in pixels placed as the cursor; true when the cursor moved.
    bool SetCursorFromX(int x);

private:
    void OnPaint(wxPaintEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void DrawGraph(wxDC& dc, const wxSize& size);
    void DrawPlot(wxDC& dc);
    void DrawLegend(wxDC& dc);
    void Layout(wxDC& dc, const wxSize& size);

    bool bw_ = false;
    bool thickPen_ = false;
    bool thickGrid_ = false;
    bool dragging_ = false;
    wxRect plot_;
    int textHeight_ = 12;
};

}  // namespace tarvi
