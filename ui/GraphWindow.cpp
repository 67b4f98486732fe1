// ui/GraphWindow.cpp — layout, painting, input and copies of the graph-window family.
#include "ui/GraphWindow.h"

#include "ui/GraphImage.h"
#include "ui/TextHelpers.h"
#include "ui/SaveFileDialog.h"

#include <wx/dcbuffer.h>
#include <wx/dcsvg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Heads the lines of a captioned copy that list the shown overlays.
const char* const kOverlayFilesLabel = "Overlay files: ";

// The toolkit's raw key value of the right Shift key: the key tables tell left and right Shift apart.
constexpr unsigned kRawRightShift = 0xffe2;
}  // namespace

// A model passed in is used but not owned; without one the window creates its own and keeps it in
// ownModel_. wxWANTS_CHARS lets the arrow keys reach OnKeyDown instead of moving the focus in a
// dialog, and the full repaint on resize is needed because the layout depends on the whole client
// size.
CGraphWindow::CGraphWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, GraphModel* model)
    : wxWindow(parent, id, pos, size, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE), model_(model) {
    if (!model_) {
        ownModel_ = std::make_unique<GraphModel>();
        model_ = ownModel_.get();
    }
    SetBackgroundStyle(wxBG_STYLE_PAINT); // the graph covers every pixel itself
    thickLines_ = GetPirViewThickPen() != 0;
    thickGrid_ = GetPirViewThickGrid() != 0;
    bw_ = GetIsBWBkgColor() != 0;
    // Reads bw_, thickLines_ and thickGrid_, so the three settings above must be loaded first.
    InitColors();

    Bind(wxEVT_PAINT, &CGraphWindow::OnPaint, this);
    Bind(wxEVT_SIZE, &CGraphWindow::OnSize, this);
    Bind(wxEVT_KEY_DOWN, &CGraphWindow::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CGraphWindow::OnKeyUp, this);
    Bind(wxEVT_LEFT_DOWN, &CGraphWindow::OnLeftDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CGraphWindow::OnRightDown, this);
    Bind(wxEVT_LEFT_UP, &CGraphWindow::OnButtonUp, this);
    Bind(wxEVT_RIGHT_UP, &CGraphWindow::OnButtonUp, this);
    Bind(wxEVT_RIGHT_DCLICK, &CGraphWindow::OnRightDoubleClick, this);
    Bind(wxEVT_MOTION, &CGraphWindow::OnMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CGraphWindow::OnCaptureLost, this);
}

// The toolkit does not allow a window to be destroyed while it holds the mouse capture, and a drag
// may still be running here.
CGraphWindow::~CGraphWindow() { ReleaseCapture(); }

// Puts this window in the place of a dialog control, taking over its parent, rectangle, sizer slot
// and id. Returns false and changes nothing if the dialog is null, the id is not found, or the id
// already belongs to this window.
bool CGraphWindow::AttachToDlgItem(wxWindowID placeholderId, wxWindow* dialog) {
    wxWindow* placeholder = dialog ? dialog->FindWindow(placeholderId) : nullptr;
    if (!placeholder || placeholder == this)
        return false;
    // A child's position is relative to its parent, so the parent has to match before the
    // rectangle is copied.
    if (GetParent() != placeholder->GetParent())
        Reparent(placeholder->GetParent());
    SetSize(placeholder->GetRect());
    // The sizer slot must be handed over while the placeholder still exists; destroying it first
    // would lose the slot. Replace does not delete the old window, hence the Destroy below.
    if (wxSizer* sizer = placeholder->GetContainingSizer())
        sizer->Replace(placeholder, this);
    placeholder->Destroy();
    // Taken last, so that two children never carry the same id and later lookups by this id find
    // the graph.
    SetId(placeholderId);
    return true;
}

void CGraphWindow::SetData(const float* data, int count, int sampleRate, float voltsPerUnit, bool resetView) {
    model_->SetData(data, count, sampleRate, voltsPerUnit, resetView);
    Redraw();
}

// ---------------------------------------------------------------------------------------
// Colours and pens

void CGraphWindow::CopyColors(const GraphColors& c) {
    marginBkg_ = c.marginBkg;
    graphBkg_ = c.graphBkg;
    labelText_ = c.labelText;
    titleText_ = c.titleText;
    accentText_ = c.accentText;
}

