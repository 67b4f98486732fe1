// ir/PirView.cpp — the impulse-response view: its canvas on the graph-window family, how it
// follows the document, its commands, keys and mouse, and the measurement command.
#include "ir/PirView.h"

#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "audio/SoundEngine.h"
#include "ir/EtcWnd.h"
#include "ir/LastMeasurementPage.h"
#include "ir/MlsPage.h"
#include "ir/PirAnalysisChecks.h"
#include "ir/FrDistortionGate.h"
#include "ir/PirAnalysisOpeners.h"
#include "ir/ScaleModelDlg.h"
#include "ir/NoisePage.h"
#include "ir/PirDialogs.h"
#include "ir/PirEditing.h"
#include "ir/PirCommandIds.h"
#include "ir/PirMeasSheet.h"
#include "ir/ResponseGating.h"
#include "ir/RtaDoc.h"
#include "ir/SigRecDlg.h"
#include "ir/StepResponseWnd.h"
#include "ir/SweepPage.h"
#include "ir/TransientRecPage.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphWindow.h"
#include "ui/ViewHost.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/spinbutt.h>

#include <algorithm>
#include <cstring>

namespace {

// Menu and bar buttons with the same job have separate numbers but share one handler:
// ID_EDIT_INVERT and ID_BAR_INVERT both lead to OnEditInvert. OnSpin tells the four spins apart by
// their ID_SPIN numbers, so a new spin needs its table lines and a case there.
enum : int {
    ID_MEASURE = 172,
    ID_CURSOR_AT_MAX = 1499,
    ID_BAR_SET_MARKER = 1099,
    ID_BAR_DELETE_MARKER = 1101,
    ID_OFFSET_NULL = 1089,
    ID_GAIN_MAX = 1083,
    ID_GAIN_MIN = 1084,
    ID_ZOOM_MAX = 1087,
    ID_ZOOM_MIN = 1088,
    ID_SPIN_OFFSET = 1309,
    ID_SPIN_GAIN = 1312,
    ID_SPIN_ZOOM = 1085,
    ID_SPIN_SCROLL = 1086,
    ID_EDIT_INVERT = 32803,
    ID_BAR_INVERT = 1098,
    ID_EDIT_ROTATE_AT_CURSOR = 32804,
    ID_EDIT_REMOVE_DC = 32770,
    ID_EDIT_TRUNCATE = 37858,
    ID_EDIT_SCALE_AMPLITUDE = 185,
    ID_EDIT_RESAMPLE = 37856,
    ID_COPY = 57634,
};

// GTK's key values of the two Shift keys.
constexpr unsigned kRawLeftShift = 0xffe1;
// A key-down with this raw code counts as the right Shift and one with another code as the left,
// while a key-up tests for both codes.
constexpr unsigned kRawRightShift = 0xffe2;


// The sheet shows its pages in the order periodic noise, sweep, MLS, external excitation.
constexpr int kNoisePage = 0;
// The two page constants bound the remembered page index in OnMeasure, so they must follow the
// order of its AddPage calls: a page added behind the last one needs a higher end here.
constexpr int kExternalPage = 3;

}  // namespace

// The view's window: a member of the graph-window family that draws a PirGraphModel and
// takes the keys and the left-margin click that are the view's own.
class CPirCanvas : public CGraphWindow {
public:
    // The family draws from the address of the view's own model, so the model must outlive this
    // window. The view's destructor keeps to that by destroying the canvas in its body, before the
    // view's members go.
    CPirCanvas(wxWindow* parent, CPirView* view) : CGraphWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, &view->model_), view_(view) {
        // Bound after the family's handlers, so these run first.
        Bind(wxEVT_KEY_DOWN, &CPirCanvas::OnKeyDown, this);
        Bind(wxEVT_KEY_UP, &CPirCanvas::OnKeyUp, this);
        Bind(wxEVT_RIGHT_DOWN, &CPirCanvas::OnRightDown, this);
        // A Shift released while another window has the focus sends its key-up there. Without this
        // reset the flag would stay true and later keys would act as if Shift were still held.
        Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            leftShift_ = rightShift_ = false;
            e.Skip();
        });
    }

    PirGraphModel& Pir() { return view_->model_; }

    // The caption of a copy names the document.
    std::string DocumentTitle() const override {
        wxDocument* doc = view_->GetDocument();
        return doc ? doc->GetUserReadableName().utf8_string() : std::string();
    }

protected:
    // Eight digits in the normal font are the measure for the margins. The font has to be set
    // before the extent is taken, because the dc measures with whatever font it holds.
    void ComputeMargins(wxDC& dc) override {
        dc.SetFont(NormalFont());
        const wxSize extent = dc.GetTextExtent("01234567");
        Pir().ComputePirMargins(Pir().Layout().client, extent.x, extent.y);
    }

    // Margins come first because they depend on the font of this dc, which may belong to a copy
    // and not to the screen. Later calls paint over earlier ones: the cursor lines and the overlay
    // therefore lie beneath the record's own curve.
    void DrawGraph(wxDC& dc) override {
        ComputeMargins(dc);
        PirGraphModel& m = Pir();
        m.FitView();
        const GraphLayout& g = m.Layout();
        auto fill = [&dc](const IntRect& r, ColorRef color) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(ToWxColour(color)));
            dc.DrawRectangle(r.left, r.top, r.Width(), r.Height());
        };
        fill(g.bottom, MarginBkg());
        fill(g.left, MarginBkg());
        fill(g.top, MarginBkg());
        fill(g.right, MarginBkg());
        fill(g.plot, GraphBkg());
        // The fills leave a solid brush in the dc; from here on shapes are to be drawn as outlines
        // only, so the brush is taken out again.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);

        DrawAxes(dc);
        DrawZoomLabel(dc);
        DrawCursorAndMarker(dc);
        DrawOverlay(dc);
        DrawCurve(dc);
        DrawOverlayLegend(dc);
        DrawVerticalText(dc, NormalFont(), Colors().titleText, g.plot.right + 5, g.plot.top, true);
        // Each drawing stores the cursor and marker in the document's header, so a key or mouse
        // handler that moves them has only to cause a repaint. The document is not marked as
        // modified by this.
        view_->WriteCursorToHeader();
    }

    void DrawCurve(wxDC& dc) override {
        const PirGraphModel& m = Pir();
        DrawStrokes(dc, m.Curve(), Pens().plot1, Pens().plot3, Colors().plot1);
    }

    void DrawCursorAndMarker(wxDC& dc) override {
        const PirGraphModel& m = Pir();
        const GraphLayout& g = m.Layout();
        const IntRect& p = g.plot;
        // PixelOfSample counts from the plot's left edge, so the edge is added to get a window
        // position. The marker below is placed in the same way.
        if (m.CursorLineVisible()) {
            const int x = p.left + m.PixelOfSample(m.Cursor());
            dc.SetPen(Pens().cursor);
            dc.DrawLine(x, p.top, x, p.bottom);
        }
        if (m.MarkerLineVisible()) {
            const int x = p.left + m.PixelOfSample(m.Marker());
            dc.SetPen(Pens().marker);
            dc.DrawLine(x, p.top, x, p.bottom);
        }
        dc.SetFont(NormalFont());
        dc.SetTextForeground(ToWxColour(LabelText()));
        const wxString text = wxString::FromUTF8(m.CursorReadout());
        const wxSize size = dc.GetTextExtent(text);
        // The readout sits a quarter of its height above the lower window margin's end: with a
        // bottom of 400 and a text 16 high, y is 400 - 4 - 16 = 380.
        const int y = g.bottom.bottom - size.y / 4 - size.y;
        int x = p.left;
        // A readout at least as wide as the plot is centred in the whole window instead, and one
        // wider than the window starts at 8 so that its beginning stays readable. With a window of
        // 600, a plot of 480 and a text of 500, x becomes 50.
        if (size.x >= p.Width())
            x = size.x > g.client.Width() ? 8 : (g.client.Width() - size.x) / 2;
        dc.DrawText(text, x, y);
    }

