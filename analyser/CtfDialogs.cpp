// analyser/CtfDialogs.cpp — the transfer-function graph setup and the cross-correlation
// dialog with its graph.
#include "analyser/CtfDialogs.h"

#include "analyser/CtfView.h"
#include "core/GraphColors.h"
#include "core/SampleBuffers.h"
#include "core/ViewSettingsRecords.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"
#include "ui/GraphDrawing.h"
#include "ui/GraphImage.h"
#include "ui/OkButton.h"
#include "ui/TextHelpers.h"
#include "ui/SaveFileDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

namespace {

// Holds two dialogs for the transfer-function views and the graph that the second one shows. The
// setup dialog edits its own copy of the values and reaches the view through callbacks, so it can
// serve different models; OK checks the input and closes, leaving the caller to take the values,
// while Update applies them at once. The cross-correlation dialog owns a model and lends it to its
// graph: buttons, spin arrows, keys and mouse change that model and then ask for a redraw. Screen
// painting and the copied picture share one drawing routine.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    for (char& c : text)
        if (c == ',')
            c = '.';
    return text;
}

wxColour Colour(ColorRef c) { return ToWxColour(c); }

// The order matches the strings Build appends to the smoothing choice, because the selected
// position indexes this table: position 4 is "1/12 octave" and reads 12.
const int kSmoothings[] = {1, 3, 6, 9, 12, 24};

// The bound 6 is the length of the table and has to change with it.
int SmoothingIndex(int b) {
    for (int i = 0; i < 6; ++i)
        if (kSmoothings[i] == b)
            return i;
    return -1; // 1/2 octave has no entry: no selection
}

CtfGraphSetupTarget TargetOf(CCtfView* view) {
    return GraphSetupTargetFor(&view->Model(), [view] { view->UpdateColors(); }, *GetDefaultFour2ViewSettings());
}

}  // namespace

// ---- graph setup ----

CtfGraphSetupTarget GraphSetupTargetFor(TfViewModel* m, std::function<void()> restyleNow, const FrViewSettings& defaults) {
    // The callbacks keep raw pointers to the model and to the defaults record, so both must
    // outlive this target and the dialog that holds it.
    CtfGraphSetupTarget t;
    t.Current = [m] { return m->GraphSetupValues(); };
    t.ApplyNow = [m, restyleNow](const CtfGraphSetupValues& v) {
        m->TakeGraphSetup(v);
        restyleNow(); // pens for the line styles, and a repaint at once
    };
    t.FittedTop = [m] { return m->FittedTop(); };
    t.ViewAll = [m](float* low, float* high) { m->ViewAllLimits(low, high); };
    // Keeping a pointer instead of a copy means that a press of Default reads the record as it is
    // at that moment.
    const FrViewSettings* d = &defaults;
    t.Defaults = [d] {
        CtfGraphSetupValues v;
        v.High = d->HighFr;
        v.Low = d->LowFr;
        v.Top = d->MagnTop;
        v.Range = d->MagnRange;
        v.AxisType = d->AxisType;
        v.Smoothing = d->Smoothing;
        v.Units = d->PressureUnits;
        v.ThickLines = d->ThickLines;
        v.ThickGrid = d->ThickGrid;
        return v;
    };
    return t;
}

CCtfViewPar::CCtfViewPar(wxWindow* parent, CCtfView* view) : CCtfViewPar(parent, TargetOf(view)) {}

CCtfViewPar::CCtfViewPar(wxWindow* parent, CtfGraphSetupTarget target)
    : wxDialog(parent, kDialogId, "Frequency Response Graph Setup"), target_(std::move(target)) {
    // Values must be filled and the controls built before ShowValues, which copies the one into
    // the other.
    Values = target_.Current();
    Build();
    ShowValues();
}