void CGraphWindow::InitColors() {
    // Colours and pens are loaded together from the set bw_ selects, so a curve is not drawn with
    // pens of one set on a background of the other.
    CopyColors(bw_ ? *GetBwGraphColors() : *GetGraphColors());
    pens_.Create(bw_, thickLines_, thickGrid_);
}

// Reloads the colours and pens under the flags the window already holds; the thick-line and
// black-and-white settings are not read again here.
void CGraphWindow::UpdatePens() { InitColors(); }

// Like UseNormalColors, this only switches the state and does not repaint, so the caller decides
// when the change shows.
void CGraphWindow::UseBwColors() {
    bw_ = true;
    CopyColors(*GetBwGraphColors());
    pens_.CreateFromBwColors(thickLines_, thickGrid_);
}

void CGraphWindow::UseNormalColors() {
    bw_ = false;
    CopyColors(*GetGraphColors());
    pens_.CreateFromNormalColors(thickLines_, thickGrid_);
}

// ---------------------------------------------------------------------------------------
// Painting

void CGraphWindow::Redraw() {
    // Refresh marks the window dirty without erasing it, and Update paints it before returning.
    // That keeps the cursor line under the mouse during a drag instead of waiting for the event
    // queue to empty.
    Refresh(false);
    Update();
}

void CGraphWindow::OnPaint(wxPaintEvent&) {
    // The buffered paint DC relies on the wxBG_STYLE_PAINT style set in the constructor.
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    Render(dc, wxRect(0, 0, size.x, size.y));
}

void CGraphWindow::OnSize(wxSizeEvent& event) {
    Refresh(false);
    // Skipping lets the toolkit's own size handling run as well.
    event.Skip();
}

void CGraphWindow::ChooseFonts(const wxRect& client, wxFont* normal, wxFont* large) const {
    const CGraphFonts& fonts = CGraphFonts::Instance();
    *normal = fonts.GetNormalFont(client);
    *large = fonts.GetLargeFont(client);
}

void CGraphWindow::Render(wxDC& dc, const wxRect& client) {
    wxFont normal;
    wxFont large;
    ChooseFonts(client, &normal, &large);
    Render(dc, client, normal, large);
}

void CGraphWindow::Render(wxDC& dc, const wxRect& client, const wxFont& normal, const wxFont& large) {
    // The fonts are kept in members because the drawing steps, and later DrawCaption, take them
    // from there and not as arguments.
    normalFont_ = normal;
    largeFont_ = large;
    UsePixelExactDrawing(dc);
    // This first call only hands the client rectangle to the model, converted from width and
    // height to right and bottom edges. The text extents are still zero; ComputeMargins(dc) reads
    // the rectangle back and repeats the layout with measured ones.
    model_->ComputeMargins({client.x, client.y, client.x + client.width, client.y + client.height}, 0, 0);
    DrawGraph(dc);
}

void CGraphWindow::ComputeMargins(wxDC& dc) {
    dc.SetFont(normalFont_);
    const wxSize extent = dc.GetTextExtent("01234567");
    const IntRect client = model_->Layout().client;
    model_->ComputeMargins(client, extent.x, extent.y);
}

void CGraphWindow::DrawGraph(wxDC& dc) {
    // The order matters: the layout gives the plot size, FitView limits zoom and scroll to that
    // size, and only then do ticks, cursor and curve get valid pixel positions.
    ComputeMargins(dc);
    GraphModel& m = *model_;
    m.FitView();
    const GraphLayout& g = m.Layout();
    auto fill = [&dc](const IntRect& r, ColorRef color) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ToWxColour(color)));
        dc.DrawRectangle(r.left, r.top, r.Width(), r.Height());
    };
    fill(g.bottom, marginBkg_);
    fill(g.left, marginBkg_);
    fill(g.top, marginBkg_);
    fill(g.right, marginBkg_);
    fill(g.plot, graphBkg_);
    // From here on rectangles are outlines only, so they cannot cover what is already drawn.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);

    // Later steps paint over earlier ones: the curve lies on top of the cursor and marker lines,
    // and those on top of the grid.
    DrawAxes(dc);
    DrawCursorAndMarker(dc);
    DrawCurve(dc);
    DrawZoomLabel(dc);
    DrawVerticalText(dc, normalFont_, labelText_, g.plot.right + 5, g.plot.top, true);
}

