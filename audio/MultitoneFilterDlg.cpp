// audio/MultitoneFilterDlg.cpp — dialog 361 (multitone output filter) and its graph.
#include "audio/MultitoneFilterDlg.h"

#include "audio/SetupDlgControls.h"
#include "dsp/Multitone.h"
#include "ui/PlotMapping.h"
#include "ui/OkButton.h"

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

using namespace setupdlg;

namespace {
// The interpolated curve has this many points whatever the graph's width, so resizing needs no new
// curve.
constexpr int kInterpolatedPoints = 200;
}

// ---------------------------------------------------------------- graph

CMultitoneFilterGraph::CMultitoneFilterGraph(wxWindow* parent, wxWindowID id, CMultitoneFilter* filter)
    : CGraphWindow(parent, id), filter_(filter)
{
    // DrawAxes writes its heading from its own literal, so a new title has to be changed there
    // too.
    Model().Title = "Frequency response";
    // Bound here, these run before the family's own key and mouse handling.
    Bind(wxEVT_KEY_DOWN, &CMultitoneFilterGraph::OnKey, this);
    // step_ is told of both ends of a key press: MoveCursor reports the key down and takes the
    // step from it, this handler reports the release. Skip lets the family's handler see the
    // release as well.
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
        step_.KeyUp();
        e.Skip();
    });
    // OnMouse serves both events and never skips them, so presses and moves of the mouse end there
    // and do not reach the family's handlers.
    Bind(wxEVT_LEFT_DOWN, &CMultitoneFilterGraph::OnMouse, this);
    Bind(wxEVT_MOTION, &CMultitoneFilterGraph::OnMouse, this);
}

// Worked out afresh at every call from the filter and the dB range. Drawing and mouse mapping
// therefore use the same scale, and a changed filter needs only a repaint.
FilterGraphAxes CMultitoneFilterGraph::Axes() const { return MakeFilterGraphAxes(*filter_, rangeDb_); }

// `x` counts from the plot's left edge, not the window's. It is turned into a frequency, and the
// filter looks up its point for that. The cursor is kept in the filter, not in this window, and
// DrawCursorAndMarker reads it back from there.
void CMultitoneFilterGraph::PlaceCursorAt(int x)
{
    const IntRect& p = Model().Plot();
    if (x < 0 || x > p.Width() || filter_->PointCount() == 0) return;
    filter_->FindPoint(static_cast<float>(FilterGraphFrequencyAt(Axes(), x, p.Width())));
    Refresh(false);
}

void CMultitoneFilterGraph::MoveCursor(bool forward)
{
    const int step = step_.KeyDown();
    if (forward)
        filter_->CursorForward(step);
    else
        filter_->CursorBack(step);
    Refresh(false);
}

// The arrow keys are used up here; every other key is skipped on to the family's handling.
void CMultitoneFilterGraph::OnKey(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: MoveCursor(false); break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: MoveCursor(true); break;
    default: event.Skip(); break;
    }
}

void CMultitoneFilterGraph::OnMouse(wxMouseEvent& event)
{
    // As the press is not skipped, the window takes the focus itself; without it the arrow keys
    // would not reach OnKey after a click.
    if (event.LeftDown()) SetFocus();
    if (event.LeftDown() || (event.Dragging() && event.LeftIsDown())) {
        const IntRect& p = Model().Plot();
        // A drag that leaves the plot keeps the cursor at its last place. With the plot's left
        // edge at 60, a click at 100 passes 40 on.
        if (event.GetX() >= p.left && event.GetX() <= p.right && event.GetY() >= p.top && event.GetY() <= p.bottom)
            PlaceCursorAt(event.GetX() - p.left);
    }
}