private:
    // The choice follows the canvas's own black-and-white state, not the global setting, so marks
    // and legend match the pens in use.
    const GraphColors& Colors() const { return IsBw() ? *GetBwGraphColors() : *GetGraphColors(); }

    // Strokes and marks come as offsets from the plot's left edge and its vertical middle. With a
    // plot top of 20 and a height of 300, y0 is 170 and a stroke at Y0 = -50 starts at 120. The
    // clipper keeps what runs beyond the plot out of the margins, and ends with this call.
    void DrawStrokes(wxDC& dc, const PirCurve& curve, const wxPen& pen1, const wxPen& pen3, ColorRef markColor) {
        const IntRect& p = Pir().Layout().plot;
        const int x0 = p.left;
        const int y0 = p.top + p.Height() / 2;
        wxDCClipper clip(dc, wxRect(p.left, p.top, p.Width(), p.Height()));
        // Holds the pen number last set, so the dc gets a new pen only when the number changes. It
        // starts at 0 so that a first stroke numbered 1 or 3 sets its pen.
        int current = 0;
        for (const PirStroke& s : curve.Strokes) {
            if (s.Pen != current) {
                dc.SetPen(s.Pen == 3 ? pen3 : pen1);
                current = s.Pen;
            }
            dc.DrawLine(x0 + s.X0, y0 + s.Y0, x0 + s.X1, y0 + s.Y1);
        }
        // A sample mark is a ring of eight pixels around the sample's position; the centre is left
        // out, so the curve stays visible there.
        if (!curve.SampleMarks.empty()) {
            dc.SetPen(wxPen(ToWxColour(markColor)));
            for (const IntPoint& c : curve.SampleMarks)
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        if (dx || dy)
                            dc.DrawPoint(x0 + c.x + dx, y0 + c.y + dy);
        }
    }

    // Both pen arguments are the same overlay pen, so the stroke's pen number makes no difference
    // here, unlike for the record's curve.
    void DrawOverlay(wxDC& dc) {
        const PirGraphModel& m = Pir();
        if (!m.HasDrawableOverlay())
            return;
        DrawStrokes(dc, m.OverlayCurve(), Pens().overlay[0], Pens().overlay[0], Colors().plot1);
    }

    // The legend is drawn only beside an overlay and is stacked upwards from the plot's lower
    // right corner. For a text height of 15 the square is 5 wide and starts 5 right of the plot,
    // its text starts at 13, and the two lines begin 22 and 39 above the plot's bottom.
    void DrawOverlayLegend(wxDC& dc) {
        const PirGraphModel& m = Pir();
        if (!m.HasDrawableOverlay())
            return;
        const IntRect& p = m.Layout().plot;
        dc.SetFont(NormalFont());
        const int cy = dc.GetTextExtent("Imp").y;
        const int s = std::max(5, cy / 3);
        const int y = p.bottom - cy / 2 - cy;
        auto entry = [&](int top, ColorRef color, const char* text) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(ToWxColour(color)));
            dc.DrawRectangle(p.right + s, top + s + 1, s, s);
            dc.SetTextForeground(ToWxColour(LabelText()));
            dc.DrawText(text, p.right + 3 * s - 2, top);
        };
        // Record kind 0 is a plain signal record and is labelled as such; the other kinds count as
        // impulse responses, the same division HoldsImpulseResponse makes.
        entry(y, Colors().plot1, m.RecordKind() != 0 ? "Imp" : "Rec");
        entry(y - cy - 2, Colors().overlay[0], "Ovr");
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
    }

    void OnKeyDown(wxKeyEvent& event) {
        // A wxKeyEvent tells that Shift is down but not which of the two keys it is, and the model
        // treats them as separate modifiers. The key's own press is therefore noted here for the
        // keys that follow.
        if (event.GetKeyCode() == WXK_SHIFT) {
            (event.GetRawKeyCode() == kRawRightShift ? rightShift_ : leftShift_) = true;
            return;
        }
        PirKey key;
        switch (event.GetKeyCode()) {
        case WXK_LEFT: key = PirKey::Left; break;
        case WXK_RIGHT: key = PirKey::Right; break;
        case WXK_UP: key = PirKey::Up; break;
        case WXK_DOWN: key = PirKey::Down; break;
        case WXK_PAGEUP: key = PirKey::PageUp; break;
        case WXK_PAGEDOWN: key = PirKey::PageDown; break;
        case WXK_HOME: key = PirKey::Home; break;
        case WXK_INSERT: key = PirKey::Insert; break;
        case WXK_DELETE: key = PirKey::Delete; break;
        case WXK_F4: key = PirKey::F4; break;
        case WXK_F5: key = PirKey::F5; break;
        case WXK_F6: key = PirKey::F6; break;
        case WXK_F12: key = PirKey::F12; break;
        // A key the view does not use goes on to the handlers bound earlier and to the window's
        // parents; without Skip it would end here.
        default: event.Skip(); return;
        }
        PirKeyModifiers mods;
        mods.Ctrl = event.ControlDown();
        // With only the right Shift noted, LeftShift is false and RightShift true; with neither
        // noted, LeftShift is true. ShiftDown is asked first, so a flag alone does not make a
        // modifier.
        if (event.ShiftDown()) {
            // A Shift held before the window had the focus left no key-down here: count it as left.
            mods.LeftShift = leftShift_ || !rightShift_;
            mods.RightShift = rightShift_;
        }
        // The model changes its own state but knows no window, so it returns what has to follow.
        // FrDistortion goes to the view because it needs the document, and Default hands the key
        // on as if it had not been seen.
        switch (Pir().KeyDown(key, mods)) {
        case PirKeyResult::Redraw: Redraw(); break;
        case PirKeyResult::Invalidate: Refresh(false); break;
        case PirKeyResult::Swallowed: break;
        case PirKeyResult::FrDistortion: view_->ShowFrDistortion(); break;
        case PirKeyResult::Default: event.Skip(); break;
        }
    }

    void OnKeyUp(wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_SHIFT) {
            // A release whose raw code is neither of the two clears both flags, since a flag left
            // standing would alter the following keys, while one cleared too early is made good by
            // the fallback in OnKeyDown.
            if (event.GetRawKeyCode() == kRawRightShift)
                rightShift_ = false;
            else if (event.GetRawKeyCode() == kRawLeftShift)
                leftShift_ = false;
            else
                leftShift_ = rightShift_ = false;
        }
        event.Skip();
    }

    void OnRightDown(wxMouseEvent& event) {
        const GraphLayout& g = Pir().Layout();
        // Only a click in the left margin with no drag under way switches the amplitude unit. It
        // is not skipped, so the family's right-button handling does not start on it as well.
        if (Pir().DragMode() == GraphModel::Drag::None && g.left.Contains(event.GetX(), event.GetY())) {
            SetFocus();
            Pir().ToggleAmplitudeUnit();
            Redraw();
            return;
        }
        event.Skip();
    }

    CPirView* view_;
    // True from the key-down of that Shift to its key-up or to the loss of focus, so the pair is
    // meaningful only while the canvas has the focus.
    bool leftShift_ = false;
    bool rightShift_ = false;
};