void CGraphWindow::DrawAxes(wxDC& dc) {
    const GraphModel& m = *model_;
    const GraphLayout& g = m.Layout();
    const IntRect& p = g.plot;
    const int cy = g.textCy;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetPen(pens_.tick);
    // The first corner is repeated as the fifth point to close the frame.
    const wxPoint frame[5] = {{p.left, p.top}, {p.left, p.bottom}, {p.right, p.bottom}, {p.right, p.top}, {p.left, p.top}};
    dc.DrawLines(5, frame);

    dc.SetFont(largeFont_);
    dc.SetTextForeground(ToWxColour(titleText_));
    // The text's top lies one and a fifth line heights above the plot margin's edge: with a textCy
    // of 15 that is 3 + 15 = 18 pixels. DrawZoomLabel uses the same formula, so both start at the
    // same height.
    dc.DrawText(wxString::FromUTF8(m.TitleText()), p.left + 3, g.top.bottom - cy / 5 - cy);

    dc.SetFont(normalFont_);
    dc.SetTextForeground(ToWxColour(labelText_));
    const wxString unit = wxString::FromUTF8(m.XUnitText());
    const wxSize unitSize = dc.GetTextExtent(unit);
    dc.DrawText(unit, p.right - unitSize.x, p.bottom + cy / 2);

    // Clipping is switched on for the grid lines alone. The labels lie in the margins, outside
    // this rectangle, and would vanish if it stayed on.
    CPlotMap clip;
    clip.SetDeviceRect(&dc, p.left, p.top, p.right, p.bottom);
    dc.SetPen(pens_.grid);
    for (const AxisTick& tick : m.YAxisTicks()) {
        clip.ClipOn();
        dc.DrawLine(p.left, tick.pixel, p.right, tick.pixel);
        clip.ClipOff();
        const wxString label = wxString::FromUTF8(tick.label);
        const wxSize size = dc.GetTextExtent(label);
        // Right-aligned 5 pixels left of the plot and centred on its line: with the plot at x =
        // 60, a label 20 wide starts at 35.
        dc.DrawText(label, p.left - 5 - size.x, tick.pixel - size.y / 2);
    }
    for (const AxisTick& tick : m.XAxisTicks()) {
        dc.SetPen(tick.subGrid ? pens_.subGrid : pens_.grid);
        clip.ClipOn();
        dc.DrawLine(tick.pixel, m.TimeAxis() ? p.top : p.top + 1, tick.pixel, p.bottom);
        clip.ClipOff();
        const wxString label = wxString::FromUTF8(tick.label);
        const wxSize size = dc.GetTextExtent(label);
        const int x = tick.pixel - size.x / 2;
        // On the time axis a label that would run into the unit text is dropped, though its grid
        // line stays. With the plot ending at 700 and a unit 18 wide the limit is 682: a label 30
        // wide centred on 670 ends at 685 and is left out, one centred on 660 ends at 675 and is
        // drawn. On the sample axis the labels are not tested.
        if (!m.TimeAxis() || x + size.x < p.right - unitSize.x)
            dc.DrawText(label, x, p.bottom + cy / 2);
    }
}

void CGraphWindow::DrawCurve(wxDC& dc) {
    const GraphModel& m = *model_;
    const IntRect& p = m.Plot();
    std::vector<IntPoint> points;
    m.BuildCurve(points);
    if (points.empty())
        return;
    const int x0 = p.left;
    // The model's y offsets count from the plot's middle. With the plot's top at 20 and a height
    // of 400, y0 is 220, and an offset of -50 lands on 170.
    const int y0 = p.top + m.PlotHeight() / 2;
    std::vector<wxPoint> line(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        line[i] = wxPoint(points[i].x + x0, points[i].y + y0);
    CPlotMap clip;
    clip.SetDeviceRect(&dc, p.left, p.top, p.right, p.bottom);
    clip.ClipOn();
    dc.SetPen(pens_.plot1);
    // A polyline needs two points to show anything, so a single sample is drawn as a dot.
    if (line.size() == 1)
        dc.DrawPoint(line[0]);
    else
        dc.DrawLines(static_cast<int>(line.size()), line.data());
    if (m.ShowsSampleMarkers()) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // The markers get a pen one pixel wide whatever the curve's width, since a thick pen would
        // swell the 3 x 3 square into a blot. The square reaches one pixel to each side of the
        // point.
        dc.SetPen(wxPen(pens_.plot1.GetColour(), 1));
        for (const wxPoint& pt : line)
            dc.DrawRectangle(pt.x - 1, pt.y - 1, 3, 3);
    }
    clip.ClipOff();
}