void CMultitoneFilterGraph::DrawAxes(wxDC& dc)
{
    const GraphLayout& g = Model().Layout();
    const IntRect& p = g.plot;
    const int cy = g.textCy;
    const FilterGraphAxes a = Axes();
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    dc.SetFont(LargeFont());
    dc.SetTextForeground(ToWxColour(TitleText()));
    dc.DrawText("Frequency response", p.left + 3, g.top.bottom - cy / 5 - cy);

    dc.SetFont(NormalFont());
    dc.SetTextForeground(ToWxColour(LabelText()));
    const wxString xUnit = "F(Hz)";
    dc.DrawText(xUnit, p.right - dc.GetTextExtent(xUnit).x, p.bottom + cy + cy / 2);
    // With a narrow left margin the text starts at the window's edge instead of being cut off.
    dc.DrawText("Magnitude (dB)", std::max(0, p.left - 4 * g.textCx / 8), g.top.bottom - cy / 5 - 2 * cy);

    CPlotMap clip;
    clip.SetDeviceRect(&dc, p.left, p.top, p.right, p.bottom);
    for (const FilterGridLine& line : FilterGraphXLines(a.FLow, a.FHigh)) {
        const int x = p.left + static_cast<int>(std::lround(FilterGraphX(a, line.Frequency, p.Width())));
        dc.SetPen(line.Labelled ? Pens().grid : Pens().subGrid);
        // Clipping is switched on for each line and off again before its label, because the labels
        // lie outside the plot and would be cut away.
        clip.ClipOn();
        dc.DrawLine(x, p.top, x, p.bottom);
        clip.ClipOff();
        if (line.Labelled) {
            // Leading blanks are removed first, otherwise the label would sit off centre under its
            // line.
            const wxString label = wxString(line.Label).Trim(false);
            dc.DrawText(label, x - dc.GetTextExtent(label).x / 2, p.bottom + cy / 4);
        }
    }
    // Draws one line more than there are divisions, both ends included: from -30 to 10 dB in 4
    // divisions the lines fall at -30, -20, -10, 0 and 10 dB.
    for (int i = 0; i <= a.YDivisions; ++i) {
        const double dB = a.YBottom + (a.YTop - a.YBottom) * i / a.YDivisions;
        const int y = p.top + static_cast<int>(std::lround(FilterGraphY(a, dB, p.Height())));
        dc.SetPen(Pens().grid);
        clip.ClipOn();
        dc.DrawLine(p.left, y, p.right, y);
        clip.ClipOff();
        const wxString label = FilterGraphYLabel(dB);
        dc.DrawText(label, p.left - dc.GetTextExtent(label).x - 4, y - cy / 2);
    }
    dc.SetPen(Pens().tick);
    // DrawLines does not close a figure, so the first corner is repeated as the fifth point. The
    // frame comes last and covers the ends of the grid lines.
    const wxPoint frame[5] = {{p.left, p.top}, {p.left, p.bottom}, {p.right, p.bottom}, {p.right, p.top}, {p.left, p.top}};
    dc.DrawLines(5, frame);
}

void CMultitoneFilterGraph::DrawCurve(wxDC& dc)
{
    const IntRect& p = Model().Plot();
    const FilterGraphAxes a = Axes();
    // Uses the same mapping and rounding as the grid in DrawAxes, so a point at a grid level falls
    // on exactly that line's pixels.
    auto point = [&](double f, double dB) {
        return wxPoint(p.left + static_cast<int>(std::lround(FilterGraphX(a, f, p.Width()))),
                       p.top + static_cast<int>(std::lround(FilterGraphY(a, dB, p.Height()))));
    };
    CPlotMap clip;
    clip.SetDeviceRect(&dc, p.left, p.top, p.right, p.bottom);
    // Points outside the axes stay in the list and are cut at the frame; leaving them out would
    // change the slope of the lines that cross it.
    clip.ClipOn();
    std::vector<wxPoint> line;
    for (int i = 0; i < filter_->PointCount(); ++i) line.push_back(point(filter_->Frequency(i), filter_->Level(i)));
    dc.SetPen(Pens().plot1);
    // A polyline needs two points, so a filter with a single one is drawn as a dot.
    if (line.size() == 1) dc.DrawPoint(line[0]);
    if (line.size() > 1) dc.DrawLines(static_cast<int>(line.size()), line.data());
    if (showInterpolated_) {
        const auto& fs = filter_->LogCurveFrequencies();
        const auto& vs = filter_->LogCurveValues();
        std::vector<wxPoint> curve;
        // Stops at the shorter of the two lists, so a frequency without a value is never read.
        for (std::size_t i = 0; i < fs.size() && i < vs.size(); ++i) curve.push_back(point(fs[i], vs[i]));
        dc.SetPen(Pens().plot2);
        if (curve.size() > 1) dc.DrawLines(static_cast<int>(curve.size()), curve.data());
    }
    clip.ClipOff();
}