void CCtfViewPar::Build() {
    // Label and edit are created as children of the static box, not of the dialog, so that the box
    // properly contains them.
    auto edit = [this](wxWindow* box, wxFlexGridSizer* grid, const char* label, int id) {
        grid->Add(new wxStaticText(box, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        auto* e = new wxTextCtrl(box, id);
        grid->Add(e, 0, wxEXPAND | wxALL, 3);
        return e;
    };
    auto* freq = new wxStaticBoxSizer(wxVERTICAL, this, "Freq. range (Hz)");
    auto* freqGrid = new wxFlexGridSizer(2);
    high_ = edit(freq->GetStaticBox(), freqGrid, "High", IDC_HIGH);
    low_ = edit(freq->GetStaticBox(), freqGrid, "Low", IDC_LOW);
    freq->Add(freqGrid);
    auto* dyn = new wxStaticBoxSizer(wxVERTICAL, this, "Dynamic range (dB)");
    auto* dynGrid = new wxFlexGridSizer(2);
    top_ = edit(dyn->GetStaticBox(), dynGrid, "Graph top", IDC_TOP);
    range_ = edit(dyn->GetStaticBox(), dynGrid, "Graph range ", IDC_RANGE);
    dyn->Add(dynGrid);
    auto* axisBox = new wxStaticBoxSizer(wxVERTICAL, this, "Frequency axis");
    auto* axisGrid = new wxFlexGridSizer(2);
    axisGrid->Add(new wxStaticText(axisBox->GetStaticBox(), wxID_ANY, "Type"), 0, wxALL, 3);
    // The position of an entry is stored as the axis type itself, so the order of these strings is
    // part of what the setting means; the units choice below works the same way.
    axis_ = new wxChoice(axisBox->GetStaticBox(), IDC_AXIS);
    for (const char* s : {"Linear", "Logarithmic", "Octave smoothing", "Octave bands"})
        axis_->Append(s);
    axisGrid->Add(axis_, 0, wxEXPAND | wxALL, 3);
    axisGrid->Add(new wxStaticText(axisBox->GetStaticBox(), wxID_ANY, "Smoothing"), 0, wxALL, 3);
    smoothing_ = new wxChoice(axisBox->GetStaticBox(), IDC_SMOOTHING);
    for (const char* s : {"1/1 octave", "1/3 octave", "1/6 octave", "1/9 octave", "1/12 octave", "1/24 octave"})
        smoothing_->Append(s);
    axisGrid->Add(smoothing_, 0, wxEXPAND | wxALL, 3);
    axisBox->Add(axisGrid);
    auto* unitsBox = new wxStaticBoxSizer(wxVERTICAL, this, "Pressure units");
    units_ = new wxChoice(unitsBox->GetStaticBox(), IDC_UNITS);
    for (const char* s : {"dB re 20 uPa / V", "dB re 20 uPa / 2.83V", "dB re 1 Pa / V"})
        units_->Append(s);
    unitsBox->Add(units_, 0, wxEXPAND | wxALL, 3);
    thickLines_ = new wxCheckBox(this, IDC_THICK_LINES, "Thick lines");
    thickGrid_ = new wxCheckBox(this, IDC_THICK_GRID, "Thick Grid");

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (auto [id, label] : {std::pair{int(IDC_FIT), "&Fit to graph top"}, std::pair{int(IDC_VIEW_ALL), "View &all"},
                             std::pair{int(IDC_DEFAULT), "&Default"}, std::pair{int(IDC_UPDATE), "&Update"},
                             std::pair{int(wxID_OK), "OK"}, std::pair{int(wxID_CANCEL), "Cancel"}})
        buttons->Add(id == wxID_OK ? NewOkButton(this, label) : new wxButton(this, id, label), 0, wxEXPAND | wxALL, 2);
    auto* left = new wxBoxSizer(wxVERTICAL);
    for (wxSizer* s : {static_cast<wxSizer*>(freq), static_cast<wxSizer*>(dyn), static_cast<wxSizer*>(axisBox),
                       static_cast<wxSizer*>(unitsBox)})
        left->Add(s, 0, wxEXPAND | wxBOTTOM, 4);
    left->Add(thickLines_, 0, wxALL, 3);
    left->Add(thickGrid_, 0, wxALL, 3);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, 1, wxEXPAND | wxALL, 8);
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);
    CentreOnParent();
    // Button commands travel up the window tree, so this one binding receives them from the
    // buttons above. An id the handler does not know, Cancel among them, is skipped and left to
    // the dialog's standard handling.
    Bind(wxEVT_BUTTON, &CCtfViewPar::OnButton, this);
}

void CCtfViewPar::ShowValues() {
    // ChangeValue sets the text without sending a text event. An axis type, smoothing or unit that
    // has no entry leaves its choice without a selection.
    high_->ChangeValue(Number(Values.High));
    low_->ChangeValue(Number(Values.Low));
    top_->ChangeValue(Number(Values.Top));
    range_->ChangeValue(Number(Values.Range));
    axis_->SetSelection(Values.AxisType >= 0 && Values.AxisType <= 3 ? Values.AxisType : wxNOT_FOUND);
    const int index = SmoothingIndex(Values.Smoothing);
    smoothing_->SetSelection(index >= 0 ? index : wxNOT_FOUND);
    units_->SetSelection(Values.Units >= 0 && Values.Units <= 2 ? Values.Units : wxNOT_FOUND);
    thickLines_->SetValue(Values.ThickLines != 0);
    thickGrid_->SetValue(Values.ThickGrid != 0);
}