void CGraphWindow::DrawCursorAndMarker(wxDC& dc) {
    const GraphModel& m = *model_;
    const GraphLayout& g = m.Layout();
    const IntRect& p = g.plot;
    const int cy = g.textCy;
    const int cursorX = m.PixelOfSample(m.Cursor());
    // A cursor scrolled out of view has an offset outside the plot and gets no line, but its
    // read-out below is still written. The marker and its gate read-out work the same way.
    if (cursorX >= 0 && cursorX <= m.PlotWidth()) {
        dc.SetPen(pens_.cursor);
        dc.DrawLine(p.left + cursorX, p.top, p.left + cursorX, p.bottom);
    }
    dc.SetFont(normalFont_);
    dc.SetTextForeground(ToWxColour(labelText_));
    // One and a quarter line heights above the client's bottom edge: with a bottom of 600 and a
    // textCy of 16, y is 600 - 4 - 16 = 580.
    const int y = g.client.bottom - cy / 4 - cy;
    dc.DrawText(wxString::FromUTF8(m.CursorReadout()), g.readout.left, y);
    if (m.HasMarker()) {
        const int markerX = m.PixelOfSample(m.Marker());
        if (markerX >= 0 && markerX <= m.PlotWidth()) {
            dc.SetPen(pens_.marker);
            dc.DrawLine(p.left + markerX, p.top, p.left + markerX, p.bottom);
        }
        dc.DrawText(wxString::FromUTF8(m.GateReadout()), (g.readout.left + g.readout.right) / 2, y);
    }
}

void CGraphWindow::DrawZoomLabel(wxDC& dc) {
    const GraphModel& m = *model_;
    const GraphLayout& g = m.Layout();
    dc.SetFont(normalFont_);
    dc.SetTextForeground(ToWxColour(labelText_));
    const wxString text = wxString::FromUTF8(m.ZoomLabel());
    const wxSize size = dc.GetTextExtent(text);
    dc.DrawText(text, g.plot.right - size.x, g.top.bottom - g.textCy / 5 - g.textCy);
}

// ---------------------------------------------------------------------------------------
// View operations

void CGraphWindow::Scroll(int n) { if (model_->Scroll(n)) Redraw(); }
// These wrappers repaint only when the model reports a change, so a key held down at the end of a
// range costs no painting.
void CGraphWindow::ZoomIn() { if (model_->ZoomIn()) Redraw(); }
void CGraphWindow::ZoomOut() { if (model_->ZoomOut()) Redraw(); }
void CGraphWindow::ZoomToGate() { if (model_->ZoomToGate()) Redraw(); }
void CGraphWindow::ZoomAll() { if (model_->ZoomAll()) Redraw(); }
void CGraphWindow::GainUp() { if (model_->GainUp()) Redraw(); }
void CGraphWindow::GainDown() { if (model_->GainDown()) Redraw(); }
void CGraphWindow::GainMax() { if (model_->GainMax()) Redraw(); }
void CGraphWindow::GainMin() { if (model_->GainMin()) Redraw(); }
void CGraphWindow::OffsetUp() { if (model_->OffsetUp()) Redraw(); }
void CGraphWindow::OffsetDown() { if (model_->OffsetDown()) Redraw(); }
void CGraphWindow::OffsetNull() { if (model_->OffsetNull()) Redraw(); }
void CGraphWindow::SetCursorAtPixel(int x) { if (model_->SetCursorAtPixel(x)) Redraw(); }
void CGraphWindow::SetMarkerAtPixel(int x) { if (model_->SetMarkerAtPixel(x)) Redraw(); }

// ---------------------------------------------------------------------------------------
// Input

void CGraphWindow::OnKeyDown(wxKeyEvent& event) {
    using K = GraphModel::Key;
    using M = GraphModel::Modifier;
    // The toolkit's ShiftDown does not tell the two Shift keys apart, so the window tracks each
    // side itself from the raw key value. Shift then falls through to the default case below and
    // is skipped like other unmapped keys.
    if (event.GetKeyCode() == WXK_SHIFT) {
        if (event.GetRawKeyCode() == kRawRightShift)
            rightShiftDown_ = true;
        else
            leftShiftDown_ = true;
    }
    K key;
    switch (event.GetKeyCode()) {
    case WXK_PAGEUP: key = K::PageUp; break;
    case WXK_PAGEDOWN: key = K::PageDown; break;
    case WXK_UP: key = K::Up; break;
    case WXK_DOWN: key = K::Down; break;
    case WXK_LEFT: key = K::Left; break;
    case WXK_RIGHT: key = K::Right; break;
    case WXK_INSERT: key = K::Insert; break;
    case WXK_DELETE: key = K::Delete; break;
    default: event.Skip(); return;
    }
    M modifier = M::None;
    // Ctrl wins over Shift. RightShift needs the right key alone: with both held, or with neither
    // seen going down because another window had the focus, the modifier is LeftShift.
    if (event.ControlDown())
        modifier = M::Ctrl;
    else if (event.ShiftDown())
        modifier = rightShiftDown_ && !leftShiftDown_ ? M::RightShift : M::LeftShift;
    // Redraw paints before the handler returns, while Invalidate leaves the painting to the next
    // paint event, so several fast key presses can share one.
    switch (model_->OnKey(key, modifier)) {
    case GraphModel::Repaint::Redraw: Redraw(); break;
    case GraphModel::Repaint::Invalidate: Refresh(false); break;
    case GraphModel::Repaint::None: break;
    }
}