void CMultitoneFilterGraph::DrawCursorAndMarker(wxDC& dc)
{
    const int n = filter_->PointCount();
    if (n == 0) return;
    // The stored cursor may lie past the end of a shorter filter loaded since. The return above
    // ensures n is at least 1, which keeps the clamp's bounds in order.
    const int i = std::clamp(filter_->Cursor(), 0, n - 1);
    const GraphLayout& g = Model().Layout();
    const IntRect& p = g.plot;
    const FilterGraphAxes a = Axes();
    const int x = p.left + static_cast<int>(std::lround(FilterGraphX(a, filter_->Frequency(i), p.Width())));
    // No clipping is set here, so the line is tested against the plot by hand. The text below is
    // written even when the line falls outside.
    if (x >= p.left && x <= p.right) {
        dc.SetPen(Pens().cursor);
        dc.DrawLine(x, p.top, x, p.bottom);
    }
    dc.SetFont(NormalFont());
    dc.SetTextForeground(ToWxColour(AccentText()));
    dc.DrawText(FilterCursorText(filter_->Frequency(i), filter_->Level(i)), p.left + 3, p.bottom + g.textCy + g.textCy / 2);
}

// ---------------------------------------------------------------- dialog

CDlgMultitoneFilter::CDlgMultitoneFilter(wxWindow* parent)
    : CGraphHostDialog(parent, kDialogId, "Filter for Multisine Generator ", wxDefaultPosition, wxSize(820, 560))
{
    const wxAcceleratorEntry entries[] = {
        {wxACCEL_CTRL, 'P', kCmdCopyDialogWindow},
        {wxACCEL_CTRL | wxACCEL_ALT, 'P', kCmdSaveDialogWindow},
        {wxACCEL_CTRL, 'C', kCmdCopy},
        {wxACCEL_CTRL, 'B', kCmdBwBackground},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(entries)), entries));

    const wxSize client = GetClientSize();
    const int column = client.x - 190;
    // An empty window that only marks the graph's place: OnInitDialog attaches the graph to it by
    // its id, and the stretch anchors at the end of the layout are given to the same id.
    new wxWindow(this, ID_GRAPH, wxPoint(5, 5), wxSize(column - 15, client.y - 10));
    graph_ = new CMultitoneFilterGraph(this, wxID_ANY, GetMultitoneFilter());
    SetGraph(graph_);

    int y = 5;
    // Stacks the right-hand column: each control gets a width of 180 and its own default height,
    // and `height` is the distance to the next row. The View button sits at y = 5, the label after
    // it at 5 + 34 = 39, the name field at 39 + 20 = 59. Controls made with wxID_ANY have a
    // generated id by now, which AddControl needs.
    auto place = [&](wxWindow* w, int height = 28) {
        w->SetPosition(wxPoint(column, y));
        w->SetSize(wxSize(180, -1));
        AddControl(w->GetId(), kAnchorMoveRight);
        y += height;
    };
    place(new wxButton(this, ID_MENU, "&View"), 34);
    place(new wxStaticText(this, wxID_ANY, "Filter:"), 20);
    name_ = new wxTextCtrl(this, ID_NAME, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    place(name_, 32);
    place(new wxButton(this, ID_LOAD, "Load filter"), 32);
    place(new wxButton(this, ID_IEC, "IEC 60268-21 filter"), 32);
    place(new wxButton(this, ID_CTA, "CTA 2034A filter"), 40);
    place(new wxStaticText(this, wxID_ANY, "Range(dB)"), 20);
    range_ = MakeChoice(this, ID_RANGE, FilterRangeItems());
    place(range_, 36);
    place(new wxStaticText(this, wxID_ANY, "Show"), 20);
    values_ = new wxCheckBox(this, ID_VALUES, "values");
    place(values_, 20);
    place(new wxStaticText(this, wxID_ANY, "interpolated"), 36);
    place(new wxButton(this, ID_COPY, "Copy"), 40);
    auto* note = new wxStaticText(this, wxID_ANY, "The filter passband magnitude response should be 0dB!",
                                  wxDefaultPosition, wxSize(180, 60));
    note->Wrap(175);
    place(note, 70);
    place(NewOkButton(this), 32);
    AddControl(ID_GRAPH, kAnchorStretchX | kAnchorStretchY);

    // Held as a replaceable function so that OnLoad can get a path without this dialog. An empty
    // result means cancelled.
    AskFileName = [this]() -> std::string {
        wxFileDialog dialog(this, "Load filter", "", "*.txt",
                            "Filter text files (*.txt)|*.txt|Mic files (*.mic)|*.mic|FRD files (*.FRD)|*.FRD|"
                            "All files (*.*)|*.*",
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK) return {};
        return dialog.GetPath().utf8_string();
    };

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowGraphMenu(); }, ID_MENU);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLoad(); }, ID_LOAD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPreset(true); }, ID_IEC);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPreset(false); }, ID_CTA);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnRange(); }, ID_RANGE);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnValues(); }, ID_VALUES);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnCopy(e); }, ID_COPY);
    // There is nothing to apply at this point: loading, presets and range have already changed the
    // shared filter and range index.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndDialog(wxID_OK); }, wxID_OK);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(graph_->IsBw()); }, kCmdBwBackground);
}