// Takes all the input or none: the fields are gathered in a local copy, and Values is replaced
// after the last edit has passed. A refused edit therefore leaves the former values as they were.
bool CCtfViewPar::ReadValues() {
    struct Edit { wxTextCtrl* ctrl; double low; double high; float* value; };
    CtfGraphSetupValues v = Values;
    for (Edit e : {Edit{high_, 0.1, 100000, &v.High}, Edit{low_, 0.1, 100000, &v.Low}, Edit{top_, -200, 200, &v.Top},
                   Edit{range_, 0.1, 200, &v.Range}}) {
        double value = 0;
        std::string message;
        if (!ReadNumberEdit(e.ctrl->GetValue().utf8_string(), e.low, e.high, &value, &message)) {
            RefuseEdit(e.ctrl, message);
            return false;
        }
        *e.value = float(value);
    }
    v.Range = std::clamp(v.Range, 0.1f, 200.0f);
    // An empty choice reports -1, which becomes 0, the linear axis; the units below fall back to
    // their first entry in the same way.
    v.AxisType = std::max(axis_->GetSelection(), 0);
    const int index = smoothing_->GetSelection();
    // No selection, which is how a stored 1/2 octave appears, is read back as 1/3 octave.
    v.Smoothing = index >= 0 ? kSmoothings[index] : 3;
    v.Units = std::max(units_->GetSelection(), 0);
    v.ThickLines = thickLines_->GetValue();
    v.ThickGrid = thickGrid_->GetValue();
    Values = v;
    return true;
}

void CCtfViewPar::OnButton(wxCommandEvent& event) {
    switch (event.GetId()) {
    case IDC_FIT:
        // The edits are read before anything is computed, because ShowValues rewrites the controls
        // from Values and typed numbers would be lost otherwise.
        if (ReadValues()) {
            Values.Top = target_.FittedTop();
            ShowValues();
        }
        break;
    case IDC_VIEW_ALL:
        if (ReadValues()) {
            // The model receives pointers to the two frequency limits alone; the remaining values
            // stay as typed.
            target_.ViewAll(&Values.Low, &Values.High);
            ShowValues();
        }
        break;
    case IDC_DEFAULT:
        // The edits are overwritten unread, so Default works even while one of them holds an entry
        // that would be refused. The view does not change until Update or OK.
        Values = target_.Defaults();
        ShowValues();
        break;
    case IDC_UPDATE:
        // Applied and repainted at once; the top the repaint may have fitted is shown.
        if (ReadValues() && target_.ApplyNow) {
            target_.ApplyNow(Values);
            Values.Top = target_.Current().Top;
            ShowValues();
        }
        break;
    case wxID_OK:
        if (ReadValues()) {
            // EndModal may be called only while the dialog runs modally; shown without ShowModal,
            // it is hidden and its Values stay readable.
            if (IsModal())
                EndModal(wxID_OK);
            else
                Hide();
        }
        break;
    default:
        event.Skip();
    }
}

// ---- cross-correlation graph ----

CCrCorrGraph::CCrCorrGraph(wxWindow* parent, int id, TfCrossCorrModel* model)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(640, 320), wxWANTS_CHARS), model_(model) {
    // wxAutoBufferedPaintDC, used in OnPaint, requires this background style. It also keeps the
    // window from being erased before painting, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    bw_ = GetIsBWBkgColor() != 0;
    ThickLines = GetPirViewThickPen();
    ThickGrid = GetPirViewThickGrid();
    Bind(wxEVT_PAINT, &CCrCorrGraph::OnPaint, this);
    Bind(wxEVT_SIZE, &CCrCorrGraph::OnSize, this);
    // The arrow keys arrive here because the window was created with wxWANTS_CHARS; without it the
    // dialog would use them to move the focus.
    Bind(wxEVT_KEY_DOWN, &CCrCorrGraph::OnKey, this);
    Bind(wxEVT_LEFT_DOWN, &CCrCorrGraph::OnLeftDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CCrCorrGraph::OnRightDown, this);
    // The first press of the double click has already set a marker through OnRightDown, and this
    // takes it away again: -1 stands for no marker, and Draw shows the line from 0 upwards.
    Bind(wxEVT_RIGHT_DCLICK, [this](wxMouseEvent& e) {
        if (plot_.Contains(e.GetPosition())) {
            model_->SetMarker(-1);
            Redraw();
        }
    });
    Bind(wxEVT_MOTION, &CCrCorrGraph::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CCrCorrGraph::OnUp, this);
    Bind(wxEVT_RIGHT_UP, &CCrCorrGraph::OnUp, this);
    // When the capture is taken away no button release need follow, so the drag ends here;
    // otherwise later mouse moves would continue it.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { drag_ = 0; });
    Relayout();
}

