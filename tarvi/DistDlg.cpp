// tarvi/DistDlg.cpp — the distortion-against-frequency dialog and its graph control.
#include "tarvi/DistDlg.h"

#include "steppedsine/TarviData.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviSettings.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphImage.h"
#include "ui/PaintGuard.h"
#include "ui/OkButton.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace tarvi {

namespace {

// Draws distortion in percent against frequency for the current record and an overlay, with
// controls for curves, ranges, colours and line widths. The dialog holds the model and the graph
// points to it, asking it for layout, grid, strokes and cursor at each paint; a change therefore
// goes into the model first and is then shown with Redraw. Ranges are kept as indices into fixed
// value tables, and ShowRanges carries them to the model and the choices. Ranges picked by hand,
// curve boxes and line widths go into the shared settings at once, whereas a fitted distortion
// range waits for OK.
constexpr int kCmdCopyWindow = 32849;
constexpr int kCmdCopyAndSaveWindow = 32878;
constexpr int kCmdBw = 32782;
// The set's text colour of the labels.
constexpr int kLabelWord = TarviColors::kWindowBkg + 1;

// Keeps the table's order, so a choice's selection index is also the index into its table;
// ShowRanges and OnRangeChoice rely on this.
template <std::size_t N>
wxArrayString Texts(const std::array<float, N>& values) {
    wxArrayString texts;
    for (float v : values) {
        // Plain decimals: "0.00001" rather than "1e-05".
        char text[32];
        std::snprintf(text, sizeof text, "%.5f", v);
        std::string t = text;
        // Trailing zeros go first, then a bare point: 0.50000 becomes 0.5, and 20.00000 becomes
        // "20." and then 20. The search stops at the point, so zeros before it survive.
        t.erase(t.find_last_not_of('0') + 1);
        if (t.back() == '.')
            t.pop_back();
        texts.Add(t);
    }
    return texts;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The graph

CDistGraph::CDistGraph(wxWindow* parent, DistGraphModel* model)
    : CGraphWindow(parent, ID_DIST_GRAPH, wxDefaultPosition, wxSize(560, 380), model), dist_(model) {
    // The thickness flags must be set before the colours, because both colour setters end in
    // RebuildPens, which reads them.
    const DistGraphSettings& s = *GetDistGraphSettings();
    thickLines_ = s.DistGraphThickLines != 0;
    thickGrid_ = s.DistGraphThickGrid != 0;
    if (GetIsBWBkgColor())
        SetBwColors();
    else
        SetNormalColors();
    // In front of the family's own handlers: this graph's keys and mouse move the record's
    // cursor, not a sample view.
    auto* input = new wxEvtHandler;
    // The methods run on this window although they are bound to the pushed handler. None of them
    // calls Skip, so an event taken here does not reach the family's handlers, not even a key that
    // OnKeyDown ignores.
    input->Bind(wxEVT_KEY_DOWN, &CDistGraph::OnKeyDown, this);
    input->Bind(wxEVT_KEY_UP, &CDistGraph::OnKeyUp, this);
    input->Bind(wxEVT_LEFT_DOWN, &CDistGraph::OnLeftDown, this);
    input->Bind(wxEVT_LEFT_UP, &CDistGraph::OnLeftUp, this);
    input->Bind(wxEVT_MOTION, &CDistGraph::OnMotion, this);
    // The empty body uses up the right click, so the family's handlers do not see it.
    input->Bind(wxEVT_RIGHT_DOWN, [](wxMouseEvent&) {});
    PushEventHandler(input);
}

// wxWidgets requires pushed handlers to be removed before the window is destroyed; `true` also
// deletes the one created in the constructor.
CDistGraph::~CDistGraph() { PopEventHandler(true); }

static const TarviColors& DistColorSet(bool bw) { return bw ? *GetBwGraphColors() : *GetGraphColors(); }

wxColour CDistGraph::Word(int index) const { return ToWxColour(DistColorSet(bw_).word[index]); }

// bw_ has to change before RebuildPens, which creates the pens from it. The caller does the
// repaint, as ToggleBw shows.
void CDistGraph::SetNormalColors() {
    bw_ = false;
    UseNormalColors();
    RebuildPens();
}

void CDistGraph::SetBwColors() {
    bw_ = true;
    UseBwColors();
    RebuildPens();
}

void CDistGraph::SetThick(bool lines, bool grid) {
    thickLines_ = lines;
    thickGrid_ = grid;
    RebuildPens();
}

void CDistGraph::RebuildPens() {
    // Solid grid lines whatever the program's grid style: dotted decades get lost on log axes.
    distPens_.Create(bw_, 0, thickLines_, thickGrid_);
    // The inherited setters get the same flags, so that the base class and this graph's own pens
    // agree.
    SetThickLines(thickLines_);
    SetThickGrid(thickGrid_);
}

// Returns an empty text when there is no overlay or when none of the four curves tested here is
// shown. Overlay curves are numbered from kDistOverlayCurve, so `first + kDistD2` is the overlay's
// D2.
std::string CDistGraph::CopyHeaderFileLineOverlay() const {
    const TarviData* overlay = dist_->Overlay();
    if (!overlay)
        return {};
    const int first = kDistOverlayCurve;
    if (!dist_->Shows(first + kDistThd) && !dist_->Shows(first + kDistD2) && !dist_->Shows(first + kDistD3) &&
        !dist_->Shows(first + kDistD4))
        return {};
    return "Ovr: " + overlay->name;
}

void CDistGraph::ChooseFonts(const wxRect& client, wxFont* normal, wxFont* large) const {
    const CGraphFonts& fonts = GetGraphFonts();
    *normal = fonts.GetNormalFont(client.GetSize());
    *large = fonts.GetLargeFont(client.GetSize());
}

void CDistGraph::ComputeMargins(wxDC& dc) {
    // The font must be selected before measuring, since the extent of the nine digits, from which
    // the model works out the margins, depends on it.
    dc.SetFont(NormalFont());
    const wxSize extent = dc.GetTextExtent("123456789");
    dist_->ComputeMargins(dist_->Layout().client, extent.x, extent.y);
}

void CDistGraph::DrawGraph(wxDC& dc) {
    // A nested call during a paint returns at once; OnKeyDown tests the same flag.
    if (painting_)
        return;
    PaintGuard guard(painting_);
    DistGraphModel& m = *dist_;
    // Margins come first, because the plot rectangle that everything below is placed by depends on
    // them.
    ComputeMargins(dc);
    const GraphLayout& g = m.Layout();
    const IntRect& p = g.plot;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Word(TarviColors::kWindowBkg)));
    dc.DrawRectangle(g.client.left, g.client.top, g.client.Width(), g.client.Height());
    dc.SetBrush(wxBrush(Word(TarviColors::kGraphBkg)));
    dc.DrawRectangle(p.left, p.top, p.Width(), p.Height());
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(NormalFont());
    const int cy = dc.GetTextExtent("123456789").y;

