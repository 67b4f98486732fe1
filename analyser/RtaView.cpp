// analyser/RtaView.cpp — the spectrum analyser view: block handling, painting, cursor,
// keys and the analyser's menu commands.
#include "analyser/RtaView.h"

#include "ir/TimeRecordWnd.h"

#include "analyser/RtaDialogs.h"
#include "analyser/RtaExport.h"
#include "analyser/RtaTargets.h"
#include "audio/SoundEngine.h"
#include "core/CoreSettingsPersistence.h"
#include "core/GraphColors.h"
#include "ir/RtaDoc.h"
#include "core/SampleBuffers.h"
#include "core/ViewSettingsRecords.h"
#include "ir/TimeRecordWnd.h"
#include "platform/UserMessages.h"
#include "ui/AxisHelpers.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphImage.h"
#include "ui/TextHelpers.h"
#include "dsp/WindowFunctions.h"
#include "ui/GraphDrawing.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/textdlg.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

constexpr int kWorkFloats = kBlockBufferSamples;

bool ProcessBuffersReady() {
    return GetLeftCaptureBufferUpper() && GetRightCaptureBufferUpper() && GetGeneratorWorkBufferUpper();
}

float* WorkArray(std::vector<float>& own, int which) {
    if (own.empty()) {
        float* buffers[3] = {GetLeftCaptureBufferUpper(), GetRightCaptureBufferUpper(), GetGeneratorWorkBufferUpper()};
        return buffers[which];
    }
    return own.data() + std::size_t(which) * kWorkFloats;
}

wxColour Colour(ColorRef c) { return wxColour(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }

}  // namespace

// The window the view paints into; it forwards mouse and keys to the view.
class CRtaCanvas : public wxWindow {
public:
    CRtaCanvas(wxWindow* parent, CRtaView* view)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
          view_(view) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &CRtaCanvas::OnPaint, this);
        Bind(wxEVT_LEFT_DOWN, &CRtaCanvas::OnLeftDown, this);
        Bind(wxEVT_MOTION, &CRtaCanvas::OnMotion, this);
        Bind(wxEVT_LEFT_UP, &CRtaCanvas::OnLeftUp, this);
        Bind(wxEVT_RIGHT_DOWN, &CRtaCanvas::OnRightDown, this);
        Bind(wxEVT_KEY_DOWN, &CRtaCanvas::OnKeyDown, this);
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) { view_->Model().KeyUp(); e.Skip(); });
        Bind(wxEVT_MOUSEWHEEL, &CRtaCanvas::OnWheel, this);
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { dragging_ = false; });
    }
    CGraphPens pens;

private:
    void OnPaint(wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        view_->Paint(dc, GetClientRect());
    }
    void Cursor(int x) {
        view_->PlaceCursorAtPixel(x);
        if (!SoundIsInputOpen())
            view_->Redraw();
    }
    void OnLeftDown(wxMouseEvent& e) {
        SetFocus();
        if (!view_->plot_.Contains(e.GetPosition()))
            return;
        dragging_ = true;
        if (!HasCapture())
            CaptureMouse();
        Cursor(e.GetX());
    }
    void OnMotion(wxMouseEvent& e) {
        if (dragging_ && e.LeftIsDown())
            Cursor(e.GetX());
    }
    void OnLeftUp(wxMouseEvent&) {
        dragging_ = false;
        if (HasCapture())
            ReleaseMouse();
    }
    void OnRightDown(wxMouseEvent& e) {
        if (e.GetY() < view_->plot_.GetTop())
            view_->OnSpectrumScaling();
        else
            view_->OnGraphSetup();
    }
    void OnKeyDown(wxKeyEvent& e) {
        const bool ctrl = e.ControlDown();
        switch (e.GetKeyCode()) {
        case WXK_LEFT:
        case WXK_RIGHT:
            if (!view_->copying_) {
                view_->Model().MoveCursor(e.GetKeyCode() == WXK_LEFT ? -1 : 1);
                view_->Redraw();
            }
            break;
        case WXK_UP: ctrl ? view_->StepGraphRange(-1) : view_->StepGraphTop(1); break;
        case WXK_DOWN: ctrl ? view_->StepGraphRange(1) : view_->StepGraphTop(-1); break;
        default: e.Skip(); break;
        }
    }
    void OnWheel(wxMouseEvent& e) {
        int dir = e.GetWheelRotation() > 0 ? 1 : -1;
        if (GetTopMagnSpinMoveGraph())
            dir = -dir;
        view_->StepGraphTop(dir);
    }

    CRtaView* view_;
    bool dragging_ = false;
};

wxIMPLEMENT_DYNAMIC_CLASS(CRtaView, wxView);