void CGraphWindow::OnKeyUp(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_SHIFT) {
        if (event.GetRawKeyCode() == kRawRightShift)
            rightShiftDown_ = false;
        else
            leftShiftDown_ = false;
    }
    event.Skip();
}

void CGraphWindow::OnLeftDown(wxMouseEvent& event) {
    // A press during a running drag is ignored, so the left button cannot take over a drag the
    // right one began.
    if (model_->DragMode() != GraphModel::Drag::None)
        return;
    SetFocus();
    // With the mouse captured, moves and the button release still arrive when the pointer leaves
    // the window. The check avoids capturing twice, which would need two releases.
    if (!HasCapture())
        CaptureMouse();
    model_->OnLeftDown(event.GetX(), event.GetY());
    Redraw();
}

void CGraphWindow::OnRightDown(wxMouseEvent& event) {
    SetFocus();
    // A right press can switch the axis between time and samples without starting a drag. The
    // model's return value speaks only of the capture, so the axis is compared before and after to
    // see whether a repaint is due.
    const bool wasTimeAxis = model_->TimeAxis();
    if (model_->OnRightDown(event.GetX(), event.GetY())) {
        if (!HasCapture())
            CaptureMouse();
        Redraw();
    } else if (wasTimeAxis != model_->TimeAxis()) {
        Redraw();
    }
}

// Bound to both buttons: whichever is released first ends the drag and gives the mouse back.
void CGraphWindow::OnButtonUp(wxMouseEvent&) {
    model_->OnButtonUp();
    ReleaseCapture();
}

void CGraphWindow::OnRightDoubleClick(wxMouseEvent& event) {
    if (model_->OnRightDoubleClick(event.GetX(), event.GetY()))
        Redraw();
}

void CGraphWindow::OnMotion(wxMouseEvent& event) {
    if (model_->OnMouseMove(event.GetX(), event.GetY()))
        Redraw();
}

// The system has already taken the capture away, so only the model's drag is ended; releasing the
// mouse here would be an error.
void CGraphWindow::OnCaptureLost(wxMouseCaptureLostEvent&) { model_->OnButtonUp(); }

void CGraphWindow::ReleaseCapture() {
    // The toolkit treats a release without a capture as an error, and both the destructor and a
    // button release can come here without one.
    if (HasCapture())
        ReleaseMouse();
}

// ---------------------------------------------------------------------------------------
// Copies

wxBitmap CGraphWindow::RenderBitmap(const wxSize& size) {
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The inner block ends the DC, which deselects the bitmap, before the bitmap is handed
        // out.
        wxMemoryDC dc(bitmap);
        Render(dc, wxRect(0, 0, size.x, size.y));
    }
    return bitmap;
}