    dc.SetFont(LargeFont());
    dc.SetTextForeground(Word(TarviColors::kWindowBkg + 2));
    const wxSize titleSize = dc.GetTextExtent("Distortion (%)");
    // Places the title one text height and a fifth above the plot: at 20 pixels high it starts 24
    // above p.top, which leaves a gap of 4.
    dc.DrawText("Distortion (%)", p.left, p.top - titleSize.y - titleSize.y / 5);
    dc.SetFont(NormalFont());
    dc.SetTextForeground(Word(kLabelWord));
    dc.DrawText("F(Hz)", g.client.right - dc.GetTextExtent("F(Hz)").x - 2, g.client.bottom - cy - 2);

    DrawGrid(dc, cy);

    // Clipping keeps curves that leave the chosen range off the labels; the extra pixel lets lines
    // on the right and bottom edges show.
    dc.SetClippingRegion(p.left, p.top, p.Width() + 1, p.Height() + 1);
    for (const DistStroke& s : m.Strokes()) {
        dc.SetPen(distPens_.Pen(s.pen));
        // Starting at 1 joins each point to the one before it, so a stroke with fewer than two
        // points draws nothing.
        for (std::size_t i = 1; i < s.points.size(); ++i)
            dc.DrawLine(s.points[i - 1].x, s.points[i - 1].y, s.points[i].x, s.points[i].y);
    }
    int x = 0;
    if (m.CursorX(&x)) {
        dc.SetPen(distPens_.Pen(CGraphPens::kCursor));
        dc.DrawLine(x, p.top, x, p.bottom);
    }
    // The readout and legend lie outside the plot, so they would be cut off if clipping went on.
    dc.DestroyClippingRegion();