void CCrCorrGraph::Relayout() {
    const wxSize size = GetClientSize();
    wxClientDC dc(this);
    const wxSize text = dc.GetTextExtent("01234567");
    // With a sample text of 60 by 16 pixels, b is 32 + 4 = 36. A client area of 640 by 320 then
    // gives a plot at (60, 36) that is 640 - 60 - 10 = 570 wide and 320 - 36 - 44 = 240 high. The
    // lower bound of 8 keeps both sizes positive in a tiny window.
    const int w = text.x, h = text.y, b = 2 * h + h / 4;
    plot_ = wxRect(w, b, std::max(size.x - w - 10, 8), std::max(size.y - b - (b + h / 2), 8));
    // The model deals in pixels relative to the plot, as in SampleAtColumn and GridColumns, so it
    // has to learn a new size before the next drawing or mouse position.
    model_->SetPlotSize(plot_.width, plot_.height);
}

void CCrCorrGraph::OnSize(wxSizeEvent& e) {
    Relayout();
    Refresh(false);
    e.Skip();
}

void CCrCorrGraph::Redraw() {
    Refresh(false);
    // Update paints at once instead of waiting for the event loop, so a drag or a repeating key is
    // seen step by step.
    Update();
}

void CCrCorrGraph::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc, GetClientSize());
}

// Draws on whatever context it is given, the window's or a bitmap's. The plot rectangle comes from
// the last Relayout, so size must be the client size that layout was made for, and both callers
// pass just that.
void CCrCorrGraph::Draw(wxDC& dc, const wxSize& size) {
    const GraphColors& colors = bw_ ? *GetBwGraphColors() : *GetGraphColors();
    const TfCrossCorrModel& m = *model_;
    dc.SetBackground(wxBrush(Colour(colors.marginBkg)));
    dc.Clear();
    dc.SetBrush(wxBrush(Colour(colors.graphBkg)));
    dc.SetPen(wxPen(Colour(colors.tick), 1));
    dc.DrawRectangle(plot_);
    const int W = plot_.width, H = plot_.height;
    dc.SetPen(wxPen(Colour(colors.grid), ThickGrid ? 2 : 1));
    // The five lines lie a sixth of the height apart around the middle: a plot 240 high has them
    // at 40, 80, 120, 160 and 200.
    for (int i = -2; i <= 2; ++i)
        dc.DrawLine(plot_.x, plot_.y + H / 2 + i * H / 6, plot_.GetRight(), plot_.y + H / 2 + i * H / 6);
    // A grid line at column 0 would fall on the frame and is left out, but the label loop further
    // down still writes its number.
    for (int x : m.GridColumns())
        if (x > 0)
            dc.DrawLine(plot_.x + x, plot_.y, plot_.x + x, plot_.GetBottom());
    dc.SetTextForeground(Colour(colors.labelText));
    const int h = dc.GetTextExtent("01234567").y;
    dc.DrawText("Normalized cross-correlation ", plot_.x + 3, plot_.y - h - 3);
    const wxString delay = m.DelayText();
    dc.DrawText(delay, plot_.GetRight() - dc.GetTextExtent(delay).x, plot_.y - h - 3);
    // Uses the same row formula as the grid lines, so each number stands beside its line; YLabel
    // expects the row relative to the plot's top.
    for (int i = -2; i <= 2; ++i) {
        const int y = H / 2 + i * H / 6;
        const wxString label = m.YLabel(y);
        dc.DrawText(label, plot_.x - dc.GetTextExtent(label).x - h / 3, plot_.y + y - h / 2);
    }
    for (int x : m.GridColumns()) {
        const wxString label = m.XLabel(x);
        dc.DrawText(label, plot_.x + x - dc.GetTextExtent(label).x / 2, plot_.GetBottom() + 3);
    }
    const wxString units = m.UnitsMs() ? "ms" : "samples";
    dc.DrawText(units, plot_.GetRight() - dc.GetTextExtent(units).x - 4, plot_.GetBottom() + 1 + h);
    const wxString zoom = m.ZoomText();
    dc.DrawText(zoom, size.x - 10 - dc.GetTextExtent(zoom).x, size.y - h);
    // The read-out line runs from the left strip's edge (the plot's left edge) to the
    // client's right edge; the gate starts at its middle.
    readout_ = {m.CursorText(), plot_.x + 3, m.MarkerText(), plot_.x + (size.x - plot_.x) / 2};
    dc.DrawText(wxString::FromUTF8(readout_.cursorText), readout_.cursorX, size.y - h);
    if (!readout_.gateText.empty())
        dc.DrawText(wxString::FromUTF8(readout_.gateText), readout_.gateX, size.y - h);

    // The curve: one stroke a pixel column.
    if (m.N() > 0) {
        // Strokes may reach two pixels beyond the plot, and the clipping cuts them at its edge. It
        // has to be removed at the end, as the context goes on to be used by the caller.
        dc.SetClippingRegion(plot_);
        dc.SetPen(wxPen(Colour(colors.plot1), ThickLines ? 2 : 1));
        const float* r = m.Correlation();
        // A value v lies v * 32768 / gain pixels above the middle line, so 1.0 stands 64 pixels
        // high at gain 512 and 32768 at gain 1. The limits lie just outside the plot: a curve that
        // is too large leaves through the edge instead of running along it, and the conversion to
        // int stays in range.
        auto Y = [&](float v) {
            const double y = plot_.y + H / 2 + m.Offset() - double(v) * 32768.0 / m.Gain();
            return int(std::clamp(y, double(plot_.y - 2), double(plot_.GetBottom() + 2)));
        };
        // One pass of the loop advances q samples and z pixels: q = 4 with z = 1 packs four
        // samples into a column, q = 1 with z = 8 sets neighbouring samples eight pixels apart.
        const int q = m.SamplesPerColumn(), z = m.PixelsPerSample();
        int sample = m.FirstVisible();
        int px = plot_.x, py = Y(r[sample]);
        // The test on sample + q protects the reads in the body, which go up to r[sample + q], the
        // next point of the line.
        for (int x = z; x < W && sample + q < m.N(); x += z) {
            // The connecting line touches just one sample in q, so a narrow peak between two of
            // them would vanish; the vertical stroke from the lowest to the highest value keeps it
            // visible.
            if (q > 2) {
                float lo = r[sample], hi = r[sample];
                for (int k = 1; k < q; ++k) {
                    lo = std::min(lo, r[sample + k]);
                    hi = std::max(hi, r[sample + k]);
                }
                if (lo != hi)
                    dc.DrawLine(plot_.x + x - 1, Y(lo), plot_.x + x - 1, Y(hi));
            }
            sample += q;
            const int nx = plot_.x + x, ny = Y(r[sample]);
            dc.DrawLine(px, py, nx, ny);
            // Single samples are marked only at this spacing, by a square of three pixels centred
            // on the point.
            if (z == 8) {
                dc.SetBrush(wxBrush(Colour(colors.plot1)));
                dc.DrawRectangle(nx - 1, ny - 1, 3, 3);
            }
            px = nx;
            py = ny;
        }
        // Repeats the loop's mapping for a single sample: an offset of 10 gives 80 pixels at z = 8
        // and column 2 at q = 4. The sign of the offset needs its own test, because -1 / 4 is 0
        // and would show a sample left of the view at the plot's edge. The position is written
        // even when the result is false.
        auto visibleX = [&](int s, int* x) {
            const int offset = s - m.FirstVisible();
            *x = plot_.x + (q < 2 ? offset * z : offset / q);
            return offset >= 0 && *x <= plot_.GetRight();
        };
        int x = 0;
        if (visibleX(m.Cursor(), &x)) {
            dc.SetPen(wxPen(Colour(colors.cursor), 1));
            dc.DrawLine(x, plot_.y, x, plot_.GetBottom());
        }
        // Drawn after the cursor, so the marker's colour wins where both fall on the same column.
        if (m.Marker() >= 0 && visibleX(m.Marker(), &x)) {
            dc.SetPen(wxPen(Colour(colors.marker), 1));
            dc.DrawLine(x, plot_.y, x, plot_.GetBottom());
        }
        dc.DestroyClippingRegion();
    }
}