std::string CGraphWindow::RenderSvg() {
    const wxSize size = GetClientSize();
    // The SVG DC writes only to a file, so the drawing goes through a temporary one that is read
    // back and then removed.
    const wxString file = wxFileName::CreateTempFileName("kelvo-graph");
    {
        // The file is complete only once this DC is destroyed at the end of the block, so it must
        // not be read earlier.
        wxSVGFileDC svg(file, size.x, size.y, 72, "Graph");
        Render(svg, wxRect(0, 0, size.x, size.y));
    }
    std::ifstream in(file.utf8_string(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Closed before the removal, because some platforms refuse to delete an open file.
    in.close();
    wxRemoveFile(file);
    return text.str();
}

bool CGraphWindow::CopyScreenBitmap() { return PutImageOnClipboard(RenderBitmap(GetClientSize())); }

bool CGraphWindow::CopyAsMetafile() {
    const std::string svg = RenderSvg();
    // RenderSvg gives an empty text when the temporary file could not be read back; nothing is put
    // on the clipboard then.
    if (svg.empty())
        return false;
    return PutImageOnClipboard(RenderBitmap(GetClientSize()), &svg);
}

static int CopyLineHeight(const wxFont& font);

// Draws the graph into one bitmap, counts the caption lines, and then joins graph and caption
// strip in a second, taller bitmap. Size index 0 means the window's own size and fonts; other
// indices take their size from GetImageSizeRect and scale the fonts to it.
wxBitmap CGraphWindow::MakeCopyBitmap(const GraphCopyRequest& request, std::time_t now) {
    wxRect rect(wxPoint(0, 0), GetClientSize());
    wxFont normal;
    wxFont large;
    if (request.sizeIndex == 0) {
        ChooseFonts(rect, &normal, &large);
    } else {
        IntRect r;
        GetImageSizeRect(request.sizeIndex, &r, request.aspectCode);
        rect = wxRect(0, 0, r.Width(), r.Height());
        const int dpi = GetScreenLogPixelsX();
        // Font sizes in tenths of a point, proportional to the picture's width. At a width of 880
        // and 96 dpi this gives 70 * 880 / 440 = 140, so 14 points, and 16 points for the large
        // font; at 192 dpi both are halved.
        const int normalTenths = ((70 * rect.width) / 440) * 96 / dpi;
        const int largeTenths = ((80 * rect.width) / 440) * 96 / dpi;
        const wxFontWeight weight = BoldCopyFonts(request.sizeIndex) ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL;
        normal = wxFont(wxFontInfo(normalTenths / 10.0f).FaceName(kGraphFontFace).Weight(weight));
        large = wxFont(wxFontInfo(largeTenths / 10.0f).FaceName(kGraphFontFace).Weight(weight));
    }

    const int lineHeight = CopyLineHeight(normal);

    // Fitting and rendering change the zoom, amplitude unit and layout. The copy is put back only
    // at the very end, since DrawCaption still needs the plot edges of the rendered picture.
    const GraphModel saved = *model_;
    if (request.sizeIndex != 0) {
        // Fit the zoom and the amplitude scale to the new plot before drawing.
        wxMemoryDC probe;
        // A memory DC can measure text only with a bitmap selected, and one pixel is enough.
        wxBitmap one(1, 1, 24);
        probe.SelectObject(one);
        probe.SetFont(normal);
        const wxSize extent = probe.GetTextExtent("01234567");
        // The new layout is worked out on a scratch copy, so that model_ still holds the old plot
        // size when FitZoomToPlot relates the visible range to the new one.
        GraphModel sized = *model_;
        sized.ComputeMargins({0, 0, rect.width, rect.height}, extent.x, extent.y);
        model_->FitZoomToPlot(sized.PlotWidth(), sized.PlotHeight());
    }
    // The graph first: how many lines the overlay list wraps to depends on the plot it drew.
    wxBitmap graph(rect.width, rect.height, 24);
    {
        wxMemoryDC dc(graph);
        copying_ = true;
        Render(dc, rect, normal, large);
        copying_ = false;
    }
    int lines = request.addFileNameAndDate ? 1 : 0;
    if (request.addFileNameAndDate) {
        wxMemoryDC probe;
        wxBitmap one(1, 1, 24);
        probe.SelectObject(one);
        probe.SetFont(normal);
        lines += CopyHeaderLineCount(PlaceOverlayNames(probe));
    }
    if (!request.title.empty())
        ++lines;
    // Without caption lines there is no strip and the picture keeps its size. One file line, two
    // overlay lines and a title at 16 pixels each give 4 * 16 + 4 = 68 pixels.
    const int strip = lines > 0 ? lines * lineHeight + 4 : 0;

    wxBitmap bitmap(rect.width, rect.height + strip, 24);
    {
        wxMemoryDC dc(bitmap);
        UsePixelExactDrawing(dc);
        dc.DrawBitmap(graph, 0, 0);
        if (strip > 0) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(ToWxColour(marginBkg_)));
            dc.DrawRectangle(0, rect.height, rect.width, strip);
            DrawCaption(dc, request, now, rect.height, lineHeight);
        }
    }
    *model_ = saved;
    return bitmap;
}