// The document template creates views from their class information, which this macro supplies.
wxIMPLEMENT_DYNAMIC_CLASS(CPirView, wxView);

// The side bar's and the analysis bar's buttons arrive as the commands of their numbers,
// like the menu items.
wxBEGIN_EVENT_TABLE(CPirView, wxView)
    EVT_MENU(ID_MEASURE, CPirView::OnMeasure)
    EVT_MENU(37545, CPirView::OnBwBackground)
    EVT_MENU(ID_COPY, CPirView::OnCopy)
    EVT_MENU(32818, CPirView::OnSetMarker)
    EVT_MENU(ID_BAR_SET_MARKER, CPirView::OnSetMarker)
    EVT_MENU(32819, CPirView::OnDeleteMarker)
    EVT_MENU(ID_BAR_DELETE_MARKER, CPirView::OnDeleteMarker)
    EVT_MENU(ID_CURSOR_AT_MAX, CPirView::OnCursorAtMax)
    EVT_MENU(37742, CPirView::OnGateInMetres)
    EVT_UPDATE_UI(37742, CPirView::OnUpdateGateInMetres)
    EVT_MENU(ID_OFFSET_NULL, CPirView::OnOffsetNull)
    EVT_MENU(ID_GAIN_MAX, CPirView::OnGainMax)
    EVT_MENU(ID_GAIN_MIN, CPirView::OnGainMin)
    EVT_MENU(ID_ZOOM_MAX, CPirView::OnZoomMax)
    EVT_MENU(ID_ZOOM_MIN, CPirView::OnZoomMin)
    EVT_SPIN_UP(ID_SPIN_OFFSET, CPirView::OnSpin)
    EVT_SPIN_DOWN(ID_SPIN_OFFSET, CPirView::OnSpin)
    EVT_SPIN_UP(ID_SPIN_GAIN, CPirView::OnSpin)
    EVT_SPIN_DOWN(ID_SPIN_GAIN, CPirView::OnSpin)
    EVT_SPIN_UP(ID_SPIN_ZOOM, CPirView::OnSpin)
    EVT_SPIN_DOWN(ID_SPIN_ZOOM, CPirView::OnSpin)
    EVT_SPIN_UP(ID_SPIN_SCROLL, CPirView::OnSpin)
    EVT_SPIN_DOWN(ID_SPIN_SCROLL, CPirView::OnSpin)
    EVT_MENU(ID_EDIT_INVERT, CPirView::OnEditInvert)
    EVT_MENU(ID_BAR_INVERT, CPirView::OnEditInvert)
    EVT_MENU(ID_EDIT_ROTATE_AT_CURSOR, CPirView::OnEditRotateAtCursor)
    EVT_MENU(ID_EDIT_REMOVE_DC, CPirView::OnEditRemoveDc)
    EVT_MENU(ID_EDIT_TRUNCATE, CPirView::OnEditTruncate)
    EVT_MENU(ID_EDIT_SCALE_AMPLITUDE, CPirView::OnEditScaleAmplitude)
    EVT_MENU(ID_EDIT_RESAMPLE, CPirView::OnEditResample)
    EVT_MENU(kFramePirScaleModel, CPirView::OnEditScaleModelResponse)
    EVT_MENU(kFramePirSpatialParameters, CPirView::OnAnalysisSpatialParameters)
    EVT_MENU(kFramePirRotatingTurntable, CPirView::OnRegisteredAnyRecordAnalysis)
    EVT_MENU(kFramePirSeriesRecord, CPirView::OnRegisteredAnyRecordAnalysis)
    EVT_MENU(kFramePirSeriesFrExport, CPirView::OnRegisteredAnyRecordAnalysis)
    EVT_MENU(kFramePirSignalRecord, CPirView::OnSignalTimeRecord)
    EVT_MENU(kFramePirEtc, CPirView::OnAnalysisEtc)
    EVT_MENU(kFramePirStepResponse, CPirView::OnAnalysisStepResponse)
    EVT_MENU(kFramePirFileInfo, CPirView::OnFileInfo)
    EVT_MENU(kFramePirMtf, CPirView::OnRegisteredAnalysis)
    EVT_MENU(kFramePirSti, CPirView::OnRegisteredAnalysis)
    EVT_MENU(kFramePirRasti, CPirView::OnRegisteredAnalysis)
    EVT_MENU(kFramePirStipa, CPirView::OnRegisteredAnalysis)
    EVT_MENU(kFramePirStitel, CPirView::OnRegisteredAnalysis)
    EVT_MENU(kFramePirEnergyDecay, CPirView::OnRegisteredAnyRecordAnalysis)
    EVT_MENU(kFramePirIso3382GraphOctave, CPirView::OnRegisteredAnyRecordAnalysis)
    EVT_MENU(kFramePirIso3382TableOctave, CPirView::OnRegisteredAnyRecordAnalysis)
    EVT_MENU(kFramePirIso3382GraphThird, CPirView::OnRegisteredAnyRecordAnalysis)
    EVT_MENU(kFramePirIso3382TableThird, CPirView::OnRegisteredAnyRecordAnalysis)
    EVT_MENU(kFramePirIso3382Setup, CPirView::OnRegisteredAnyRecordAnalysis)
    EVT_MENU(kFramePirSmoothedFr, CPirView::OnAnalysisSmoothedFr)
    EVT_MENU(kFramePirBurstDecay, CPirView::OnRegisteredAnalysis)
    EVT_MENU(kFramePirCsd, CPirView::OnRegisteredAnyRecordAnalysis)
    EVT_MENU(kFramePirDualGatedFr, CPirView::OnAnalysisDualGatedFr)
    EVT_UPDATE_UI(kFramePirSmoothedFr, CPirView::OnUpdateSmoothedFr)
    EVT_UPDATE_UI(kFramePirDualGatedFr, CPirView::OnUpdateDualGatedFr)
    EVT_MENU(kFramePirDftFr, CPirView::OnAnalysisDftFr)
    EVT_UPDATE_UI(kFramePirDftFr, CPirView::OnUpdateDftFr)
    EVT_MENU(kFramePirFrDistortion, CPirView::OnAnalysisFrDistortion)
    EVT_UPDATE_UI(kFramePirFrDistortion, CPirView::OnUpdateFrDistortion)