wxBEGIN_EVENT_TABLE(CRtaView, wxView)
    EVT_MENU(kCmdRestartAveraging, CRtaView::OnRestartAveraging)
    EVT_MENU(ID_RTA_VIEW_TIME_RECORD, CRtaView::OnCommand)
    EVT_UPDATE_UI(ID_RTA_VIEW_TIME_RECORD, CRtaView::OnUpdateCommand)
    EVT_MENU(ID_RTA_COPY, CRtaView::OnCopy)
    EVT_MENU_RANGE(ID_RTA_SET_OVERLAY, ID_RTA_SAVE_OVERLAY, CRtaView::OnOverlayCommand)
    EVT_MENU_RANGE(ID_RTA_SET_FIXED_OVERLAY, ID_RTA_SAVE_MULTITONE, CRtaView::OnTargetCommand)
    EVT_UPDATE_UI_RANGE(ID_RTA_SET_FIXED_OVERLAY, ID_RTA_SAVE_MULTITONE, CRtaView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(ID_RTA_SET_OVERLAY, ID_RTA_SAVE_OVERLAY, CRtaView::OnUpdateCommand)
    EVT_MENU_RANGE(ID_RTA_EXPORT_TEXT, ID_RTA_EXPORT_TEXT, CRtaView::OnCommand)
    EVT_MENU_RANGE(ID_RTA_FIT_TOP, ID_RTA_FIT_TOP, CRtaView::OnCommand)
    EVT_MENU_RANGE(32776, 32879, CRtaView::OnCommand)
    EVT_MENU_RANGE(37530, 37568, CRtaView::OnCommand)
    EVT_MENU_RANGE(37758, 37849, CRtaView::OnCommand)
    EVT_UPDATE_UI_RANGE(ID_RTA_EXPORT_TEXT, ID_RTA_EXPORT_TEXT, CRtaView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(32776, 32879, CRtaView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(37530, 37568, CRtaView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(37758, 37849, CRtaView::OnUpdateCommand)
wxEND_EVENT_TABLE()

CRtaView::CRtaView()
    : ownWork_(ProcessBuffersReady() ? 0 : 3 * std::size_t(kWorkFloats), 0.0f),
      model_(*GetRtaViewSettings(), *GetRtaSettings(), WorkArray(ownWork_, 0), WorkArray(ownWork_, 1),
             WorkArray(ownWork_, 2)) {
    model_.SetSettingsRecord(GetRtaViewSettings());
    model_.SetOverlay(&AnalyzerOverlay());
    AskTargetOffset = [this](float* offset) {
        wxTextEntryDialog dialog(GetFrame(), "Level offset (dB)", "Target curve", "0");
        double value = 0;
        if (dialog.ShowModal() != wxID_OK || !dialog.GetValue().ToCDouble(&value))
            return false;
        *offset = float(value);
        return true;
    };
    model_.RestartAveraging();
}

CRtaView::~CRtaView() {
    if (IViewHost* host = GetViewHost())
        host->DetachViewWindow(this);
    if (canvasAlive_)
        canvasAlive_->Destroy();
}

bool CRtaView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags))
        return false;
    IViewHost* host = GetViewHost();
    if (!host)
        return false;
    SetFrame(host->HostFrame());
    if (CRtaDoc* d = Document()) {
        d->ClearChannelRecords();
        model_.SetGenerator(&d->GenSettings);
    }
    canvas_ = new CRtaCanvas(host->HostFrame(), this);
    canvasAlive_ = canvas_;
    bw_ = GetIsBWBkgColor() != 0;
    RebuildPens();
    host->AttachViewWindow(this, canvas_);
    canvas_->SetFocus();
    return true;
}

wxWindow* CRtaView::Canvas() const { return canvasAlive_.get(); }

CRtaDoc* CRtaView::Document() const { return wxDynamicCast(GetDocument(), CRtaDoc); }

void CRtaView::Redraw() {
    if (wxWindow* c = Canvas()) {
        c->Refresh(false);
        c->Update();
    }
}

void CRtaView::OnDraw(wxDC* dc) {
    if (wxWindow* c = Canvas())
        Paint(*dc, c->GetClientRect());
}

void CRtaView::OnUpdate(wxView*, wxObject*) {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    const CompensationChoice* comp = GetMicCompensation();
    model_.SetCompensation(comp && comp->UseSpectrumComp, GetFrCompDbBuffer(), GetFrCompPowerBuffer());
    model_.TakeBlock(*doc, *GetRtaSettings());
    if (wxWindow* c = Canvas())
        c->Refresh(false);
}

void CRtaView::Recompute() {
    model_.RequestLevels();
    model_.ComputeLevels();
    model_.ComputeReadouts();
}

void CRtaView::RebuildPens() {
    if (canvas_)
        canvas_->pens.Create(bw_, model_.Settings().ThickLines != 0, model_.Settings().ThickGrid != 0);
}

void CRtaView::SetThickStyle(int thickLines, int thickGrid) {
    model_.Settings().ThickLines = thickLines;
    model_.Settings().ThickGrid = thickGrid;
}

void CRtaView::UpdateColors() {
    bw_ = GetIsBWBkgColor() != 0;
    RebuildPens();
    Redraw();
}

void CRtaView::UseBwColors() {
    bw_ = true;
    RebuildPens();
    Redraw();
}

void CRtaView::UseNormalColors() {
    bw_ = false;
    RebuildPens();
    Redraw();
}

void CRtaView::StepGraphTop(int dir) {
    if (model_.StepGraphTop(dir))
        Redraw();
}

void CRtaView::StepGraphRange(int dir) {
    if (model_.StepGraphRange(dir))
        Redraw();
}

void CRtaView::StepLowFrequency(int dir) {
    if (model_.StepLowFrequency(dir))
        Redraw();
}

void CRtaView::StepHighFrequency(int dir) {
    if (model_.StepHighFrequency(dir))
        Redraw();
}

void CRtaView::OnRestartAveraging(wxCommandEvent&) {
    model_.RestartAveraging();
    if (wxWindow* c = Canvas())
        c->SetFocus();
}

void CRtaView::ApplyGraphSetup(const RtaGraphSetupValues& v) {
    ::ApplyGraphSetup(v, GetRtaViewSettings());
    model_.TakeGraphSetup(v);
    bw_ = GetIsBWBkgColor() != 0;
    RebuildPens();
    Redraw();
}

void CRtaView::ApplyScale(const RtaScaleValues& v, bool update) {
    ::ApplyScale(v, GetRtaViewSettings());
    model_.TakeScale(v, update);
    Redraw();
}

void CRtaView::OnGraphSetup() {
    CRtaViewPar dialog(Canvas() ? Canvas() : GetFrame(), this);
    if (dialog.ShowModal() == wxID_OK)
        ApplyGraphSetup(dialog.Values());
}

void CRtaView::OnSpectrumScaling() {
    CRtaScale dialog(Canvas() ? Canvas() : GetFrame(), this);
    if (dialog.ShowModal() == wxID_OK)
        ApplyScale(dialog.Values(), false);
}

bool CRtaView::ExportTo(const std::string& path, bool csv) {
    if (model_.LevelsStale() && model_.FftLength() >= 4)
        Recompute();
    if (WriteRtaExport(path, model_, csv))
        return true;
    ShowMessage("Cant create file");
    return false;
}

void CRtaView::OnCommand(wxCommandEvent& event) {
    RtaViewSettings& s = model_.Settings();
    RtaViewSettings* record = GetRtaViewSettings();
    const int id = event.GetId();
    if (id == ID_RTA_EXPORT_TEXT || id == ID_RTA_EXPORT_CSV) {
        const bool csv = id == ID_RTA_EXPORT_CSV;
        wxFileDialog dialog(GetFrame(), "Export", "", csv ? "spectrum.csv" : "spectrum.txt",
                            csv ? "CSV Excel Files (*.csv)|*.csv" : "Txt Files (*.txt)|*.txt",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() == wxID_OK)
            ExportTo(dialog.GetPath().ToStdString(), csv);
    } else if (id == ID_RTA_SHOW_DIFFERENCE) {
        AnalyzerSettings& rta = *GetRtaSettings();
        rta.AnalyserDisplayField = !rta.AnalyserDisplayField;
        model_.SetShowDifference(rta.AnalyserDisplayField != 0);
        Redraw();
    } else if (id == ID_RTA_BW_BACKGROUND) {
        SetIsBWBkgColor(!GetIsBWBkgColor());
        UpdateColors();
    } else if (id == ID_RTA_FIT_TOP) {
        model_.FitTop(false);
        Redraw();
    } else if (id >= ID_RTA_AXIS_LIN && id <= ID_RTA_AXIS_LIN + 3) {
        s.FrAxisType = record->FrAxisType = id - ID_RTA_AXIS_LIN;
        Redraw();
    } else if ((id >= ID_RTA_OCTAVE_1 && id <= ID_RTA_OCTAVE_1 + 5) || id == ID_RTA_OCTAVE_24) {
        static const int kB[] = {1, 2, 3, 6, 9, 12};
        s.Smoothing = record->Smoothing = id == ID_RTA_OCTAVE_24 ? 24 : kB[id - ID_RTA_OCTAVE_1];
        Redraw();
    } else if (id >= ID_RTA_MODE_DBFS && id <= ID_RTA_MODE_DBFS + 2) {
        s.SpectrumMode = record->SpectrumMode = id - ID_RTA_MODE_DBFS;
        Recompute();
        Redraw();
    } else if (id == ID_RTA_UNITS_DBV || id == ID_RTA_UNITS_DBU) {
        s.LevelUnits = record->LevelUnits = id == ID_RTA_UNITS_DBU;
        Recompute();
        Redraw();
    } else if (id == ID_RTA_SPL_20UPA || id == ID_RTA_SPL_1PA) {
        s.SplUnits = record->SplUnits = id == ID_RTA_SPL_1PA;
        Recompute();
        Redraw();
    } else if (id >= ID_RTA_WEIGHT_NONE && id <= ID_RTA_WEIGHT_NONE + 3) {
        s.Weighting = record->Weighting = id - ID_RTA_WEIGHT_NONE;
    } else if (id == ID_RTA_SHOW_RMS) {
        s.ShowRms = record->ShowRms = !s.ShowRms;
    } else if (id == ID_RTA_SHOW_THD) {
        s.ShowThd = record->ShowThd = !s.ShowThd;
    } else if (id == ID_RTA_SHOW_THDN) {
        s.ShowThdN = record->ShowThdN = !s.ShowThdN;
    } else if (id == ID_RTA_SPECTRUM_SCALING) {
        OnSpectrumScaling();
    } else if (id == ID_RTA_VIEW_TIME_RECORD) {
        if (CRtaDoc* doc = Document()) {
            CAcqViewDlg dialog(GetFrame(), doc);
            dialog.ShowModal();
        }
    } else {
        event.Skip();
    }
}

void CRtaView::OnUpdateCommand(wxUpdateUIEvent& event) {
    const RtaViewSettings& s = model_.Settings();
    const int id = event.GetId();
    if (id == ID_RTA_EXPORT_TEXT || id == ID_RTA_EXPORT_CSV || id == ID_RTA_VIEW_TIME_RECORD)
        event.Enable(!SoundIsInputOpen());
    else if (id == ID_RTA_DELETE_OVERLAY || id == ID_RTA_SAVE_OVERLAY)
        event.Enable(AnalyzerOverlay().Exists());
    else if (id == ID_RTA_SET_OVERLAY || id == ID_RTA_LOAD_OVERLAY)
        event.Enable(true);
    else if (id == ID_RTA_SHOW_DIFFERENCE)
        event.Check(model_.ShowDifference());
    else if (id == ID_RTA_SET_FIXED_OVERLAY || id == ID_RTA_SAVE_MULTITONE) {
        const CRtaDoc* doc = Document();
        const bool on = doc && (id == ID_RTA_SET_FIXED_OVERLAY ? FixedOverlayEnabled(s.FrAxisType, doc->GenSettings)
                                                                : MultitoneSaveEnabled(s.FrAxisType, doc->GenSettings));
        event.Enable(on);
    } else if (id == ID_RTA_LOAD_TARGET || id == ID_RTA_DELETE_ALL_TARGETS || id == ID_RTA_DELETE_LAST_TARGET)
        event.Enable(true);
    else if (id >= ID_RTA_AXIS_LIN && id <= ID_RTA_AXIS_LIN + 3)
        event.Check(s.FrAxisType == id - ID_RTA_AXIS_LIN);
    else if (id >= ID_RTA_OCTAVE_1 && id <= ID_RTA_OCTAVE_1 + 5) {
        static const int kB[] = {1, 2, 3, 6, 9, 12};
        event.Check(s.Smoothing == kB[id - ID_RTA_OCTAVE_1]);
    } else if (id == ID_RTA_OCTAVE_24)
        event.Check(s.Smoothing == 24);
    else if (id >= ID_RTA_MODE_DBFS && id <= ID_RTA_MODE_DBFS + 2)
        event.Check(s.SpectrumMode == id - ID_RTA_MODE_DBFS);
    else if (id == ID_RTA_UNITS_DBV || id == ID_RTA_UNITS_DBU)
        event.Check(s.LevelUnits == (id == ID_RTA_UNITS_DBU));
    else if (id == ID_RTA_SPL_20UPA || id == ID_RTA_SPL_1PA)
        event.Check(s.SplUnits == (id == ID_RTA_SPL_1PA));
    else if (id >= ID_RTA_WEIGHT_NONE && id <= ID_RTA_WEIGHT_NONE + 3)
        event.Check(s.Weighting == id - ID_RTA_WEIGHT_NONE);
    else if (id == ID_RTA_SHOW_RMS)
        event.Check(s.ShowRms != 0);
    else if (id == ID_RTA_SHOW_THD)
        event.Check(s.ShowThd != 0);
    else if (id == ID_RTA_SHOW_THDN)
        event.Check(s.ShowThdN != 0);
    else
        event.Skip();
}

void CRtaView::AppendAnalyzerMenus(wxMenuBar* bar) {
    auto* exportMenu = new wxMenu;
    exportMenu->Append(ID_RTA_EXPORT_TEXT, "&ASCII file");
    exportMenu->Append(ID_RTA_EXPORT_CSV, "&CSV file");
    bar->Append(exportMenu, "E&xport");

    auto* overlay = new wxMenu;
    overlay->Append(ID_RTA_SET_OVERLAY, "&Set as overlay\tCtrl+A");
    overlay->Append(ID_RTA_DELETE_OVERLAY, "&Delete overlay");
    overlay->Append(ID_RTA_LOAD_OVERLAY, "&Load overlay");
    overlay->Append(ID_RTA_SAVE_OVERLAY, "Sa&ve overlay");
    overlay->AppendCheckItem(ID_RTA_SHOW_DIFFERENCE, "Show diffe&rence from overlay");
    overlay->AppendSeparator();
    overlay->Append(ID_RTA_SET_FIXED_OVERLAY, "Set as target &Fixed overlay curve");
    overlay->Append(ID_RTA_LOAD_TARGET, "L&oad target curve from .txt file");
    overlay->Append(ID_RTA_DELETE_ALL_TARGETS, "D&elete all target curves ");
    overlay->Append(ID_RTA_DELETE_LAST_TARGET, "Delete last target c&urve");
    overlay->Append(ID_RTA_SAVE_MULTITONE, "Save multitone overlays in &ASCII files");
    bar->Append(overlay, "&Overlay");

    auto* graph = new wxMenu;
    graph->Append(ID_RTA_COPY, "&Copy\tCtrl+C");
    graph->Append(ID_RTA_BW_BACKGROUND, "&B/W background color\tCtrl+B");
    graph->Append(ID_RTA_FIT_TOP, "&Fit graph top");
    graph->Append(ID_RTA_SPECTRUM_SCALING, "&Spectrum scaling");
    graph->Append(ID_RTA_VIEW_TIME_RECORD, "&View time record");
    bar->Append(graph, "&Graph");

    auto* axis = new wxMenu;
    const char* axes[] = {"&Lin", "Lo&g", "Octave &Smoothing", "Octave &Bands"};
    for (int i = 0; i < 4; ++i)
        axis->AppendRadioItem(ID_RTA_AXIS_LIN + i, axes[i]);
    axis->AppendSeparator();
    const char* octaves[] = {"1/&1 octave", "1/&2 octave", "1/&3 octave", "1/&6 octave", "1/&9 octave", "1/&12 octave"};
    for (int i = 0; i < 6; ++i)
        axis->AppendCheckItem(ID_RTA_OCTAVE_1 + i, octaves[i]);
    axis->AppendCheckItem(ID_RTA_OCTAVE_24, "1/&24 octave");
    bar->Append(axis, "&Axis");

    auto* units = new wxMenu;
    units->AppendRadioItem(ID_RTA_MODE_DBFS, "dB &FS");
    units->AppendRadioItem(ID_RTA_MODE_DBFS + 1, "dB &V (SPL)");
    units->AppendRadioItem(ID_RTA_MODE_DBFS + 2, "&PSD");
    units->AppendSeparator();
    units->AppendRadioItem(ID_RTA_UNITS_DBV, "dBV");
    units->AppendRadioItem(ID_RTA_UNITS_DBU, "dBu");
    units->AppendSeparator();
    units->AppendRadioItem(ID_RTA_SPL_20UPA, "dB re 20 uPa");
    units->AppendRadioItem(ID_RTA_SPL_1PA, "dB re 1 Pa");
    bar->Append(units, "&Units");

    auto* weighting = new wxMenu;
    const char* weights[] = {"&None", "&A", "&B", "&C"};
    for (int i = 0; i < 4; ++i)
        weighting->AppendRadioItem(ID_RTA_WEIGHT_NONE + i, weights[i]);
    bar->Append(weighting, "&Weighting");

    auto* readouts = new wxMenu;
    readouts->AppendCheckItem(ID_RTA_SHOW_RMS, "Rms Level");
    readouts->AppendCheckItem(ID_RTA_SHOW_THD, "Distortion");
    readouts->AppendCheckItem(ID_RTA_SHOW_THDN, "Distortion+Noise");
    bar->Append(readouts, "&Readouts");
}

// ---- painting ----

float CRtaView::XToFrequency(int x) const {
    const RtaViewSettings& s = model_.Settings();
    const double t = plot_.GetWidth() > 0 ? double(x - plot_.GetLeft()) / plot_.GetWidth() : 0.0;
    if (s.FrAxisType == 0)
        return float(s.LowFr + t * (s.HighFr - s.LowFr));
    return float(std::pow(10.0, std::log10(s.LowFr) + t * (std::log10(s.HighFr) - std::log10(s.LowFr))));
}

int CRtaView::FrequencyToX(double f) const {
    const RtaViewSettings& s = model_.Settings();
    double t;
    if (s.FrAxisType == 0)
        t = (f - s.LowFr) / (s.HighFr - s.LowFr);
    else
        t = (std::log10(std::max(f, 1e-6)) - std::log10(s.LowFr)) / (std::log10(s.HighFr) - std::log10(s.LowFr));
    return plot_.GetLeft() + int(std::lround(t * plot_.GetWidth()));
}

int CRtaView::LevelToY(double level) const {
    const RtaViewSettings& s = model_.Settings();
    const double t = (s.Top - level) / s.Range;
    const double y = plot_.GetTop() + t * plot_.GetHeight();
    return int(std::lround(std::clamp(y, double(plot_.GetTop() - 2), double(plot_.GetBottom() + 2))));
}

void CRtaView::PlaceCursorAtPixel(int x) {
    const RtaViewSettings& s = model_.Settings();
    if (s.FrAxisType >= 2) {
        model_.PlaceCursorAtFrequency(XToFrequency(x));
        return;
    }
    auto at = [&](int px) {
        const float f = XToFrequency(px);
        if (s.FrAxisType == 1)
            return model_.ClampLogFrequency(std::log10(std::max(f, 1e-6f)));
        return f;
    };
    model_.SnapCursor(at(x - 1), at(x), at(x + 1));
}

void CRtaView::Paint(wxDC& dc, const wxRect& client, const wxFont* normalFont, const wxFont* largeFont) {
    if (painting_)
        return;
    painting_ = true;
    if (model_.LevelsStale() && model_.FftLength() >= 4)
        Recompute();
    if (model_.TakeFitTopRequest())
        model_.FitTop(true);

    const GraphColors& colors = bw_ ? *GetBwGraphColors() : *GetGraphColors();
    const CGraphPens& pens = canvas_->pens;
    const wxFont& normal = normalFont ? *normalFont : CGraphFonts::Instance().GetNormalFont(client);
    const wxFont& large = largeFont ? *largeFont : CGraphFonts::Instance().GetLargeFont(client);
    dc.SetFont(normal);
    const wxSize t = dc.GetTextExtent("01234567");
    const int cx = t.GetWidth(), cy = t.GetHeight();
    textHeight_ = cy;
    plot_ = wxRect(client.GetLeft() + cx, client.GetTop() + 2 * cy + (3 * cy) / 4,
                   std::max(1, client.GetWidth() - 2 * cx), std::max(1, client.GetHeight() - (5 * cy + (6 * cy) / 4)));

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Colour(colors.marginBkg)));
    dc.DrawRectangle(client);
    dc.SetBrush(wxBrush(Colour(colors.graphBkg)));
    dc.DrawRectangle(plot_);

    // captions
    const RtaViewSettings& s = model_.Settings();
    dc.SetTextForeground(Colour(colors.titleText));
    dc.SetFont(large);
    const wxSize title = dc.GetTextExtent("Spectrum");
    dc.DrawText("Spectrum", client.GetLeft() + (client.GetWidth() - title.GetWidth()) / 2, client.GetTop() + cy / 4);
    dc.SetTextForeground(Colour(colors.labelText));
    const wxString yCaption = model_.YCaption();
    if (dc.GetTextExtent(yCaption).GetWidth() > 2 * plot_.GetWidth() / 3)
        dc.SetFont(normal);
    dc.DrawText(yCaption, plot_.GetLeft(), plot_.GetTop() - dc.GetTextExtent(yCaption).GetHeight() - 2);
    dc.SetFont(normal);
    const wxString avg = model_.AveragingLabel();
    dc.DrawText(avg, plot_.GetRight() - dc.GetTextExtent(avg).GetWidth(), plot_.GetTop() - cy - 2);
    dc.DrawText("F(Hz)", plot_.GetRight() - dc.GetTextExtent("F(Hz)").GetWidth(), plot_.GetBottom() + cy + 2);

    // magnitude grid
    const float step = model_.GridStep();
    const char* yFormat = model_.YLabelFormat();
    dc.SetPen(pens.grid);
    for (float level = model_.GridStart(); level <= s.Top + step / 100; level += step) {
        const int y = LevelToY(level);
        dc.DrawLine(plot_.GetLeft(), y, plot_.GetRight(), y);
        const wxString label = wxString::Format(yFormat, level);
        dc.DrawText(label, plot_.GetLeft() - dc.GetTextExtent(label).GetWidth() - 2, y - cy / 2);
    }

    // frequency grid
    auto label = [&](double f, const wxString& text) {
        const int x = FrequencyToX(f);
        dc.DrawText(text, x - dc.GetTextExtent(text).GetWidth() / 2, plot_.GetBottom() + 2);
    };
    if (s.FrAxisType == 0) {
        const double span = s.HighFr - s.LowFr;
        double decade = std::pow(10.0, std::floor(std::log10(span / 10)));
        double spacing = std::ceil(span / 10 / decade) * decade;
        if (spacing > 10000)
            spacing = std::ceil(spacing / 10000) * 10000;
        const char* format = spacing > 1 ? "%5.0f" : spacing > 0.1 ? "%6.1f" : "%7.2f";
        const int labelEvery = dc.GetTextExtent("0000000").GetWidth() * 10 > plot_.GetWidth() ? 2 : 1;
        int n = 0;
        for (double f = std::ceil(s.LowFr / spacing) * spacing; f <= s.HighFr + spacing / 1000; f += spacing, ++n) {
            dc.SetPen(pens.grid);
            dc.DrawLine(FrequencyToX(f), plot_.GetTop(), FrequencyToX(f), plot_.GetBottom());
            if (n % labelEvery == 0)
                label(f, wxString::Format(format, f));
        }
    } else {
        const bool mid = UseDecadeMidLabels(s.LowFr, s.HighFr, plot_.GetWidth());
        for (double decade = std::pow(10.0, std::floor(std::log10(s.LowFr))); decade <= s.HighFr; decade *= 10)
            for (int m = 1; m <= 9; ++m) {
                const double f = m * decade;
                if (f < s.LowFr * 0.9999 || f > s.HighFr * 1.0001)
                    continue;
                dc.SetPen(m == 1 ? pens.grid : pens.subGrid);
                dc.DrawLine(FrequencyToX(f), plot_.GetTop(), FrequencyToX(f), plot_.GetBottom());
                if (m == 1 || (mid && (m == 2 || m == 5)))
                    label(f, FormatFrequencyLabel(f));
            }
    }
    dc.SetPen(pens.tick);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(plot_);

    // curves
    dc.SetClippingRegion(plot_);
    dc.SetPen(pens.plot1);
    const int m = model_.Bins();
    CSpectrumOverlay& overlay = AnalyzerOverlay();
    const bool difference = model_.DifferenceShown();
    if (m >= 4 && s.FrAxisType <= 1) {
        const float* L = model_.Levels();
        const float df = model_.Df();
        if (overlay.Exists()) {
            dc.SetPen(pens.overlay[0]);
            const int om = overlay.N / 2;
            const int first = std::max(1, int(std::floor(s.LowFr / overlay.Df)));
            const int last = s.HighFr > overlay.Fs / 2 - 2 * overlay.Df ? om - 2
                           : std::min(int(std::ceil(s.HighFr / overlay.Df)) - 1, om - 2);
            const float* ol = overlay.Levels();
            DrawBins(dc, first, last, overlay.Df, [&](int i) { return double(ol[i]); });
        }
        const int first = model_.FirstShownBin(), last = std::min(model_.LastShownBin(), m - 1);
        dc.SetPen(pens.plot1);
        DrawBins(dc, first, last, df, [&](int i) { return double(L[i]); });
        if (difference) {
            dc.SetPen(pens.overlay[1]);
            DrawBins(dc, first, last, df, [&](int i) { return model_.Difference(i); });
        }
    } else if (m >= 4) {
        const int bottom = plot_.GetBottom();
        auto drawAxis = [&](const CLogFreqAxis& axis, const std::function<double(int)>& level) {
            for (int i = 0; i < axis.Count(); ++i) {
                const double fc = axis.Frequency(i);
                const int y = LevelToY(level(i));
                if (s.FrAxisType == 2) {
                    if (i > 0)
                        dc.DrawLine(FrequencyToX(axis.Frequency(i - 1)), LevelToY(level(i - 1)), FrequencyToX(fc), y);
                } else {
                    const int x0 = FrequencyToX(fc * std::pow(2.0, -0.5 / s.Smoothing));
                    const int x1 = FrequencyToX(fc * std::pow(2.0, 0.5 / s.Smoothing));
                    dc.DrawRectangle(x0, y, std::max(1, x1 - x0), std::max(1, bottom - y));
                    dc.DrawLine(x0, y + 1, x1, y + 1);
                }
            }
        };
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        if (overlay.Exists()) {
            dc.SetPen(pens.overlay[0]);
            const CLogFreqAxis& o = model_.OverlayAxis();
            drawAxis(o, [&](int i) { return double(o.Value(i)); });
        }
        const CLogFreqAxis& axis = model_.Axis();
        dc.SetPen(pens.plot1);
        drawAxis(axis, [&](int i) { return double(axis.Value(i)); });
        if (difference && model_.OverlayAxis().Count() == axis.Count()) {
            dc.SetPen(pens.overlay[1]);
            drawAxis(axis, [&](int i) { return model_.Difference(i); });
        }
    }

    DrawTargets(dc);

    // cursor
    if (m >= 4) {
        double fc = 0;
        if (s.FrAxisType >= 2) {
            const CLogFreqAxis& axis = model_.Axis();
            if (axis.Count() > 0)
                fc = axis.Frequency(std::min(axis.Cursor(), axis.Count() - 1));
        } else {
            fc = model_.CursorBin() * model_.Df();
        }
        fc = std::clamp(fc, double(s.LowFr), double(s.HighFr));
        dc.SetPen(pens.cursor);
        dc.DrawLine(FrequencyToX(fc), plot_.GetTop(), FrequencyToX(fc), plot_.GetBottom());
    }
    dc.DestroyClippingRegion();
    if (m >= 4)
        dc.DrawText(model_.CursorText(), plot_.GetLeft(), plot_.GetBottom() + cy + 2);

    int legendTop = plot_.GetBottom();
    DrawLegend(dc, client, &legendTop);
    // the side caption needs five free rows above the legend
    if (legendTop - plot_.GetTop() >= 5 * (cy + 2))
        DrawVerticalText(dc, normal, colors.labelText, plot_.GetRight() + cx / 3, plot_.GetTop(), true);

    // read-out line
    if (CRtaDoc* doc = Document()) {
        dc.SetTextForeground(Colour(colors.accentText));
        int x = plot_.GetLeft();
        for (const std::string& text : model_.ReadoutLine(doc->GenSettings)) {
            dc.DrawText(text, x, client.GetBottom() - cy - 2);
            x += dc.GetTextExtent(text).GetWidth() + 12;
        }
    }
    painting_ = false;
}

