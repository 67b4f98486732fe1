// ui/GraphWindow.h — the graph-window family: a wx window that draws a GraphModel and
// forwards keys and mouse to it, with colours, pens, fonts and the image copies.
//
// How a graph is built on it:
//   1. Derive the model from GraphModel when the graph has numbers of its own (other axes,
//      read-outs, data); override YAxisTicks, XAxisTicks, TitleText, CursorReadout and
//      GateReadout. Everything numeric lives there and is tested without a display.
//   2. Derive the window from CGraphWindow, pass the model to the constructor (or let the
//      window own a plain GraphModel), and override the Draw* steps that differ: DrawCurve
//      for other curves, DrawAxes for other grids. DrawGraph calls, in this order, the
//      margin layout, the background fills, DrawAxes, DrawCursorAndMarker, DrawCurve,
//      DrawZoomLabel and the vertical program name; every step draws into the wxDC given,
//      so the same code paints the screen, a sized bitmap copy and the SVG copy.
//   3. A view of the main frame (a wxView) uses such a window as its canvas.
// Graphs of level over frequency (spectra, responses) derive from CFrequencyGraphWindow
// and FrequencyGraphModel instead (ui/FrequencyGraphWindow.h), which keep this order of
// steps with a frequency axis, level grid, curve shapes and legend of their own.
// The host dialog (CGraphHostDialog) wires menus, accelerators and the copy dialog.
#pragma once

#include "ui/CopyHeader.h"
#include "ui/GraphDrawing.h"
#include "ui/GraphModel.h"

#include <wx/window.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the "Copy / Save Image with Extended Information" dialog hands to a copy.
struct GraphCopyRequest {
    std::string title;
    int sizeIndex = 0;         // 0 window size, 1 .. 7 the image size table
    bool addFileNameAndDate = false;
    int target = 0;            // 0 clipboard, 1 file, 2 file and clipboard
    int aspectCode = 32;       // 32 = 3 : 2, 21 = 2 : 1
};

// `now` in local time by the strftime `format`, for the date line of a copy.
wxString CopyDateText(std::time_t now, const char* format);

// For a picture drawn outside the family: `graph` with the family's caption strip below
// it, the date line ("%Y-%m-%d  %H:%M:%S" at `now`) when the request asks for it, then the
// title when there is one, in `font` from x = left.
wxBitmap AddCopyCaption(const wxBitmap& graph, const GraphCopyRequest& request, std::time_t now, const wxFont& font,
                        ColorRef text, ColorRef background, int left);
// Hands a finished copy to the clipboard and/or an image file by `target` (0, 1, 2); the
// file goes through `saveImage` when given, else through the save dialog. False when the
// clipboard refused it.
bool DeliverCopyBitmap(const wxBitmap& bitmap, int target, const std::function<void(const wxBitmap&)>& saveImage,
                       wxWindow* parent);