    std::string frequency, line1, line2;
    if (m.Readout(&frequency, &line1, &line2)) {
        const int x0 = g.client.left + cy / 2;
        // Leaves room for two text lines and 2 pixels: with cy 16 and the client bottom at 400 the
        // lines start at 366 and 382.
        const int y0 = g.client.bottom - 2 * cy - 2;
        dc.DrawText(wxString::FromUTF8(frequency), x0, y0);
        // line1 and line2 start 17 pixels after the end of the frequency text, so a longer
        // frequency pushes both to the right.
        const int x1 = x0 + dc.GetTextExtent(wxString::FromUTF8(frequency)).x + 17;
        dc.DrawText(wxString::FromUTF8(line1), x1, y0);
        dc.DrawText(wxString::FromUTF8(line2), x1, y0 + cy);
    }
    // The frame is drawn after the curves, so that lines touching the edge do not cover it. The
    // transparent brush is needed because DrawRectangle would otherwise fill over the graph.
    dc.SetPen(distPens_.Pen(CGraphPens::kTick));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(p.left, p.top, p.Width() + 1, p.Height() + 1);
    DrawLegendAndMark(dc, cy);
}

void CDistGraph::DrawGrid(wxDC& dc, int cy) {
    const DistGraphModel& m = *dist_;
    const IntRect& p = m.Plot();
    // With the thick grid the model is asked for a wider minimum gap, as broader lines need more
    // room.
    const int minGap = thickGrid_ ? 5 : 4;
    dc.SetClippingRegion(p.left, p.top, p.Width() + 1, p.Height() + 1);
    dc.SetPen(distPens_.Pen(CGraphPens::kSubGrid));
    const std::vector<DistTick> fSub = m.FrequencySubGrid(minGap);
    for (const DistTick& t : fSub)
        dc.DrawLine(t.pixel, p.top, t.pixel, p.bottom);
    for (const DistTick& t : m.PercentSubGrid(minGap))
        dc.DrawLine(p.left, t.pixel, p.right, t.pixel);
    // The main lines follow the sub-grid so that they stay on top where the two meet.
    dc.SetPen(distPens_.Pen(CGraphPens::kGrid));
    const std::vector<DistTick> fGrid = m.FrequencyGrid(minGap);
    const std::vector<DistTick> pGrid = m.PercentGrid();
    for (const DistTick& t : fGrid)
        dc.DrawLine(t.pixel, p.top, t.pixel, p.bottom);
    for (const DistTick& t : pGrid)
        dc.DrawLine(p.left, t.pixel, p.right, t.pixel);
    dc.DestroyClippingRegion();
    dc.SetTextForeground(Word(kLabelWord));
    // Sub-grid ticks can carry labels too, so both lists are walked. Each label is centred under
    // its line: one 30 pixels wide at pixel 200 starts at 185.
    for (const std::vector<DistTick>* ticks : {&fSub, &fGrid})
        for (const DistTick& t : *ticks)
            if (!t.label.empty())
                dc.DrawText(t.label, t.pixel - dc.GetTextExtent(t.label).x / 2, p.bottom + cy / 3);
    for (const DistTick& t : pGrid) {
        const wxSize size = dc.GetTextExtent(t.label);
        // Aligns the labels on their right ends, cy / 4 away from the plot, and centres each on
        // its line.
        dc.DrawText(t.label, p.left - size.x - cy / 4, t.pixel - size.y / 2);
    }
}

