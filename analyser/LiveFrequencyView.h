// analyser/LiveFrequencyView.h — what the live frequency views of the main frame share (the
// spectrum analyser and the frequency-response views): the canvas in the frame's layout,
// colours and thick pens, the side bar's steps, cursor keys, the image copy with its
// information row, printing, and the menus they have in common. A view derives from it,
// owns its model and graph model, and answers the hooks below.
#pragma once

#include "core/GraphColors.h"
#include "ui/FrequencyGraphModel.h"
#include "ui/GraphWindow.h"
#include "ui/ViewHost.h"

#include <wx/docview.h>
#include <wx/weakref.h>

#include <ctime>
#include <string>
#include <vector>

class CRtaDoc;
class CLiveFrequencyCanvas;
class wxMenuBar;
class wxPrintout;

// Command numbers the live views share.
enum LiveFrequencyCommand : int {
    kLiveCmdCopy = 57634,
    kLiveCmdBwBackground = 37545,
    kLiveCmdViewTimeRecord = 177,
    kLiveCmdAxisLin = 37530,   // .. 37533: lin, log, octave smoothing, octave bands
    kLiveCmdOctave1 = 37534,   // 1/1 .. 1/12 octave: 37534 .. 37539
    kLiveCmdOctave24 = 37541,
};

// The four steps of the side bar, the keys and the wheel.
enum class LiveStep { Top, Range, LowFrequency, HighFrequency };

// What the copy's information row shows and where.
struct LiveCopyHeader {
    std::string info;        // the acquisition text at the left
    const char* dateFormat;  // strftime format of the date at the right
    // True: the row runs from the plot's left to the plot's right edge, the date at least
    // 10 px after the text; false: from 4 px inside the window's edges, at least 8 px apart.
    bool alignToPlot;
};

class CLiveFrequencyView : public wxView, public IAnalyzerView, public IFrameGraphView {
public:
    ~CLiveFrequencyView() override;

    // Places the canvas in the frame; the view's own set-up runs in AttachDocument first.
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;

    void StepGraphTop(int d) override { Step(LiveStep::Top, d); }
    void StepGraphRange(int d) override { Step(LiveStep::Range, d); }
    void StepLowFrequency(int d) override { Step(LiveStep::LowFrequency, d); }
    void StepHighFrequency(int d) override { Step(LiveStep::HighFrequency, d); }
    void UpdateColors() override;
    void UseBwColors() override;
    void UseNormalColors() override;
    bool CursorAndMarker(int*, int*) const override { return false; }

    wxWindow* Canvas() const;
    CRtaDoc* Document() const;
    // Paints at once.
    void Redraw();
    // The whole graph into a DC of the given client size, with the fonts chosen for that
    // size or those given.
    void Paint(wxDC& dc, const wxRect& client, const wxFont* normal = nullptr, const wxFont* large = nullptr);
    // The captioned image copy: the graph at the window size or the size of the request's
    // index, with the information row and the title below it when asked for.
    wxBitmap MakeCopyBitmap(const GraphCopyRequest& request, std::time_t now);
    // "&Copy": the copy dialog, then the copy to the clipboard and/or a file.
    void CopyWithHeader();
    // The page the print commands print: the graph as the canvas shows it.
    wxPrintout* OnCreatePrintout() override;

    // The print commands in the frame's "&File" menu, above its last separator.
    static void AppendPrintCommands(wxMenuBar* bar);
    // The "&Axis" menu both frequency-axis views show.
    static void AppendAxisMenu(wxMenuBar* bar);
    // The octave fraction of an axis-menu command, 0 for other commands.
    static int OctaveOfCommand(int id);

    // ---- what the canvas asks of the view ----
    // Numbers up to date before a paint.
    virtual void PrepareToPaint() = 0;
    virtual std::vector<GraphStroke> GraphStrokes() const = 0;
    virtual std::vector<LegendEntry> GraphLegend(const GraphColors& colors) = 0;
    virtual LiveCopyHeader CopyHeader() const = 0;
    // Drawing of the view's own on top of the family's graph.
    virtual void DrawOverGraph(wxDC&, CLiveFrequencyCanvas&) {}
    // The cursor at a pixel column, and moved by the arrow keys with the accelerating step
    // that a key release starts again.
    virtual void PlaceCursorAtPixel(int x) = 0;
    virtual void MoveCursor(int dir) = 0;
    virtual void CursorKeyReleased() = 0;
    // A right click at a point of the canvas; the graph setup by default.
    virtual void OnRightClick(int /*x*/, int /*y*/) { OnGraphSetup(); }

protected:
    CLiveFrequencyView() = default;

    // The graph the canvas draws; asked once, when the canvas is made.
    virtual FrequencyGraphModel& CanvasGraph() = 0;
    // The view's set-up with its document, before the canvas exists.
    virtual void AttachDocument(CRtaDoc&) {}
    // Whether a drag leaving the plot stops moving the cursor.
    virtual bool DragStaysInPlot() const { return false; }
    // One step of the model; true when something changed.
    virtual bool StepModel(LiveStep step, int d) = 0;
    virtual void RestartAveraging() = 0;
    // The view's own thick flags, which the pens follow.
    virtual bool ThickLinesOn() const = 0;
    virtual bool ThickGridOn() const = 0;

    // The canvas's pens and colours from the thick flags and the colour set.
    void Restyle(bool bw);
    void Step(LiveStep step, int d);
    CLiveFrequencyCanvas* LiveCanvas() const;

private:
    // The print job's name: the document's.
    wxString PrintTitle() const;
    void OnRestartAveraging(wxCommandEvent& event);
    void OnSharedCommand(wxCommandEvent& event);
    void OnUpdateSharedCommand(wxUpdateUIEvent& event);

    CLiveFrequencyCanvas* canvas_ = nullptr;
    wxWeakRef<wxWindow> canvasAlive_;

    wxDECLARE_ABSTRACT_CLASS(CLiveFrequencyView);
    wxDECLARE_EVENT_TABLE();
};