// The base runs first, then the graph is attached, before anything is set on it. The filter may
// already hold points from earlier use, so name, range and curve are taken from the shared state.
// The graph gets the focus last, so that the arrow keys work at once.
bool CDlgMultitoneFilter::OnInitDialog()
{
    CGraphHostDialog::OnInitDialog();
    graph_->AttachToDlgItem(ID_GRAPH, this);
    graph_->InitColors();
    SelectIndex(range_, FilterRangeIndex());
    // The choices go in steps of 10 dB from index 0: index 0 gives 10 dB, index 4 gives 50 dB.
    graph_->SetRangeDb((FilterRangeIndex() + 1) * 10);
    name_->ChangeValue(wxString::FromUTF8(GetMultitoneFilter()->Name()));
    CurveChanged();
    graph_->SetFocus();
    return false;
}

// Call this after every change of the filter's points. The spline is prepared before the log curve
// is made from it, and both need at least two points. The repaint is needed in either case.
void CDlgMultitoneFilter::CurveChanged()
{
    CMultitoneFilter* filter = GetMultitoneFilter();
    if (filter->PointCount() > 1) {
        filter->PrepareSpline();
        filter->MakeLogCurve(kInterpolatedPoints);
    }
    graph_->Refresh(false);
}

// An unset AskFileName counts as cancelled, and cancelling leaves the filter and its name alone.
// After a failed load the name is emptied, and the graph is still brought up to date with whatever
// the filter now holds.
void CDlgMultitoneFilter::OnLoad()
{
    const std::string path = AskFileName ? AskFileName() : std::string();
    if (path.empty()) return;
    CMultitoneFilter* filter = GetMultitoneFilter();
    if (filter->LoadFromFile(path, 1))
        name_->ChangeValue(wxString::FromUTF8(path));
    else
        name_->ChangeValue("");
    CurveChanged();
}

void CDlgMultitoneFilter::OnPreset(bool iec)
{
    CMultitoneFilter* filter = GetMultitoneFilter();
    if (iec)
        filter->SetIec60268_21();
    else
        filter->SetCta2034a();
    // Read after the preset has been set, so the field shows the name the filter has now.
    name_->ChangeValue(wxString::FromUTF8(filter->Name()));
    CurveChanged();
}

void CDlgMultitoneFilter::OnRange()
{
    // A selection of -1 means none; storing it would give a range of (-1 + 1) * 10 = 0 dB.
    if (range_->GetSelection() < 0) return;
    // FilterRangeIndex returns a reference, so this writes the shared index, which OnInitDialog
    // reads when the dialog is next opened.
    FilterRangeIndex() = range_->GetSelection();
    graph_->SetRangeDb((FilterRangeIndex() + 1) * 10);
    graph_->Refresh(false);
}

// Only the display flag changes. CurveChanged makes the interpolated curve whether or not the box
// is ticked, so it is ready to draw.
void CDlgMultitoneFilter::OnValues()
{
    graph_->SetShowInterpolated(values_->GetValue());
    graph_->Refresh(false);
}

wxMenu* CDlgMultitoneFilter::CreateGraphMenu()
{
    auto* menu = new wxMenu;
    menu->AppendCheckItem(kCmdBwBackground, "&B/W background color\tCtrl+B ");
    menu->AppendCheckItem(kCmdThickLines, "Thick &Lines");
    menu->AppendCheckItem(kCmdThickGrid, "Thick &Grid");
    return menu;
}

// The base handles the command first; the redraw after it then uses the new colours.
void CDlgMultitoneFilter::OnBwBackground(wxCommandEvent& event)
{
    CGraphHostDialog::OnBwBackground(event);
    graph_->Redraw();
}

// Blocks until the dialog is closed. The dialog is destroyed on return, while the filter it edited
// lives on outside it.
void OpenMultitoneFilterDlg(wxWindow* parent)
{
    CDlgMultitoneFilter dialog(parent);
    dialog.ShowModal();
}