void CCrCorrGraph::OnKey(wxKeyEvent& e) {
    TfCrossCorrModel& m = *model_;
    const bool ctrl = e.ControlDown(), shift = e.ShiftDown();
    // Model calls that report a result decide through this flag whether to repaint; setters
    // without a result leave it true.
    bool changed = true;
    switch (e.GetKeyCode()) {
    case WXK_PAGEUP: changed = m.ZoomIn(); break;
    case WXK_PAGEDOWN: changed = m.ZoomOut(); break;
    case WXK_HOME:
        if (ctrl)
            m.SetMarker(m.N() / 2);
        else
            m.SetCursor(m.N() / 2);
        break;
    case WXK_LEFT:
        // The comma expression moves the cursor only if the test before it holds, and then yields
        // true. Single steps stop at sample 1 on this side and at N - 2 on the other.
        if (shift)
            changed = m.Cursor() >= 2 && (m.SetCursor(m.Cursor() - 1), true);
        else
            changed = m.Scroll(ctrl ? 40 : 1);
        break;
    case WXK_RIGHT:
        if (shift)
            changed = m.Cursor() < m.N() - 2 && (m.SetCursor(m.Cursor() + 1), true);
        else
            changed = m.Scroll(ctrl ? -40 : -1);
        break;
    // Ctrl shifts the curve by half a grid step, 20 pixels in a plot 240 high. The offset counts
    // downwards, since Draw adds it to the row, hence the minus sign for the up key.
    case WXK_UP: changed = ctrl ? m.MoveOffset(-(plot_.height / 6) / 2) : m.GainUp(); break;
    case WXK_DOWN: changed = ctrl ? m.MoveOffset((plot_.height / 6) / 2) : m.GainDown(); break;
    case WXK_INSERT:
        if (ctrl)
            m.SetMarker(m.Cursor());
        else
            changed = false;
        break;
    case WXK_DELETE:
        if (ctrl)
            m.SetMarker(-1);
        else
            m.SetCursor(0);
        break;
    default:
        changed = false;
        e.Skip();
    }
    if (changed)
        Redraw();
}

