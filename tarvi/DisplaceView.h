// tarvi/DisplaceView.h — the graph of distortion and displacement against voltage on the
// voltage-step graph family: it builds its plot from what DisplaceViewModel computes from the
// process-wide displacement record (distortion on the left axis, displacement on the right),
// moves the cursor with the arrow keys and the mouse, and opens its setup dialog on a right
// click.
#pragma once

#include "tarvi/VoltageStepGraphWindow.h"

#include <string>

struct GraphCopyRequest;

namespace tarvi {

class CDisplaceView : public CVoltageStepGraphWindow {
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
    bool ThickPen() const { return ThickLines(); }
    // The line options, kept in the graph settings too.
    void SetThickPen(bool on);
    void SetThickGrid(bool on);
    // The graph as an image with the request's header, to the clipboard and/or a file.
    using CVoltageStepGraphWindow::CopyImage;
    void CopyImage(const GraphCopyRequest& request);
    // A mouse x in pixels placed as the cursor; true when the cursor moved.
    bool SetCursorFromX(int x);

    std::string DocumentTitle() const override;

protected:
    VoltageStepPlot BuildPlot() const override;
    bool CursorAtWorldX(double worldX) override;
    bool MoveCursor(int direction) override;
    void OpenSetup() override;
};

}  // namespace tarvi