// ---- image copy ----

wxBitmap CRtaView::MakeCopyBitmap(const GraphCopyRequest& request, std::time_t now) {
    wxRect rect(wxPoint(0, 0), Canvas() ? Canvas()->GetClientSize() : wxSize(640, 480));
    wxFont normal = CGraphFonts::Instance().GetNormalFont(rect);
    wxFont large = CGraphFonts::Instance().GetLargeFont(rect);
    if (request.sizeIndex != 0) {
        IntRect r;
        GetImageSizeRect(request.sizeIndex, &r, request.aspectCode);
        rect = wxRect(0, 0, r.Width(), r.Height());
        const int dpi = GetScreenLogPixelsX();
        const int normalTenths = ((70 * rect.width) / 440) * 96 / dpi;
        const int largeTenths = ((80 * rect.width) / 440) * 96 / dpi;
        normal = wxFont(wxFontInfo(normalTenths / 10.0f).FaceName(kGraphFontFace));
        large = wxFont(wxFontInfo(largeTenths / 10.0f).FaceName(kGraphFontFace));
    }
    int rows = request.addFileNameAndDate ? 1 : 0;
    if (!request.title.empty())
        ++rows;
    int lineHeight = 0;
    {
        wxMemoryDC probe;
        wxBitmap one(1, 1, 24);
        probe.SelectObject(one);
        probe.SetFont(normal);
        lineHeight = probe.GetTextExtent("12346").y;
    }
    const int strip = rows > 0 ? rows * lineHeight + 4 : 0;
    wxBitmap bitmap(rect.width, rect.height + strip, 24);
    wxMemoryDC dc(bitmap);
    copying_ = true;
    Paint(dc, rect, &normal, &large);
    copying_ = false;
    if (strip > 0) {
        const GraphColors& colors = bw_ ? *GetBwGraphColors() : *GetGraphColors();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(Colour(colors.marginBkg)));
        dc.DrawRectangle(0, rect.height, rect.width, strip);
        dc.SetFont(normal);
        dc.SetTextForeground(Colour(colors.labelText));
        int y = rect.height + 2;
        if (request.addFileNameAndDate) {
            const wxString info = wxString::Format("Fs=%dHz, FFTsize=%d, Window=%s", int(model_.SampleRate()),
                                                   model_.FftLength(), GetWindowName(model_.WindowType()));
            char date[64];
            std::strftime(date, sizeof date, "%Y-%m-%d  %H:%M", std::localtime(&now));
            const int infoWidth = dc.GetTextExtent(info).x;
            const int dateWidth = dc.GetTextExtent(date).x;
            int dateX = rect.width - dateWidth - 4;
            if (dateX < 4 + infoWidth + 8)
                dateX = 4 + infoWidth + 8;
            dc.DrawText(info, 4, y);
            dc.DrawText(date, dateX, y);
            y += lineHeight;
        }
        if (!request.title.empty())
            dc.DrawText(wxString::FromUTF8(request.title), 4, y);
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void CRtaView::OnCopy(wxCommandEvent&) {
    CUserInpStr dialog(GetFrame());
    if (dialog.ShowModal() != wxID_OK)
        return;
    const GraphCopyRequest request = dialog.Request();
    const wxBitmap bitmap = MakeCopyBitmap(request, std::time(nullptr));
    if (request.target == 0 || request.target == 2)
        PutImageOnClipboard(bitmap);
    if (request.target == 1 || request.target == 2)
        SaveBitmapAsImage(bitmap, GetFrame());
    Redraw();
}

void CRtaView::DrawBins(wxDC& dc, int first, int last, float df, const std::function<double(int)>& level) {
    if (last < first)
        return;
    int column = FrequencyToX(first * df), y = LevelToY(level(first));
    int lowest = y, highest = y;
    for (int i = first + 1; i <= last; ++i) {
        const int x = FrequencyToX(i * df);
        const int yi = LevelToY(level(i));
        if (x == column) {
            lowest = std::min(lowest, yi);
            highest = std::max(highest, yi);
            y = yi;
            continue;
        }
        if (highest != lowest)
            dc.DrawLine(column, lowest, column, highest + 1);
        dc.DrawLine(column, y, x, yi);
        column = x;
        y = lowest = highest = yi;
    }
}

void CRtaView::DrawLegend(wxDC& dc, const wxRect& client, int* legendTop) {
    CRtaDoc* doc = Document();
    const bool targets = doc && !doc->TargetSpectra.empty();
    if (!AnalyzerOverlay().Exists() && !targets)
        return;
    const GraphColors& colors = bw_ ? *GetBwGraphColors() : *GetGraphColors();
    struct Entry { std::string text; ColorRef colour; };
    std::vector<Entry> entries = {{"Magn", colors.plot1}};
    if (AnalyzerOverlay().Exists())
        entries.push_back({"Over", colors.overlay[0]});
    if (model_.DifferenceShown())
        entries.push_back({"Diff", colors.overlay[1]});
    if (targets)
        for (const TargetLegendEntry& t :
             TargetLegend(doc->TargetSpectra, model_.Settings().FrAxisType, model_.Settings().SpectrumMode == 2))
            entries.push_back({t.Text, t.ColourIndex == 0 ? colors.target
                                                          : colors.overlay[std::min(t.ColourIndex, kOverlayColorCount - 1)]});
    const int row = dc.GetTextExtent("Magn").GetHeight() + 2;
    const int square = std::max(5, row / 3);
    int y = plot_.GetBottom() - row;
    const int x = plot_.GetRight() + 4;
    for (const Entry& e : entries) {
        if (y < client.GetTop() + 2 * row)
            break;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(Colour(e.colour)));
        dc.DrawRectangle(x, y + (row - square) / 2, square, square);
        dc.SetTextForeground(Colour(colors.labelText));
        dc.DrawText(e.text, x + square + 3, y);
        *legendTop = y;
        y -= row;
    }
}