wxEND_EVENT_TABLE()

bool CPirView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags))
        return false;
    // Without a host there is no window to put the canvas in, so creation fails before anything is
    // made. The canvas is attached to the host before it gets the focus.
    IViewHost* host = GetViewHost();
    if (!host)
        return false;
    SetFrame(host->HostFrame());
    canvas_ = new CPirCanvas(host->HostFrame(), this);
    // The destructor goes by this member and not by canvas_ when it decides whether there is still
    // a window to destroy.
    canvasAlive_ = canvas_;
    host->AttachViewWindow(this, canvas_);
    canvas_->SetFocus();
    return true;
}

CPirView::~CPirView() {
    // The host is told to let go of the view's window before that window is destroyed. It may be
    // missing by now, in which case only the window is dealt with.
    if (IViewHost* host = GetViewHost())
        host->DetachViewWindow(this);
    if (canvasAlive_)
        canvasAlive_->Destroy();
}

wxWindow* CPirView::Canvas() const { return canvas_; }

// Null when the view has no document or one of another class, so a command asks for it first and
// returns quietly without one.
CRtaDoc* CPirView::Document() const { return wxDynamicCast(GetDocument(), CRtaDoc); }

void CPirView::OnDraw(wxDC* dc) {
    if (canvas_ && dc)
        canvas_->Render(*dc, wxRect(canvas_->GetClientSize()));
}

// The sender and the hint are not looked at: every notice reloads the record, with the cursor and
// marker taken from the header.
void CPirView::OnUpdate(wxView*, wxObject*) {
    UpdateFromDocument();
    if (canvas_)
        canvas_->Refresh(false);
}

void CPirView::OnChangeFilename() {
    if (wxWindow* frame = GetFrame(); frame && GetDocument())
        frame->SetLabel(GetDocument()->GetUserReadableName() + " - " + wxTheApp->GetAppDisplayName());
}

// Brings the model in line with the document after its samples, header or overlay were replaced.
// It goes by the cursor and marker in the header, so a caller that wants other positions sets them
// there before or on the model afterwards.
void CPirView::UpdateFromDocument() {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    const PirHeader& h = doc->Header;
    model_.LoadRecord(doc->Samples, h.NumSamples, h.SampleRate, h.RecordKind, h.CursorPos, h.MarkerPos,
                      GetOnLoadCursorPosFlag());
    // Read after LoadRecord, because it is the loaded record's peak. OnEditScaleAmplitude later
    // carries this value along with the scaling, and OnEditTruncate puts the old one back.
    peakMagnitude_ = model_.PeakMagnitude();
    // A missing overlay is passed with a count of 0, whatever its header still says.
    model_.SetOverlay(doc->OverlaySamples, doc->OverlaySamples ? doc->OverlayHeader.NumSamples : 0,
                      doc->OverlayHeader.SampleRate);
    model_.SetGateInMetres(GetGateTimeInMeters() != 0, static_cast<float>(GetEnvironmentSettings()->SoundSpeed));
}

// The opposite direction to UpdateFromDocument, for the two positions alone. Modify is not called,
// so moving the cursor does not make the document ask to be saved.
void CPirView::WriteCursorToHeader() {
    if (CRtaDoc* doc = Document()) {
        doc->Header.CursorPos = model_.Cursor();
        doc->Header.MarkerPos = model_.Marker();
    }
}

void CPirView::PlaceRecord(const PirHeader& header, const float* samples, float leftPeak, float rightPeak) {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    // Taken before the new record is loaded, which gives the model new positions; they are offered
    // back to it further down through RestoreCursorAndMarker.
    const int keptCursor = model_.Cursor();
    const int keptMarker = model_.Marker();
    // Starts the document afresh, so title, header and samples have to be written after it. For
    // the same reason the samples passed in must not lie in the document's own buffer.
    doc->OnNewDocument();
    doc->SetTitle("Untitled");
    if (IViewHost* host = GetViewHost())
        host->ShowPeakLevels(leftPeak, rightPeak);
    // The count is held to what the document's buffer takes and is written back to the header, so
    // the two agree. A header with -5 samples gives 0, and nothing is copied.
    const int count = std::clamp(header.NumSamples, 0, kPirMaxSamples);
    doc->Header = header;
    doc->Header.NumSamples = count;
    if (samples && count > 0)
        std::memcpy(doc->Samples, samples, sizeof(float) * static_cast<std::size_t>(count));
    UpdateFromDocument();
    if (model_.RestoreCursorAndMarker(keptCursor, keptMarker) && canvas_)
        canvas_->SetFocus();
    WriteCursorToHeader();
    if (canvas_)
        canvas_->Refresh(true);
}