// Measures with the font currently set in the DC, so callers must select the normal font first.
// MakeCopyBitmap counts lines with the same font DrawCaption draws in; otherwise the strip's
// height would not match its text.
std::vector<CopyHeaderPlace> CGraphWindow::PlaceOverlayNames(wxDC& dc) const {
    const std::vector<CopyHeaderName> names = CopyHeaderOverlays();
    if (names.empty())
        return {};
    std::vector<int> widths;
    for (const CopyHeaderName& name : names)
        widths.push_back(dc.GetTextExtent(wxString::FromUTF8(name.text)).x);
    const IntRect& plot = model_->Layout().plot;
    return PlaceCopyHeaderNames(widths, plot.left, plot.left + dc.GetTextExtent(kOverlayFilesLabel).x, plot.right);
}

void CGraphWindow::DrawCaption(wxDC& dc, const GraphCopyRequest& request, std::time_t now, int graphHeight,
                               int lineHeight) {
    // Holds the layout of the copy just rendered, and normalFont_ is likewise the copy's font, so
    // the caption lines up with the plot above it.
    const GraphLayout& g = model_->Layout();
    dc.SetFont(normalFont_);
    dc.SetTextForeground(ToWxColour(labelText_));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int y = graphHeight;
    if (request.addFileNameAndDate) {
        const wxString stamp = CopyDateText(now, CopyDateFormat());
        const std::string document = DocumentTitle();
        const std::vector<CopyHeaderName> overlays = CopyHeaderOverlays();
        const std::vector<CopyHeaderPlace> places = PlaceOverlayNames(dc);
        // A bar in a curve's colour after a name tells which curve is whose.
        const auto bar = [&](int x, int top, ColorRef colour) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(ToWxColour(colour)));
            dc.DrawRectangle(x + kCopyHeaderBarGap, top + lineHeight / 2 - 1, kCopyHeaderBarWidth, kCopyHeaderBarHeight);
        };
        const wxString lineOverlay = wxString::FromUTF8(CopyHeaderFileLineOverlay());
        // With no names to show, the date stands alone at the left edge instead of being placed
        // after them.
        if (document.empty() && lineOverlay.empty()) {
            dc.DrawText(stamp, g.plot.left, y);
        } else {
            // Tracks the right end of what has been written on this line, so that the overlay text
            // and the date can be placed after it.
            int fileEnd = g.plot.left;
            if (!document.empty()) {
                const wxString file = wxString::FromUTF8(CopyHeaderFileLabel() + document);
                dc.DrawText(file, g.plot.left, y);
                fileEnd += dc.GetTextExtent(file).x;
                // The document's own curve gets a colour bar only when there are overlays to tell
                // it from.
                if (!overlays.empty()) {
                    bar(fileEnd, y, pens_.plot1.GetColour().GetRGB());
                    fileEnd += kCopyHeaderBarGap + kCopyHeaderBarWidth;
                }
            }
            if (!lineOverlay.empty()) {
                const int x = document.empty() ? fileEnd : fileEnd + dc.GetTextExtent("    ").x;
                dc.DrawText(lineOverlay, x, y);
                fileEnd = x + dc.GetTextExtent(lineOverlay).x;
            }
            // A negative result means the date has no place on the line, and it is left out.
            const int x = PlaceCopyHeaderDate(fileEnd, dc.GetTextExtent(stamp).x, g.plot.right);
            if (x >= 0)
                dc.DrawText(stamp, x, y);
        }
        y += lineHeight;
        if (!overlays.empty()) {
            dc.DrawText(kOverlayFilesLabel, g.plot.left, y);
            // places[i] belongs to overlays[i]: both come from CopyHeaderOverlays, which must
            // return the same names in the same order on each call during one copy.
            for (std::size_t i = 0; i < overlays.size(); ++i) {
                const wxString name = wxString::FromUTF8(overlays[i].text);
                const int top = y + places[i].line * lineHeight;
                dc.DrawText(name, places[i].x, top);
                bar(places[i].x + dc.GetTextExtent(name).x, top, overlays[i].colour);
            }
            // Moves past all the lines the names wrapped to, so that the title lands below the
            // last of them.
            y += CopyHeaderLineCount(places) * lineHeight;
        }
    }
    if (!request.title.empty())
        dc.DrawText(wxString::FromUTF8(request.title), g.plot.left, y);
}

namespace {
bool Export(CGraphWindow& graph, bool csv) {
    const std::vector<std::string> lines = graph.ExportLines(csv);
    // With nothing to export the user is not asked for a file name.
    if (lines.empty())
        return false;
    const std::string path = AskSaveFilePath(
        &graph, "Save As", wxString::FromUTF8(graph.ExportFileName(csv)), csv ? "csv" : "txt",
                 csv ? "CSV files (*.csv)|*.csv|All files (*.*)|*.*" : "Text files (*.txt)|*.txt|All files (*.*)|*.*");
    return !path.empty() && WriteExportFile(path, lines, csv);
}
}  // namespace