void CDistGraph::DrawLegendAndMark(wxDC& dc, int cy) {
    const IntRect& p = dist_->Plot();
    const std::vector<DistStroke> rows = dist_->LegendRows();
    // The size of the colour square also sets the spacing: with cy 24 it is 8, so the square
    // starts 8 pixels right of the plot and the text 24. Small fonts still get 5.
    const int side = std::max(cy / 3, 5);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows stack upwards from the bottom of the plot: with cy 16 and p.bottom at 300, row 0
        // starts at 284 and row 1 at 268.
        const int top = p.bottom - static_cast<int>(i + 1) * cy;
        dc.SetPen(*wxTRANSPARENT_PEN);
        // The square takes its colour from the curve's own pen, so legend and curve cannot differ.
        dc.SetBrush(wxBrush(distPens_.Pen(rows[i].pen).GetColour()));
        dc.DrawRectangle(p.right + side, top + (cy - side) / 2, side, side);
        dc.DrawText(wxString::FromUTF8(rows[i].legend), p.right + 3 * side, top);
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const wxColour mark = Word(TarviColors::kGraphText);
    // Height needed for the mark beside the plot, 86 pixels with cy 16. If that would run into the
    // top legend row, the mark goes above the plot's right corner instead.
    const int column = 5 * (cy - 2) + cy;
    if (p.top + column < p.bottom - static_cast<int>(rows.size()) * cy)
        DrawProgramMark(dc, NormalFont(), mark, p.right + 4, p.top, 1);
    else
        DrawProgramMark(dc, NormalFont(), mark, p.right - dc.GetTextExtent("TARVI").x, p.top - cy, 0);
}

void CDistGraph::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key != WXK_LEFT && key != WXK_RIGHT)
        return;
    // The painting_ test comes first, so a key arriving during a paint leaves the cursor where it
    // is. Redraw follows only when the model returns true.
    if (!painting_ && dist_->ArrowKey(key == WXK_LEFT ? -1 : 1))
        Redraw();
}

// Releasing a key, whichever it is, resets the model's key step, so it does not carry over to the
// next press.
void CDistGraph::OnKeyUp(wxKeyEvent&) { dist_->ResetKeyStep(); }

void CDistGraph::OnLeftDown(wxMouseEvent& event) {
    if (dragging_ || !dist_->Plot().Contains(event.GetX(), event.GetY()))
        return;
    // Key events go to the focused window, so the arrow keys work on the graph after a click.
    SetFocus();
    dragging_ = true;
    // With the mouse captured, the button's release arrives here even outside the window;
    // otherwise dragging_ could stay true after it.
    if (!HasCapture())
        CaptureMouse();
    if (dist_->CursorAtPixel(event.GetX()))
        Redraw();
}

void CDistGraph::OnLeftUp(wxMouseEvent&) {
    // A release can also arrive without a press inside the plot, so capture is tested before it is
    // given up; wxWidgets asserts when a window releases a mouse it has not captured.
    dragging_ = false;
    if (HasCapture())
        ReleaseMouse();
}

void CDistGraph::OnMotion(wxMouseEvent& event) {
    // The order of the tests matters: CursorAtPixel acts on the cursor, so it must not be reached
    // for a pixel outside the plot. The drag itself goes on and picks up again when the mouse
    // returns.
    if (dragging_ && dist_->Plot().Contains(event.GetX(), event.GetY()) && dist_->CursorAtPixel(event.GetX()))
        Redraw();
}

// ---------------------------------------------------------------------------------------
// The dialog