bool CRtaView::LoadOverlay(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowMessage("Cant create file");
        return false;
    }
    const bool ok = AnalyzerOverlay().ReadOvs(in);
    Recompute();
    Redraw();
    return ok;
}

bool CRtaView::SaveOverlay(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !AnalyzerOverlay().WriteOvs(out)) {
        ShowMessage("Cant create file");
        return false;
    }
    return true;
}

void CRtaView::OnOverlayCommand(wxCommandEvent& event) {
    switch (event.GetId()) {
    case ID_RTA_SET_OVERLAY:
        if (model_.SetAsOverlay())
            Redraw();
        break;
    case ID_RTA_DELETE_OVERLAY:
        AnalyzerOverlay().Free();
        Redraw();
        break;
    case ID_RTA_LOAD_OVERLAY: {
        wxFileDialog dialog(GetFrame(), "Load overlay", "", "*.ovs", "Spectrum overlay files (*.ovs)|*.ovs",
                            wxFD_OPEN);
        if (dialog.ShowModal() == wxID_OK)
            LoadOverlay(dialog.GetPath().ToStdString());
        break;
    }
    case ID_RTA_SAVE_OVERLAY: {
        wxFileDialog dialog(GetFrame(), "Save overlay", "", "sp_ovl.ovs", "Spectrum overlays (*.ovs)|*.ovs",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() == wxID_OK) {
            wxString path = dialog.GetPath();
            if (!path.Lower().EndsWith(".ovs"))
                path += ".ovs";
            SaveOverlay(path.ToStdString());
        }
        break;
    }
    default:
        event.Skip();
    }
}