bool CGraphWindow::ExportText() { return Export(*this, false); }
bool CGraphWindow::ExportCsv() { return Export(*this, true); }

bool CGraphWindow::CopyToClipboard(const GraphCopyRequest& request) {
    return DeliverCopy(MakeCopyBitmap(request, std::time(nullptr)), request.target);
}

void CGraphWindow::CopyPictureAndDrawing(const GraphCopyRequest& request) {
    const wxBitmap bitmap = MakeCopyBitmap(request, std::time(nullptr));
    // Target 0 is the clipboard, 1 a file and 2 both. The clipboard gets the bitmap and, if there
    // is one, the SVG, which is drawn at the window's client size and without the caption.
    if (request.target != 1) {
        const std::string svg = RenderSvg();
        PutImageOnClipboard(bitmap, svg.empty() ? nullptr : &svg);
    }
    // The file part goes out as target 1 even when both were asked for, so that DeliverCopy does
    // not replace the clipboard's bitmap and drawing with the bitmap alone.
    if (request.target != 0)
        DeliverCopy(bitmap, 1);
    Refresh(false);
}

bool CGraphWindow::DeliverCopy(const wxBitmap& bitmap, int target) {
    const bool ok = DeliverCopyBitmap(bitmap, target, SaveImage, this);
    Refresh(false);
    return ok;
}

// The result tells only whether the clipboard took the picture; with target 1 it is true. A
// saveImage function replaces the usual saving, and an empty one falls back to SaveBitmapAsImage.
bool DeliverCopyBitmap(const wxBitmap& bitmap, int target, const std::function<void(const wxBitmap&)>& saveImage,
                       wxWindow* parent) {
    bool ok = true;
    if (target == 0 || target == 2)
        ok = PutImageOnClipboard(bitmap);
    if (target == 1 || target == 2) {
        if (saveImage)
            saveImage(bitmap);
        else
            SaveBitmapAsImage(bitmap, parent);
    }
    return ok;
}

// The height of a caption line in `font`, measured on a scratch bitmap: the copy is drawn
// off screen, where no window gives a device context.
static int CopyLineHeight(const wxFont& font) {
    wxMemoryDC probe;
    wxBitmap one(1, 1, 24);
    probe.SelectObject(one);
    probe.SetFont(font);
    return probe.GetTextExtent("12346").y;
}

wxString CopyDateText(std::time_t now, const char* format) {
    // The formatted text and its terminator must fit into 64 bytes, as strftime leaves the
    // buffer's contents undefined when they do not.
    char stamp[64];
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, format, &local);
    return stamp;
}

wxBitmap AddCopyCaption(const wxBitmap& graph, const GraphCopyRequest& request, std::time_t now, const wxFont& font,
                        ColorRef text, ColorRef background, int left) {
    const int lines = (request.addFileNameAndDate ? 1 : 0) + (request.title.empty() ? 0 : 1);
    // With neither date nor title asked for, the picture is returned at its own size, without a
    // strip.
    if (lines == 0)
        return graph;
    const int lineHeight = CopyLineHeight(font);
    const int width = graph.GetWidth(), height = graph.GetHeight();
    // The strip is added below the picture: a graph 300 high with two lines of 16 pixels becomes
    // 336 high.
    wxBitmap bitmap(width, height + lines * lineHeight + 4, 24);
    wxMemoryDC dc(bitmap);
    UsePixelExactDrawing(dc);
    dc.DrawBitmap(graph, 0, 0);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(background)));
    // A new bitmap's contents are undefined, so the strip must be filled before text is drawn on
    // it.
    dc.DrawRectangle(0, height, width, lines * lineHeight + 4);
    dc.SetFont(font);
    dc.SetTextForeground(ToWxColour(text));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int y = height;
    if (request.addFileNameAndDate) {
        const wxString stamp = CopyDateText(now, "%Y-%m-%d  %H:%M:%S");
        dc.DrawText(stamp, left, y);
        y += lineHeight;
    }
    if (!request.title.empty())
        dc.DrawText(wxString::FromUTF8(request.title), left, y);
    // The DC lives until the function returns, so the bitmap is deselected by hand before it is
    // handed out.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