// A record from the signal recorder or a measurement exists nowhere else: closing the
// document must ask to save it.
void CPirView::SetDocumentRecord(const PirHeader& header, const float* samples, float leftPeak, float rightPeak) {
    // The modified flag is set last, because starting a new document clears it in wxDocument; set
    // earlier, it would be lost.
    PlaceRecord(header, samples, leftPeak, rightPeak);
    if (CRtaDoc* doc = Document())
        doc->Modify(true);
}

void CPirView::TakeMeasurement(const PirHeader& header, const float* samples, float leftPeak, float rightPeak) {
    SetDocumentRecord(header, samples, leftPeak, rightPeak);
}

void CPirView::OnMeasure(wxCommandEvent&) {
    int& lastPage = LastMeasurementPage();
    // A remembered index outside the sheet's pages falls back to the first page. lastPage is a
    // reference, so the assignment after OK is what the next call starts from.
    const int first = lastPage >= kNoisePage && lastPage <= kExternalPage ? lastPage : kNoisePage;
    CPirMeasSheet sheet("Impulse response measurement / Signal recording", nullptr, first);
    auto* noise = new CNoisePage(sheet.GetBookCtrl());
    auto* sweep = new CSweepPage(sheet.GetBookCtrl());
    auto* mls = new CMlsPage(sheet.GetBookCtrl());
    auto* external = new CTransientRecPage(sheet.GetBookCtrl());
    sheet.AddPage(noise, "Periodic Noise");
    sheet.AddPage(sweep, "Sweep");
    sheet.AddPage(mls, "MLS");
    sheet.AddPage(external, "External excitation");
    // Cancel leaves both the document and the remembered page as they were.
    if (sheet.ShowModal() != wxID_OK)
        return;
    if (sheet.ActivePageIndex >= kNoisePage && sheet.ActivePageIndex <= kExternalPage)
        lastPage = sheet.ActivePageIndex;
    // Only the page that was showing at OK hands over its result, and only a finished one.
    for (CPirMeasPage* page : {static_cast<CPirMeasPage*>(mls), static_cast<CPirMeasPage*>(sweep),
                               static_cast<CPirMeasPage*>(noise), static_cast<CPirMeasPage*>(external)})
        if (sheet.ActivePage == page && page->ResultReady == 1) {
            // The page's samples must be taken while the sheet still exists, since the pages are
            // children of its book. PlaceRecord copies them into the document, so nothing refers
            // to the page afterwards.
            TakeMeasurement(page->ResultHeader, page->ResultSamples, page->MaxLeftPeak, page->MaxRightPeak);
            break;
        }
}

bool CPirView::CursorAndMarker(int* cursor, int* marker) const {
    *cursor = model_.Cursor();
    *marker = model_.Marker();
    // Both outputs are filled in either case; the return value says whether the marker lies inside
    // the record and may be used. Both pointers must be valid.
    return HasMarker();
}

// Analyses that need an impulse response refuse a signal record.
bool CPirView::HoldsImpulseResponse() const {
    // Without a document the answer is false and no message appears; for a signal record the
    // message is shown here, so callers simply return. A true result also means that Document() is
    // not null, which they rely on.
    const CRtaDoc* doc = Document();
    if (doc && doc->Header.RecordKind == 0) {
        ShowMessage("To use this analysis, record or import impulse response file!");
        return false;
    }
    return doc != nullptr;
}

void CPirView::OnSignalTimeRecord(wxCommandEvent&) { OpenSignalRecorder(this); }

// Opens for a record of either kind, unlike the step response, which asks HoldsImpulseResponse
// first.
void CPirView::OnAnalysisEtc(wxCommandEvent&) {
    if (CRtaDoc* doc = Document()) {
        CEtcDlg dialog(Canvas(), doc);
        dialog.ShowModal();
    }
}

void CPirView::OnAnalysisStepResponse(wxCommandEvent&) {
    if (!HoldsImpulseResponse())
        return;
    CStepViewDlg dialog(Canvas(), Document());
    dialog.ShowModal();
}

void CPirView::OnFileInfo(wxCommandEvent&) {
    if (CRtaDoc* doc = Document()) {
        CPirInfo dialog(Canvas(), doc);
        dialog.ShowModal();
    }
}

void CPirView::OnRegisteredAnalysis(wxCommandEvent& event) {
    const PirAnalysisOpener opener = GetPirAnalysisOpener(event.GetId());
    // The opener is tested first, so a command that has none ends without a message. The order
    // then goes from the general demand, an impulse response, to the demands of the single
    // analysis in PirAnalysisRefusal.
    if (!opener || !HoldsImpulseResponse())
        return;
    const std::string refusal = PirAnalysisRefusal(event.GetId(), Document()->Header);
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    RunAnalysisWindow(event.GetId());
}

// Analyses of any record: no record-kind check, the window decides what it shows.
void CPirView::OnRegisteredAnyRecordAnalysis(wxCommandEvent& event) {
    if (GetPirAnalysisOpener(event.GetId()) && Document())
        RunAnalysisWindow(event.GetId());
}

void CPirView::OnUpdateSmoothedFr(wxUpdateUIEvent& event) {
    const CRtaDoc* doc = Document();
    // Two ways lead to an enabled item: the spectrum of the record itself, or the gated analysis
    // of a record that is not a signal. OnAnalysisSmoothedFr tries them in the same order.
    event.Enable(RecordSpectrumAvailable() ||
                 (doc && doc->Header.RecordKind != kRecordSignal && HasPirAnalysisOpener(kFramePirSmoothedFr)));
}

void CPirView::OnUpdateDftFr(wxUpdateUIEvent& event) {
    const CRtaDoc* doc = Document();
    event.Enable(RecordSpectrumAvailable() ||
                 (doc && doc->Header.RecordKind != kRecordSignal && HasPirAnalysisOpener(kFramePirDftFr)));
}