CDistDlg::CDistDlg(wxWindow* parent, TarviDocData* doc, const std::string& documentTitle)
    : wxDialog(parent, wxID_ANY, "Distortion (%) vs. frequency", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      doc_(doc) {
    model_.SetDocument(doc);
    // The document may be null; then nothing is computed, the overlay boxes stay hidden and both
    // fits return at once.
    if (doc) {
        doc->m_current.ComputePercentDistortion();
        // Of the overlays only the first checked one has its percentages computed; a negative
        // index means none is checked.
        const int overlay = doc->FindFirstCheckedOverlay();
        if (overlay >= 0)
            doc->m_overlays[overlay].ComputePercentDistortion();
    }
    const DistGraphSettings& s = *GetDistGraphSettings();
    model_.LoadFrom(s);
    // Stored values become table positions here, and the dialog works with those positions from
    // now on.
    topIndex_ = RangeIndex(kDistTopValues, s.DistGraphHiDist);
    bottomIndex_ = RangeIndex(kDistBottomValues, s.DistGraphLoDist);
    lowIndex_ = RangeIndex(kDistLowFrequencies, s.DistGraphFrLow);
    highIndex_ = RangeIndex(kDistHighFrequencies, s.DistGraphFrHigh);
    // Must come before the lines below, since it creates the graph, boxes and choices they fill
    // in.
    BuildControls();
    // The title is captured by value, because the lambda outlives the constructor's reference
    // parameter.
    graph_->Title = [documentTitle] { return documentTitle; };
    for (int i = 0; i < kDistCurveCount; ++i) {
        curves_[i]->SetValue(s.show[i] != 0);
        curves_[kDistOverlayCurve + i]->SetValue(s.showOverlay[i] != 0);
        // SetValue sends no checkbox event, so OnCurveCheck does not run and the model is told
        // directly.
        model_.SetShow(kDistOverlayCurve + i, s.showOverlay[i] != 0);
    }
    ShowRanges();
    const bool hasOverlays = doc && !doc->m_overlays.empty();
    // Hidden before Layout and Fit further down, so that the dialog is sized by what is shown.
    overlayGroup_->GetStaticBox()->Show(hasOverlays);
    for (int i = 0; i < kDistCurveCount; ++i)
        curves_[kDistOverlayCurve + i]->Show(hasOverlays);

    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'C', ID_DIST_COPY},
                                 {wxACCEL_CTRL, 'B', kCmdBw},
                                 {wxACCEL_CTRL, 'P', kCmdCopyWindow},
                                 {wxACCEL_CTRL | wxACCEL_ALT, 'P', kCmdCopyAndSaveWindow}};
    // The count must match the entries in `keys`; an added entry is ignored until it is raised.
    SetAcceleratorTable(wxAcceleratorTable(4, keys));
    // Accelerators arrive as menu events and the Copy button as a button event, so this id is
    // bound here and again in BuildControls.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCopy(); }, ID_DIST_COPY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ToggleBw(); }, kCmdBw);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopyWindowToClipboard(this); }, kCmdCopyWindow);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // The copy has to come first, as the save works from the image on the clipboard.
        CopyWindowToClipboard(this);
        SaveClipboardImage(this);
    }, kCmdCopyAndSaveWindow);
    Layout();
    Fit();
    // Takes the fitted size as the lower limit, so the resizable dialog cannot be shrunk until
    // controls are cut off.
    SetMinSize(GetSize());
}