void CRtaView::DrawTargets(wxDC& dc) {
    CRtaDoc* doc = Document();
    if (!doc || doc->TargetSpectra.empty())
        return;
    const RtaViewSettings& s = model_.Settings();
    const int density = s.SpectrumMode == 2;
    const CGraphPens& pens = canvas_->pens;
    for (const auto& t : doc->TargetSpectra) {
        if (!TargetShownOnAxis(*t, s.FrAxisType, density) || t->Count < 1)
            continue;
        dc.SetPen(t->PenIndex == 0 ? pens.target : pens.overlay[std::min(t->PenIndex, kOverlayColorCount - 1)]);
        const int count = std::min<int>(t->Count, int(std::min(t->Freq.size(), t->Mag.size())));
        if (t->PenIndex != 0 && t->Type == 3 && s.FrAxisType == 3 && t->BandsPerOctave > 0) {
            // a staircase: each band flat across its width, then up or down to the next
            const double half = std::pow(2.0, 0.5 / t->BandsPerOctave);
            int previousY = 0;
            for (int i = 0; i < count; ++i) {
                const int x0 = FrequencyToX(t->Freq[i] / half), x1 = FrequencyToX(t->Freq[i] * half);
                const int y = LevelToY(t->Mag[i]);
                if (i > 0)
                    dc.DrawLine(x0, previousY, x0, y);
                dc.DrawLine(x0, y, x1, y);
                previousY = y;
            }
            continue;
        }
        bool started = false;
        int px = 0, py = 0;
        for (int i = 0; i < count; ++i) {
            const int x = FrequencyToX(t->Freq[i]), y = LevelToY(t->Mag[i]);
            if (started && t->Freq[i] >= s.LowFr)
                dc.DrawLine(px, py, x, y);
            started = true;
            px = x;
            py = y;
            if (t->Freq[i] > s.HighFr)
                break;
        }
    }
}