// The place of the press decides what the drag does, and drag_ remembers it: 1 moves the cursor, 2
// scrolls from the strip below the plot, 3 shifts the curve from the strip on its left, 4 moves
// the marker with the right button, and 0 means no drag. A press during a running drag is ignored.
void CCrCorrGraph::OnLeftDown(wxMouseEvent& e) {
    if (drag_ != 0)
        return;
    SetFocus();
    CaptureMouse();
    const wxPoint p = e.GetPosition();
    dragX_ = p.x;
    dragY_ = p.y;
    if (plot_.Contains(p)) {
        drag_ = 1;
        model_->SetCursor(model_->SampleAtColumn(p.x - plot_.x));
    }
    // The corner below and left of the plot fails this test and belongs to the left strip.
    if (p.y > plot_.GetBottom() && p.x >= plot_.x)
        drag_ = 2;
    if (p.x < plot_.x)
        drag_ = 3;
    Redraw();
}

// Inside the plot the right button sets the marker and begins dragging it; below the plot it
// switches the units of the axis and begins no drag.
void CCrCorrGraph::OnRightDown(wxMouseEvent& e) {
    const wxPoint p = e.GetPosition();
    if (plot_.Contains(p) && drag_ == 0) {
        drag_ = 4;
        CaptureMouse();
        model_->SetMarker(model_->SampleAtColumn(p.x - plot_.x));
    } else if (p.y > plot_.GetBottom() && p.x >= plot_.x) {
        model_->ToggleUnits();
    }
    Redraw();
}

void CCrCorrGraph::OnMotion(wxMouseEvent& e) {
    if (drag_ == 0)
        return;
    const wxPoint p = e.GetPosition();
    TfCrossCorrModel& m = *model_;
    if (drag_ == 1 || drag_ == 4) {
        // With the mouse captured, positions outside the plot arrive too; they are pulled to the
        // nearest edge, so the column stays between 0 and the plot's width less one.
        const int x = std::clamp(p.x, plot_.x, plot_.GetRight()) - plot_.x;
        const int sample = m.SampleAtColumn(x);
        if (drag_ == 1)
            m.SetCursor(sample);
        else
            m.SetMarker(sample);
    } else if (drag_ == 2) {
        // Scrolling and shifting work with the distance since the previous event, which is why the
        // position is stored again after each move. A move from 300 to 290 scrolls by 10.
        m.Scroll(dragX_ - p.x);
    } else if (drag_ == 3) {
        m.MoveOffset(p.y - dragY_);
    }
    dragX_ = p.x;
    dragY_ = p.y;
    Redraw();
}

void CCrCorrGraph::OnUp(wxMouseEvent&) {
    drag_ = 0;
    // The capture may already be gone, and releasing a mouse that is not captured is an error in
    // wxWidgets.
    if (HasCapture())
        ReleaseMouse();
}

// ---- cross-correlation dialog ----

CDlgCrossCorr::CDlgCrossCorr(wxWindow* parent, CCtfView* view)
    : CDlgCrossCorr(parent, view->Model().Spectra().Gab, view->Model().Acquisition().N,
                    int(view->Model().Acquisition().Fs), GetGeneratorWorkBuffer()) {}