void CPirView::OnAnalysisDftFr(wxCommandEvent&) {
    // A true result means the command has been dealt with as a record's spectrum, so no gate is
    // cut. The check below then stops a signal record that was not dealt with there.
    if (OpenRecordSpectrumIfSignal(false))
        return;
    const CRtaDoc* doc = Document();
    if (!doc || doc->Header.RecordKind == kRecordSignal)
        return;
    RunSingleGatedAnalysis(kFramePirDftFr);
}

void CPirView::OnUpdateDualGatedFr(wxUpdateUIEvent& event) {
    // Asks for the opener of the smoothed response, because the dual-gated command has no window
    // of its own and runs that one with DualGate set.
    event.Enable(Document() && HasPirAnalysisOpener(kFramePirSmoothedFr));
}

void CPirView::OnAnalysisSmoothedFr(wxCommandEvent&) {
    if (OpenRecordSpectrumIfSignal(true))
        return;
    const CRtaDoc* doc = Document();
    if (!doc || doc->Header.RecordKind == kRecordSignal)
        return;
    RunSingleGatedAnalysis(kFramePirSmoothedFr);
}

void CPirView::OnAnalysisDualGatedFr(wxCommandEvent&) {
    float* work = GetGeneratorWorkBuffer();
    if (!HoldsImpulseResponse() || !work)
        return;
    CRtaDoc* doc = Document();
    PirAnalysisSettings& settings = *GetPirAnalysisSettings();
    // The window opened is the same as for a single gate, so this setting is what tells the two
    // apart; RunSingleGatedAnalysis sets it back to 0. It is set before gating, which gets the
    // same settings.
    settings.DualGate = 1;
    const GateSource source{doc->Samples, model_.Count(), model_.Cursor(), ResponseMarker(), doc->Header.SampleRate,
                            doc->Header.SampleRateKHz};
    if (GateDual(source, settings, work))
        RunAnalysisWindow(kFramePirSmoothedFr);
}

// Shared by the smoothed and the DFT response, which differ only in the window opened. The callers
// have already ruled out a signal record. The window opens only if GateSingle agrees; a false
// result ends the command.
void CPirView::RunSingleGatedAnalysis(int command) {
    CRtaDoc* doc = Document();
    float* work = GetGeneratorWorkBuffer();
    if (!doc || !work)
        return;
    PirAnalysisSettings& settings = *GetPirAnalysisSettings();
    settings.DualGate = 0;
    const GateSource source{doc->Samples, model_.Count(), model_.Cursor(), ResponseMarker(), doc->Header.SampleRate,
                            doc->Header.SampleRateKHz};
    if (GateSingle(source, settings, kLongGateQuestionView, work))
        RunAnalysisWindow(command);
}

void CPirView::OnUpdateFrDistortion(wxUpdateUIEvent& event) {
    // The item stays enabled for a signal record too; choosing it then brings the message from
    // HoldsImpulseResponse, which says what is needed.
    event.Enable(Document() && HasPirAnalysisOpener(kFramePirFrDistortion));
}

void CPirView::OnAnalysisFrDistortion(wxCommandEvent&) {
    if (HoldsImpulseResponse())
        ShowFrDistortion();
}

// Reached from the menu and, through the model's key result, from the canvas. Only the menu
// command asks HoldsImpulseResponse beforehand, so the refusal below is the check that both ways
// share.
void CPirView::ShowFrDistortion() {
    CRtaDoc* doc = Document();
    if (!doc || !HasPirAnalysisOpener(kFramePirFrDistortion))
        return;
    // FrDistortionRefusal gets the address of this value along with the samples, and what it holds
    // afterwards goes into the parameters below.
    int peak = -1;
    const std::string refusal = FrDistortionRefusal(doc->Header, doc->Samples, model_.Count(), &peak);
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    // Files of old versions did not record the sweep's start frequency.
    if (doc->Header.ExcitationVariant != 5 && doc->Header.ExcitationVariant != 10) {
        // The answer is stored in the header as one of the two values the test above accepts, so
        // the question is not put again for this document. Modify lets the answer be saved with
        // the file.
        doc->Header.ExcitationVariant = AskYesNo("Is this file recorded with KELVO version <= 1.9.5 ?") ? 10 : 5;
        doc->Modify(true);
    }
    // Filled after the question, so the parameters are made from a header whose variant is
    // settled.
    FillFrDistParams(*GetFrDistParams(), doc->Header, model_.Count(), GetPirAnalysisSettings()->FftLength, peak);
    RunAnalysisWindow(kFramePirFrDistortion);
}

void CPirView::RunAnalysisWindow(int command) {
    const PirAnalysisOpener opener = GetPirAnalysisOpener(command);
    if (!opener)
        return;
    // The analysis window may change the grid and colour settings, which are global and used by
    // this view too. Their values are noted beforehand and compared afterwards, so the pens are
    // rebuilt only when something differs.
    const int gridStyle = GetGridStyle();
    // These are copies, not pointers: the getter gives the live colours, and comparing those with
    // themselves would show no change.
    const GraphColors normal = *GetGraphColors();
    const GraphColors bw = *GetBwGraphColors();
    opener(this);
    // The comparison goes byte by byte, so GraphColors has to stay plain data; a member holding a
    // pointer or a string would make it meaningless.
    const bool coloursChanged = std::memcmp(&normal, GetGraphColors(), sizeof normal) != 0 ||
                                std::memcmp(&bw, GetBwGraphColors(), sizeof bw) != 0;
    if (GetGridStyle() != gridStyle || coloursChanged) {
        UpdateColors();
        if (canvas_)
            canvas_->Refresh(true);
    }
}

// Does not repaint, so the line stays on screen until the caller or a later event redraws. That
// drawing also carries the cleared marker into the header.
void CPirView::ClearMarker() {
    FocusCanvas();
    model_.ClearMarker();
}

// A valid marker is a sample index of the present record: with 1000 samples 999 counts, while 1000
// and the -1 of a cleared marker do not.
bool CPirView::HasMarker() const { return model_.Marker() >= 0 && model_.Marker() < model_.Count(); }

// Applies the mode already chosen once more, so that changed colours or pen options take effect.
void CPirView::UpdateColors() {
    if (GetIsBWBkgColor())
        UseBwColors();
    else
        UseNormalColors();
}