void CDistDlg::BuildControls() {
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    graph_ = new CDistGraph(this, &model_);
    // Only the graph has a stretch factor, so it takes up the extra width when the dialog grows
    // and the side column keeps its own.
    upper->Add(graph_, 1, wxEXPAND | wxALL, 4);

    auto* side = new wxBoxSizer(wxVERTICAL);
    auto* range = new wxStaticBoxSizer(wxVERTICAL, this, "D% range");
    auto* rangeGrid = new wxFlexGridSizer(2, 4, 4);
    top_ = new wxChoice(range->GetStaticBox(), ID_DIST_TOP, wxDefaultPosition, wxDefaultSize, Texts(kDistTopValues));
    bottom_ = new wxChoice(range->GetStaticBox(), ID_DIST_BOTTOM, wxDefaultPosition, wxDefaultSize,
                           Texts(kDistBottomValues));
    rangeGrid->Add(new wxStaticText(range->GetStaticBox(), wxID_ANY, "Top"), 0, wxALIGN_CENTER_VERTICAL);
    rangeGrid->Add(top_);
    rangeGrid->Add(new wxStaticText(range->GetStaticBox(), wxID_ANY, "Bottom"), 0, wxALIGN_CENTER_VERTICAL);
    rangeGrid->Add(bottom_);
    range->Add(rangeGrid, 0, wxALL, 2);
    range->Add(new wxButton(range->GetStaticBox(), ID_DIST_FIT_DISTORTION, "&Autofit"), 0, wxALL | wxEXPAND, 2);
    side->Add(range, 0, wxEXPAND | wxBOTTOM, 6);

    // The order follows the curve numbers: name i labels main curve i and overlay curve
    // kDistOverlayCurve + i, and the ids in kDistCurveBoxIds follow the same numbering.
    static const char* const kNames[kDistCurveCount] = {"THD", "D2", "D3", "D4", "D5", "D6+"};
    for (int i = 0; i < kDistCurveCount; ++i) {
        curves_[i] = new wxCheckBox(this, kDistCurveBoxIds[i], kNames[i]);
        side->Add(curves_[i], 0, wxALL, 2);
    }
    overlayGroup_ = new wxStaticBoxSizer(wxVERTICAL, this, "Overlay");
    for (int i = 0; i < kDistCurveCount; ++i) {
        curves_[kDistOverlayCurve + i] =
            new wxCheckBox(overlayGroup_->GetStaticBox(), kDistCurveBoxIds[kDistOverlayCurve + i], kNames[i]);
        overlayGroup_->Add(curves_[kDistOverlayCurve + i], 0, wxALL, 2);
    }
    side->Add(overlayGroup_, 0, wxEXPAND | wxTOP, 6);
    upper->Add(side, 0, wxALL, 4);
    main->Add(upper, 1, wxEXPAND);

    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    low_ = new wxChoice(this, ID_DIST_LOW, wxDefaultPosition, wxDefaultSize, Texts(kDistLowFrequencies));
    high_ = new wxChoice(this, ID_DIST_HIGH, wxDefaultPosition, wxDefaultSize, Texts(kDistHighFrequencies));
    lower->Add(new wxStaticText(this, wxID_ANY, "Range: "), 0, wxALIGN_CENTER_VERTICAL);
    lower->Add(low_, 0, wxALIGN_CENTER_VERTICAL);
    lower->Add(new wxStaticText(this, wxID_ANY, "to"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    lower->Add(high_, 0, wxALIGN_CENTER_VERTICAL);
    lower->Add(new wxStaticText(this, wxID_ANY, "Hz"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    lower->Add(new wxButton(this, ID_DIST_FIT_FREQUENCY, "Auto&fit"), 0, wxLEFT, 8);
    thickPen_ = new wxCheckBox(this, ID_DIST_THICK_PEN, "&Thick pen");
    thickGrid_ = new wxCheckBox(this, ID_DIST_THICK_GRID, "Thick grid");
    const DistGraphSettings& s = *GetDistGraphSettings();
    thickPen_->SetValue(s.DistGraphThickLines != 0);
    thickGrid_->SetValue(s.DistGraphThickGrid != 0);
    lower->Add(thickPen_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    lower->Add(new wxButton(this, ID_DIST_BW, "B/W"), 0, wxLEFT, 8);
    lower->Add(new wxButton(this, ID_DIST_COPY, "&Copy"), 0, wxLEFT, 4);
    lower->Add(thickGrid_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    lower->AddStretchSpacer();
    lower->Add(NewOkButton(this), 0, wxLEFT, 8);
    main->Add(lower, 0, wxEXPAND | wxALL, 4);
    SetSizer(main);

    // Runs through main and overlay boxes alike; each lambda holds its own copy of i, which is the
    // curve number OnCurveCheck expects.
    for (int i = 0; i < 2 * kDistCurveCount; ++i)
        Bind(wxEVT_CHECKBOX, [this, i](wxCommandEvent& e) { OnCurveCheck(i, e.IsChecked()); }, kDistCurveBoxIds[i]);
    // Command events travel up from child to parent, so binding on the dialog also catches the
    // choices inside the static box.
    for (int id : {ID_DIST_TOP, ID_DIST_BOTTOM, ID_DIST_LOW, ID_DIST_HIGH})
        Bind(wxEVT_CHOICE, &CDistDlg::OnRangeChoice, this, id);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FitDistortion(); }, ID_DIST_FIT_DISTORTION);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FitFrequency(); }, ID_DIST_FIT_FREQUENCY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCopy(); }, ID_DIST_COPY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ToggleBw(); }, ID_DIST_BW);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        GetDistGraphSettings()->DistGraphThickLines = e.IsChecked() ? 1 : 0;
        // SetThick takes both flags, so the unchanged one is read from its box. It only rebuilds
        // the pens, hence the Redraw.
        graph_->SetThick(e.IsChecked(), thickGrid_->GetValue());
        graph_->Redraw();
    }, ID_DIST_THICK_PEN);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        GetDistGraphSettings()->DistGraphThickGrid = e.IsChecked() ? 1 : 0;
        graph_->SetThick(thickPen_->GetValue(), e.IsChecked());
        graph_->Redraw();
    }, ID_DIST_THICK_GRID);
    Bind(wxEVT_BUTTON, &CDistDlg::OnOK, this, wxID_OK);
}