class CGraphWindow : public wxWindow {
public:
    // The window draws `model` (not owned) or, when null, a GraphModel of its own.
    CGraphWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, GraphModel* model = nullptr);
    ~CGraphWindow() override;

    // Takes the place, size and id of a placeholder window of the dialog (in its sizer
    // too); false when there is no such placeholder.
    bool AttachToDlgItem(wxWindowID placeholderId, wxWindow* dialog);

    GraphModel& Model() { return *model_; }
    const GraphModel& Model() const { return *model_; }

    // Binds the record; optionally resets zoom, cursor and marker; redraws.
    void SetData(const float* data, int count, int sampleRate, float voltsPerUnit, bool resetView);

    // Colour set and pens. The thick-line, thick-grid and black-and-white options are
    // taken from the settings at construction and are the window's own afterwards.
    void InitColors();
    void UpdatePens();
    void UseBwColors();
    void UseNormalColors();
    bool IsBw() const { return bw_; }
    bool ThickLines() const { return thickLines_; }
    bool ThickGrid() const { return thickGrid_; }
    void SetThickLines(bool on) { thickLines_ = on; }
    void SetThickGrid(bool on) { thickGrid_ = on; }
    const CGraphPens& Pens() const { return pens_; }
    ColorRef MarginBkg() const { return marginBkg_; }
    ColorRef GraphBkg() const { return graphBkg_; }
    ColorRef LabelText() const { return labelText_; }
    ColorRef TitleText() const { return titleText_; }
    ColorRef AccentText() const { return accentText_; }

    // Paints at once (after a change of view or data).
    void Redraw();
    // Draws the whole graph for a client rectangle into any DC, with the fonts chosen for
    // that rectangle (or those given).
    void Render(wxDC& dc, const wxRect& client);
    void Render(wxDC& dc, const wxRect& client, const wxFont& normal, const wxFont& large);

    // Horizontal and vertical view, cursor and marker; each redraws when it changed something.
    void Scroll(int n);
    void ZoomIn();
    void ZoomOut();
    void ZoomToGate();
    void ZoomAll();
    void GainUp();
    void GainDown();
    void GainMax();
    void GainMin();
    void OffsetUp();
    void OffsetDown();
    void OffsetNull();
    void SetCursorAtPixel(int x);
    void SetMarkerAtPixel(int x);

    // Image copies.
    wxBitmap RenderBitmap(const wxSize& size);
    std::string RenderSvg(); // the graph at window size as an SVG document
    bool CopyScreenBitmap(); // bitmap at window size, no caption
    bool CopyAsMetafile();   // SVG beside a bitmap on the clipboard
    // The bitmap of a captioned copy, made at `now`.
    wxBitmap MakeCopyBitmap(const GraphCopyRequest& request, std::time_t now);
    // Clipboard and/or image file (asking for the name) by request.target.
    bool CopyToClipboard(const GraphCopyRequest& request);
    // The captioned copy of a view's Copy command, made now: on the clipboard the picture
    // goes with the graph as a drawing (SVG) beside it; to a file, the picture.
    void CopyPictureAndDrawing(const GraphCopyRequest& request);
    // Hands a finished copy to the clipboard and/or an image file by `target` (0, 1, 2).
    bool DeliverCopy(const wxBitmap& bitmap, int target);
    // How an image goes to a file; by default the save dialog (SaveBitmapAsImage).
    std::function<void(const wxBitmap&)> SaveImage;

    // Text and CSV exports: a save-file dialog, then the member's ExportLines. Members
    // without exports leave ExportLines empty and nothing is asked.
    bool ExportText();
    bool ExportCsv();
    virtual std::vector<std::string> ExportLines(bool /*csv*/) const { return {}; }
    virtual std::string ExportFileName(bool csv) const { return csv ? "graph.csv" : "graph.txt"; }

    // Members that show a document print "File: " (or their own label) and its title in the
    // date line.
    virtual std::string DocumentTitle() const { return {}; }
    virtual std::string CopyHeaderFileLabel() const { return "File: "; }
    // Members that draw overlays name the shown ones here; a captioned copy then lists them
    // on lines of their own under the date line, each with a bar in its colour, and puts a
    // bar in the curve's colour after the document's title.
    virtual std::vector<CopyHeaderName> CopyHeaderOverlays() const { return {}; }
    // Members that name a single overlay on the file line itself, after the document, give
    // that text here (empty: nothing more on the file line).
    virtual std::string CopyHeaderFileLineOverlay() const { return {}; }
    // The strftime format of the date on the file line.
    virtual const char* CopyDateFormat() const { return "%Y-%m-%d  %H:%M:%S"; }

    // True while MakeCopyBitmap paints: input that would move the view waits.
    bool IsCopying() const { return copying_; }

protected:
    virtual void DrawGraph(wxDC& dc);
    virtual void ComputeMargins(wxDC& dc);
    virtual void DrawAxes(wxDC& dc);
    virtual void DrawCurve(wxDC& dc);
    virtual void DrawCursorAndMarker(wxDC& dc);
    virtual void DrawZoomLabel(wxDC& dc);
    virtual void DrawCaption(wxDC& dc, const GraphCopyRequest& request, std::time_t now, int graphHeight,
                             int lineHeight);
    // The label ("normal") and title ("large") fonts for a client rectangle: by default
    // from CGraphFonts; a program with fonts of its own chooses them here.
    virtual void ChooseFonts(const wxRect& client, wxFont* normal, wxFont* large) const;
    // Whether the fonts of a copy at a size of the image size table are bold; by default
    // at the smallest size only.
    virtual bool BoldCopyFonts(int sizeIndex) const { return sizeIndex == 1; }

    // Fonts of the paint in progress.
    const wxFont& NormalFont() const { return normalFont_; }
    const wxFont& LargeFont() const { return largeFont_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnButtonUp(wxMouseEvent& event);
    void OnRightDoubleClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void ReleaseCapture();
    void CopyColors(const GraphColors& colors);
    // The overlay names' places on the lines under the date line, measured in dc's font.
    std::vector<CopyHeaderPlace> PlaceOverlayNames(wxDC& dc) const;

    std::unique_ptr<GraphModel> ownModel_;
    GraphModel* model_;
    CGraphPens pens_;
    bool bw_ = false;
    bool thickLines_ = false;
    bool thickGrid_ = false;
    ColorRef marginBkg_ = 0;
    ColorRef graphBkg_ = 0;
    ColorRef labelText_ = 0;
    ColorRef titleText_ = 0;
    ColorRef accentText_ = 0;
    wxFont normalFont_;
    wxFont largeFont_;
    bool leftShiftDown_ = false;
    bool rightShiftDown_ = false;
    bool copying_ = false;
};