// The view's pens follow the global thick-line and thick-grid options at every rebuild.
void CPirView::UseBwColors() {
    // The two options are set ahead of the colour call, so that the pens it sets up are made with
    // them.
    if (canvas_) {
        canvas_->SetThickLines(GetPirViewThickPen() != 0);
        canvas_->SetThickGrid(GetPirViewThickGrid() != 0);
        canvas_->UseBwColors();
    }
    SetIsBWBkgColor(1);
}

// Unlike UseBwColors this leaves the global flag alone, so a caller that really switches the mode
// has to clear it, as OnBwBackground does.
void CPirView::UseNormalColors() {
    if (canvas_) {
        canvas_->SetThickLines(GetPirViewThickPen() != 0);
        canvas_->SetThickGrid(GetPirViewThickGrid() != 0);
        canvas_->UseNormalColors();
    }
}

void CPirView::Redraw() {
    if (canvas_)
        canvas_->Redraw();
}

void CPirView::OnBwBackground(wxCommandEvent&) {
    if (GetIsBWBkgColor()) {
        UseNormalColors();
        SetIsBWBkgColor(0);
    } else {
        UseBwColors();
        SetIsBWBkgColor(1);
    }
    if (canvas_)
        canvas_->Refresh(false);
}

void CPirView::OnCopy(wxCommandEvent&) {
    if (!canvas_)
        return;
    CUserInpStr dialog(GetFrame());
    if (dialog.ShowModal() == wxID_OK)
        canvas_->CopyToClipboard(dialog.Request());
}

void CPirView::OnSetMarker(wxCommandEvent&) {
    model_.SetMarker(model_.Cursor());
    FocusCanvas();
    Redraw();
}

void CPirView::OnDeleteMarker(wxCommandEvent&) { ChangeView([this] { model_.ClearMarker(); }); }

void CPirView::OnCursorAtMax(wxCommandEvent&) { ChangeView([this] { model_.CursorToPeak(); }); }

void CPirView::OnGateInMetres(wxCommandEvent&) {
    // The setting is kept globally as 0 or 1. The model holds its own copy with the speed of
    // sound, so it must be told at once and not only at the next load.
    SetGateTimeInMeters(GetGateTimeInMeters() ? 0 : 1);
    model_.SetGateInMetres(GetGateTimeInMeters() != 0, static_cast<float>(GetEnvironmentSettings()->SoundSpeed));
    if (canvas_)
        canvas_->Refresh(false);
}

void CPirView::OnUpdateGateInMetres(wxUpdateUIEvent& event) { event.Check(GetGateTimeInMeters() != 0); }

void CPirView::OnOffsetNull(wxCommandEvent&) { ChangeView([this] { model_.OffsetNull(); }); }

void CPirView::OnGainMax(wxCommandEvent&) { ChangeView([this] { model_.GainMax(); }); }

void CPirView::OnGainMin(wxCommandEvent&) { ChangeView([this] { model_.GainMin(); }); }

void CPirView::OnZoomMax(wxCommandEvent&) { ChangeView([this] { model_.ZoomToGate(); }); }

void CPirView::OnZoomMin(wxCommandEvent&) { ChangeView([this] { model_.ZoomAll(); }); }

void CPirView::OnSpin(wxSpinEvent& event) {
    // The up arrow of a vertical spin reports a step down (the change <= 0); the left arrow
    // of the horizontal scroll spin likewise.
    const int change = event.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    // A wxEVT_SPIN_UP makes change -1 and this value 1. The same event thus calls OffsetDown,
    // GainUp or ZoomIn, depending on the spin, or SpinScroll(1).
    const int horizontalChange = -change;
    bool changed = false;
    switch (event.GetId()) {
    case ID_SPIN_OFFSET: changed = change <= 0 ? model_.OffsetDown() : model_.OffsetUp(); break;
    case ID_SPIN_GAIN: changed = change <= 0 ? model_.GainUp() : model_.GainDown(); break;
    case ID_SPIN_ZOOM: changed = change <= 0 ? model_.ZoomIn() : model_.ZoomOut(); break;
    case ID_SPIN_SCROLL: changed = model_.SpinScroll(horizontalChange); break;
    default: break;
    }
    // The spin serves only as a pair of arrows. Put back to 0 after each click, it does not reach
    // an end of its range, where an arrow would stop sending events.
    if (auto* spin = wxDynamicCast(event.GetEventObject(), wxSpinButton))
        spin->SetValue(0);
    // The model returns false when the step changed nothing, and the repaint is saved.
    if (changed)
        Redraw();
}

void CPirView::FocusCanvas() {
    if (canvas_)
        canvas_->SetFocus();
}

void CPirView::OnEditInvert(wxCommandEvent&) {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    // The samples are changed in place and the model is not reloaded, so cursor, marker, zoom and
    // scale stay as they are.
    InvertRecord(doc->Samples, model_.Count());
    doc->Modify(true);
    FocusCanvas();
    Redraw();
}

void CPirView::OnEditRotateAtCursor(wxCommandEvent&) {
    CRtaDoc* doc = Document();
    // A false result ends the command before Modify, so the document is not marked as changed.
    if (!doc || !RotateRecordAtCursor(doc->Samples, model_.Count(), model_.Cursor()))
        return;
    doc->Modify(true);
    FocusCanvas();
    Redraw();
}

void CPirView::OnEditRemoveDc(wxCommandEvent&) {
    CRtaDoc* doc = Document();
    // An empty record has no mean to take away, and it is not marked as changed.
    if (!doc || model_.Count() <= 0)
        return;
    RemoveDc(doc->Samples, model_.Count());
    doc->Modify(true);
    Redraw();
}