// Brings the model and all four choices in line with the indices, so callers set the indices first
// and redraw afterwards. SetSelection sends no event, so this does not lead back into
// OnRangeChoice.
void CDistDlg::ShowRanges() {
    model_.SetDistortionRange(kDistTopValues[topIndex_], kDistBottomValues[bottomIndex_]);
    model_.SetFrequencyRange(kDistLowFrequencies[lowIndex_], kDistHighFrequencies[highIndex_]);
    top_->SetSelection(topIndex_);
    bottom_->SetSelection(bottomIndex_);
    low_->SetSelection(lowIndex_);
    high_->SetSelection(highIndex_);
}

void CDistDlg::OnCurveCheck(int curve, bool on) {
    DistGraphSettings& s = *GetDistGraphSettings();
    // Splits the running curve number between two arrays: number 1 goes to show[1],
    // kDistOverlayCurve + 1 to showOverlay[1].
    if (curve < kDistOverlayCurve)
        s.show[curve] = on ? 1 : 0;
    else
        s.showOverlay[curve - kDistOverlayCurve] = on ? 1 : 0;
    model_.SetShow(curve, on);
    graph_->Redraw();
}

void CDistDlg::OnRangeChoice(wxCommandEvent& event) {
    DistGraphSettings& s = *GetDistGraphSettings();
    // An empty selection is reported as -1, which would index before the table; it is taken as the
    // first entry.
    const int i = std::max(event.GetSelection(), 0);
    switch (event.GetId()) {
    case ID_DIST_TOP: topIndex_ = i, s.DistGraphHiDist = kDistTopValues[i]; break;
    case ID_DIST_BOTTOM: bottomIndex_ = i, s.DistGraphLoDist = kDistBottomValues[i]; break;
    case ID_DIST_LOW: lowIndex_ = i, s.DistGraphFrLow = kDistLowFrequencies[i]; break;
    case ID_DIST_HIGH: highIndex_ = i, s.DistGraphFrHigh = kDistHighFrequencies[i]; break;
    }
    ShowRanges();
    graph_->Redraw();
}

void CDistDlg::FitFrequency() {
    float low = 0, high = 0;
    // When there is no document or the fit fails, indices, settings and graph all stay as they
    // were.
    if (!doc_ || !FitFrequencyRange(doc_->m_current, &low, &high))
        return;
    lowIndex_ = RangeIndex(kDistLowFrequencies, low);
    highIndex_ = RangeIndex(kDistHighFrequencies, high);
    DistGraphSettings& s = *GetDistGraphSettings();
    // Unlike FitDistortion, this stores the result at once. The settings get the fitted values
    // themselves, while the model gets the table entries through ShowRanges.
    s.DistGraphFrLow = low;
    s.DistGraphFrHigh = high;
    ShowRanges();
    graph_->Redraw();
}

void CDistDlg::FitDistortion() {
    float top = 0, bottom = 0;
    if (!doc_ || !FitDistortionRange(doc_->m_current, &top, &bottom))
        return;
    // The settings take these with OK.
    topIndex_ = RangeIndex(kDistTopValues, top);
    bottomIndex_ = RangeIndex(kDistBottomValues, bottom);
    ShowRanges();
    graph_->Redraw();
}

void CDistDlg::ToggleBw() {
    if (graph_->IsBwSet())
        graph_->SetNormalColors();
    else
        graph_->SetBwColors();
    graph_->Redraw();
}

void CDistDlg::OnCopy() {
    CUserInpStr dialog(this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    graph_->CopyToClipboard(dialog.Request());
}

void CDistDlg::OnOK(wxCommandEvent&) {
    DistGraphSettings& s = *GetDistGraphSettings();
    // Stores the range now on display, including one from FitDistortion that the settings have not
    // yet received. Leaving the dialog another way drops such a fit; the other choices were stored
    // when they were made.
    s.DistGraphHiDist = kDistTopValues[topIndex_];
    s.DistGraphLoDist = kDistBottomValues[bottomIndex_];
    EndModal(wxID_OK);
}

}  // namespace tarvi