CDlgCrossCorr::CDlgCrossCorr(wxWindow* parent, const float* G, int n, int fs, float* r)
    : wxDialog(parent, kDialogId, "Generalized Cross-correlation of Recorded Input Signals", wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      model_(r) {
    // Menu 293 as a row of buttons, as the record windows have theirs; its two check items
    // are buttons that stay pressed while their item is checked.
    auto* menu = new wxBoxSizer(wxHORIZONTAL);
    // Window numbers stop below 32767, so each button sends its menu command itself.
    const auto sendCommand = [this](int command) {
        wxCommandEvent menuEvent(wxEVT_MENU, command);
        menuEvent.SetEventObject(this);
        GetEventHandler()->ProcessEvent(menuEvent);
    };
    for (auto [id, label] : {std::pair{int(ID_EXPORT), "&Export ASCII"}, std::pair{int(ID_COPY), "&Copy"},
                             std::pair{int(ID_BW), "&B/W background color"}}) {
        auto* button = new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        // The command number is copied into the handler, because the loop variable no longer
        // exists when the button is pressed.
        button->Bind(wxEVT_BUTTON, [sendCommand, command = id](wxCommandEvent&) { sendCommand(command); });
        menu->Add(button, 0, wxRIGHT, 2);
    }
    // The third element is the address of a member pointer, so the loop stores each new toggle
    // button where UpdateChecks and IsChecked look for it.
    for (auto [id, label, check] : {std::tuple{int(ID_THICK_LINES), "Thick &Lines", &thickLinesCheck_},
                                    std::tuple{int(ID_THICK_GRID), "Thick &Grid", &thickGridCheck_}}) {
        *check = new wxToggleButton(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        (*check)->Bind(wxEVT_TOGGLEBUTTON, [sendCommand, command = id](wxCommandEvent&) { sendCommand(command); });
        menu->Add(*check, 0, wxRIGHT, 2);
    }
    graph_ = new CCrCorrGraph(this, IDC_GRAPH, &model_);
    auto* controls = new wxBoxSizer(wxHORIZONTAL);
    auto* delayBox = new wxStaticBoxSizer(wxVERTICAL, this, "Delay(ms)");
    auto* delay = new wxTextCtrl(delayBox->GetStaticBox(), IDC_DELAY);
    delayBox->Add(delay, 0, wxEXPAND | wxALL, 2);
    controls->Add(delayBox, 0, wxRIGHT, 6);
    controls->Add(new wxButton(this, IDC_ACCEPT, "Accept"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    // An id of 0 leaves out its button: Scroll passes 0 twice and gets the arrows alone.
    auto spinGroup = [&](const char* title, int spin, int max, int min, long style) {
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, title);
        box->Add(new wxSpinButton(box->GetStaticBox(), spin, wxDefaultPosition, wxDefaultSize, style), 0, wxALL, 2);
        if (max)
            box->Add(new wxButton(box->GetStaticBox(), max, "Max", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
        if (min)
            box->Add(new wxButton(box->GetStaticBox(), min, "Min", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
        controls->Add(box, 0, wxRIGHT, 6);
    };
    spinGroup("Gain", IDC_GAIN_SPIN, IDC_GAIN_MAX, IDC_GAIN_MIN, wxSP_VERTICAL);
    spinGroup("Zoom", IDC_ZOOM_SPIN, IDC_ZOOM_MAX, IDC_ZOOM_MIN, wxSP_VERTICAL);
    spinGroup("Scroll", IDC_SCROLL_SPIN, 0, 0, wxSP_HORIZONTAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(menu, 0, wxALL, 4);
    top->Add(graph_, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
    top->Add(controls, 0, wxALL, 4);
    SetSizerAndFit(top);

    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'C', ID_COPY},
                                 {wxACCEL_CTRL, 'B', ID_BW},
                                 {wxACCEL_CTRL, 'P', ID_COPY_WINDOW},
                                 {wxACCEL_CTRL | wxACCEL_ALT, 'P', ID_COPY_WINDOW_SAVE}};
    // The 4 must equal the number of entries in keys. An accelerator arrives as a menu command,
    // the same form in which the row of buttons sends its own.
    SetAcceleratorTable(wxAcceleratorTable(4, keys));
    Bind(wxEVT_BUTTON, &CDlgCrossCorr::OnAccept, this, IDC_ACCEPT);
    EscapeClosesDialog(this);  // as the close box: nothing accepted
    // Handlers bound later are tried first in wxWidgets, so this one sees the Accept button before
    // OnAccept does; it reaches OnAccept because OnCommand skips ids it does not handle.
    Bind(wxEVT_BUTTON, &CDlgCrossCorr::OnCommand, this);
    Bind(wxEVT_MENU, &CDlgCrossCorr::OnCommand, this);
    // Up and down are separate event types, from which OnCommand tells the direction; a spin event
    // is also a command event, so the same handler can take it.
    Bind(wxEVT_SPIN_UP, &CDlgCrossCorr::OnCommand, this);
    Bind(wxEVT_SPIN_DOWN, &CDlgCrossCorr::OnCommand, this);

    // Without a cross spectrum, a result array or at least 4 points nothing is computed, and the
    // dialog still opens. Relayout comes first so that the model computes with the plot size the
    // sizer has just settled.
    if (n >= 4 && G && r) {
        graph_->Relayout();
        model_.ComputeFromCrossSpectrum(G, n, fs);
    }
    delay->ChangeValue(model_.DelayEditText());
    UpdateChecks();
    // Gives the keys to the graph from the start, without a click on it.
    graph_->SetFocus();
}

// The graph's flags decide and the buttons follow. SetValue sends no toggle event, so this does
// not trigger the command again.
void CDlgCrossCorr::UpdateChecks() {
    thickLinesCheck_->SetValue(graph_->ThickLines != 0);
    thickGridCheck_->SetValue(graph_->ThickGrid != 0);
}

bool CDlgCrossCorr::IsChecked(int command) const {
    if (command == ID_THICK_LINES)
        return thickLinesCheck_->GetValue();
    if (command == ID_THICK_GRID)
        return thickGridCheck_->GetValue();
    return false;
}

wxBitmap CDlgCrossCorr::MakeCopyBitmap(const GraphCopyRequest& request, std::time_t now) {
    const wxSize size = graph_->GetClientSize();
    wxBitmap picture(size, 24);
    {
        // The inner block ends the life of this context before the picture is used, since a bitmap
        // must not be used elsewhere while it is selected into one.
        wxMemoryDC dc(picture);
        // A memory context starts with a font of its own; the graph's font gives the texts the
        // extents the layout was measured with.
        dc.SetFont(graph_->GetFont());
        graph_->Draw(dc, size);
    }
    // Chosen by the same test as in Draw, so the caption matches the colours of the picture it is
    // added to.
    const GraphColors& colors = graph_->Bw() ? *GetBwGraphColors() : *GetGraphColors();
    return AddCopyCaption(picture, request, now, graph_->GetFont(), colors.labelText, colors.marginBkg,
                          graph_->Plot().x);
}

void CDlgCrossCorr::CopyGraph(const GraphCopyRequest& request) {
    DeliverCopyBitmap(MakeCopyBitmap(request, std::time(nullptr)), request.target, SaveImage, this);
    graph_->Redraw();
}

// The model decides, and a warning is shown while the dialog is still open. The dialog then closes
// with wxID_OK whether the delay was accepted or not, so the caller must look at Accepted before
// it uses AcceptedDelayMs.
void CDlgCrossCorr::OnAccept(wxCommandEvent&) {
    const TfCrossCorrModel::AcceptDecision d = model_.Accept();
    if (!d.message.empty())
        ShowMessage(d.message, MessageKind::Warning);
    Accepted = d.accepted;
    AcceptedDelayMs = d.delayMs;
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

bool CDlgCrossCorr::ExportTo(const std::string& path) {
    if (WriteExportFile(path, model_.ExportLines(), false))
        return true;
    ShowMessage("Cant create file");
    return false;
}

void CDlgCrossCorr::OnCommand(wxCommandEvent& event) {
    const int id = event.GetId();
    const bool up = event.GetEventType() == wxEVT_SPIN_UP;
    // Cleared by the export and copy commands, which leave the displayed curve as it is; the
    // closing redraw depends on it.
    bool changed = true;
    switch (id) {
    case IDC_GAIN_SPIN: changed = up ? model_.GainUp() : model_.GainDown(); break;
    // Draw divides by the gain figure, so the tallest curve belongs to the smallest number, 1, and
    // the flattest to 512.
    case IDC_GAIN_MAX: changed = model_.SetGain(1); break;
    case IDC_GAIN_MIN: changed = model_.SetGain(512); break;
    case IDC_ZOOM_SPIN: changed = up ? model_.ZoomIn() : model_.ZoomOut(); break;
    case IDC_ZOOM_MAX: changed = model_.ZoomToCursorAndMarker(); break;
    case IDC_ZOOM_MIN: changed = model_.ZoomWhole(); break;
    // The up arrow scrolls like Ctrl+Right in the graph and the down arrow like Ctrl+Left, 40 at a
    // time.
    case IDC_SCROLL_SPIN: changed = model_.Scroll(up ? -40 : 40); break;
    case ID_EXPORT: {
        const std::string path = AskSaveFilePath(this, "Export", "xcorr.txt", "txt", "Txt Files (*.txt)|*.txt");
        // An empty path means that no file was chosen, and nothing is written.
        if (!path.empty())
            ExportTo(path);
        changed = false;
        break;
    }
    case ID_COPY: {
        CUserInpStr dialog(this);
        if (dialog.ShowModal() == wxID_OK)
            CopyGraph(dialog.Request());
        changed = false;
        break;
    }
    case ID_BW: graph_->SetBw(!graph_->Bw()); break;
    case ID_THICK_LINES:
        // A click has already flipped the toggle button itself; the graph's flag follows here, and
        // UpdateChecks then brings the button into line with it.
        graph_->ThickLines = !graph_->ThickLines;
        UpdateChecks();
        break;
    case ID_THICK_GRID:
        graph_->ThickGrid = !graph_->ThickGrid;
        UpdateChecks();
        break;
    case ID_COPY_WINDOW: CopyWindowToClipboard(this); changed = false; break;
    case ID_COPY_WINDOW_SAVE:
        CopyWindowToClipboard(this);
        SaveClipboardImage(this);
        changed = false;
        break;
    default:
        event.Skip();
        return;
    }
    if (changed)
        graph_->Redraw();
}