void CRtaView::SetFixedOverlay() {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    if (model_.LevelsStale() && model_.FftLength() >= 4)
        Recompute();
    const RtaViewSettings& s = model_.Settings();
    if (s.FrAxisType == 2 || s.FrAxisType == 3) {
        float offset = 0;
        if (AskTargetOffset && AskTargetOffset(&offset))
            if (auto curve = FreezeAxisCurve(model_, offset))
                doc->TargetSpectra.push_back(std::move(curve));
    } else if (doc->GenSettings.SpectrumGenType == 8) {
        std::unique_ptr<CTargetSpectrum> tones, distortion;
        if (MakeMultitoneCurves(model_, doc->GenSettings, &tones, &distortion)) {
            doc->TargetSpectra.push_back(std::move(tones));
            doc->TargetSpectra.push_back(std::move(distortion));
        }
    }
    Redraw();
}

bool CRtaView::SaveMultitoneFiles(const std::string& path) {
    CRtaDoc* doc = Document();
    if (model_.LevelsStale() && model_.FftLength() >= 4)
        Recompute();
    std::unique_ptr<CTargetSpectrum> tones, distortion;
    if (!doc || !MakeMultitoneCurves(model_, doc->GenSettings, &tones, &distortion))
        return false;
    if (!WriteExportFile(path, MultitoneFileLines(*tones, "Multitone"), false) ||
        !WriteExportFile(MultitoneDistortionFileName(path), MultitoneFileLines(*distortion, "Multitone distortion"), false)) {
        ShowMessage("Can't create the file");
        return false;
    }
    return true;
}

void CRtaView::OnTargetCommand(wxCommandEvent& event) {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    switch (event.GetId()) {
    case ID_RTA_SET_FIXED_OVERLAY:
        SetFixedOverlay();
        break;
    case ID_RTA_LOAD_TARGET: {
        wxFileDialog dialog(GetFrame(), "Load target curve", "", "", "Target FR files (*.txt;)|*.txt;",
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK)
            doc->LoadTargetSpectrumTxt(dialog.GetPath().ToStdString(), 1);
        Redraw();
        break;
    }
    case ID_RTA_DELETE_ALL_TARGETS:
        doc->DeleteAllTargetSpectra();
        Redraw();
        break;
    case ID_RTA_DELETE_LAST_TARGET:
        doc->DeleteLastTargetSpectrum();
        Redraw();
        break;
    case ID_RTA_SAVE_MULTITONE: {
        wxFileDialog dialog(GetFrame(), "Save multitone overlays", "", "mtone.txt", "ASCII Files (*.txt)|*.txt",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() == wxID_OK) {
            wxString path = dialog.GetPath();
            if (!path.Contains("."))
                path += ".txt";
            SaveMultitoneFiles(path.ToStdString());
        }
        break;
    }
    default:
        event.Skip();
    }
}