void CPirView::OnEditTruncate(wxCommandEvent&) {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    // TruncateRecord gets the length through the header, so the header first takes the count the
    // view works with. The values saved below are read before UpdateFromDocument, because loading
    // the record sets them anew.
    doc->Header.NumSamples = model_.Count();
    if (!TruncateRecord(doc->Samples, doc->Header, model_.Cursor(), HasMarker() ? model_.Marker() : -1))
        return;
    // The view keeps its amplitude scale and vertical view; only the time axis starts anew.
    const float unit = model_.AmplitudeUnit();
    const int scale = model_.VerticalScale();
    const int offset = model_.VerticalOffset();
    const float peak = peakMagnitude_;
    // The header is set before the reload, which reads it. The model is set once more afterwards,
    // since the load also gets an option for the cursor's position and may place it elsewhere.
    doc->Header.CursorPos = 0;
    doc->Header.MarkerPos = -1;
    UpdateFromDocument();
    model_.SetCursor(0);
    model_.ClearMarker();
    model_.SetAmplitudeUnit(unit);
    // The vertical scale is brought back step by step with GainUp until it is no larger than the
    // saved one, or until GainUp can go no further. A scale that is already at or below the saved
    // one is left alone.
    while (model_.VerticalScale() > scale && model_.GainUp()) {
    }
    model_.SetVerticalOffset(offset);
    peakMagnitude_ = peak;
    // The second value is the whole number of samples per pixel, at least 1: 10000 samples on 800
    // pixels give 12, and 500 give 1 instead of 0. The inner max prevents a division by zero while
    // the plot has no width.
    model_.SetZoom(1, std::max(model_.Count() / std::max(model_.PlotWidth(), 1), 1));
    model_.SetFirstSample(0);
    WriteCursorToHeader();
    doc->Modify(true);
    FocusCanvas();
    Redraw();
}

void CPirView::OnEditScaleAmplitude(wxCommandEvent&) {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    const bool marker = HasMarker();
    CScallingDlg dialog(GetFrame());
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The return value tells whether the whole record was scaled. After scaling only the part
    // between cursor and marker the axis stays, so the part's new size shows against the rest.
    const bool whole = ScaleRecord(doc->Samples, model_.Count(), dialog.Factor, dialog.Gated != 0, model_.Cursor(),
                                   marker ? model_.Marker() : -1);
    if (whole) {
        // The axis follows the record, so a scaled curve keeps its size on screen.
        peakMagnitude_ = ScaledPeakMagnitude(peakMagnitude_, dialog.Factor);
        // The unit is chosen so that the peak comes to 32767 units: a peak of 65534 gives a unit
        // of 2.
        model_.SetAmplitudeUnit(peakMagnitude_ / 32767.0f);
    }
    doc->Modify(true);
    if (canvas_)
        canvas_->Refresh(true);
}

// The callers have made sure of a document and pass a header copy and samples from a work buffer.
// Both are needed, because OnNewDocument runs before they are copied in. Only the document is
// filled here; the caller reloads the model.
void CPirView::ReplaceWithEditedRecord(const std::string& suffix, const PirHeader& header, const float* samples) {
    CRtaDoc* doc = Document();
    // Title and path are derived from the present name and must be made before OnNewDocument,
    // which takes that name away.
    const std::string title = EditedRecordTitle(doc->GetUserReadableName().utf8_string(), suffix);
    const std::string path = EditedRecordPath(doc->GetFilename().utf8_string(), title);
    doc->OnNewDocument();
    // Named as the window shows it, beside the file it came from, and never marked as saved:
    // the first Save asks where to write and proposes that name, not the framework's.
    doc->SetTitle(wxString::FromUTF8(title));
    doc->SetFilename(wxString::FromUTF8(path), false);
    doc->Header = header;
    doc->Header.NumSamples = std::clamp(header.NumSamples, 0, kPirMaxSamples);
    doc->Header.CursorPos = 0;
    doc->Header.MarkerPos = -1;
    std::memcpy(doc->Samples, samples, sizeof(float) * static_cast<std::size_t>(doc->Header.NumSamples));
    doc->Modify(true);
    // SetFilename was told not to notify the views, so the frame's title is brought up to date
    // here.
    OnChangeFilename();
}

void CPirView::OnEditResample(wxCommandEvent&) {
    CRtaDoc* doc = Document();
    float* out = GetExcitationBuffer();
    if (!doc || !out)
        return;
    CResampleDlg dialog(GetFrame(), doc->Header.SampleRate);
    if (dialog.ShowModal() != wxID_OK) {
        if (canvas_)
            canvas_->Refresh(true);
        return;
    }
    // A working copy, with the count the view uses; it survives the restart of the document in
    // ReplaceWithEditedRecord, which the document's own header would not.
    PirHeader header = doc->Header;
    header.NumSamples = model_.Count();
    // Three results are told apart: below 0 the command ends with nothing changed, at 0 the record
    // stays and only cursor and marker are reset, and above 0 the samples in the buffer become the
    // new record.
    const int produced = ResampleRecord(header, doc->Samples, dialog.NewRate, dialog.Antialiasing, out);
    if (produced < 0)
        return;
    if (produced > 0)
        ReplaceWithEditedRecord("-res", header, out);
    doc->Header.CursorPos = 0;
    doc->Header.MarkerPos = -1;
    UpdateFromDocument();
    model_.SetCursor(0);
    model_.ClearMarker();
    FocusCanvas();
    if (canvas_)
        canvas_->Refresh(true);
}

void CPirView::OnEditScaleModelResponse(wxCommandEvent&) {
    if (!Document())
        return;
    CScaleModelDlg dialog(GetFrame());
    // The dialog's values are not passed on from here; ScaleModelResponse reads them from
    // GetScaleModelSettings, so it must run after OK.
    if (dialog.ShowModal() == wxID_OK)
        ScaleModelResponse();
}

void CPirView::OnAnalysisSpatialParameters(wxCommandEvent&) {
    if (Document())
        RunAnalysisWindow(kFramePirSpatialParameters);
}

void CPirView::ScaleModelResponse() {
    CRtaDoc* doc = Document();
    // The conversion reads the document's samples and needs two buffers besides, one to work in
    // and one for the result. Both are shared with other commands, so the result is copied into
    // the document before anything else can use them.
    float* work = GetExcitationBuffer();
    float* out = GetGeneratorWorkBuffer();
    if (!doc || !work || !out)
        return;
    PirHeader header = doc->Header;
    header.NumSamples = model_.Count();
    const int rate = ConvertScaleModelResponse(doc->Samples, header.NumSamples, header.SampleRate,
                                               *GetScaleModelSettings(), work, out);
    // The rate is kept twice in the header, in Hz and in kHz, and both must change together: 48000
    // goes with 48.0. The number of samples stays the same.
    header.SampleRate = rate;
    header.SampleRateKHz = static_cast<float>(rate) / 1000.0f;
    ReplaceWithEditedRecord("-scaled", header, out);
    // The document now holds the new record while the model still describes the old one; the
    // reload has to come before the cursor and marker are reset, as it would overwrite them.
    UpdateFromDocument();
    model_.SetCursor(0);
    model_.ClearMarker();
    FocusCanvas();
    if (canvas_)
        canvas_->Refresh(true);
}
