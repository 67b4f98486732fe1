// analyser/RtaView.cpp — the spectrum analyser view: block handling, its canvas on the
// graph-window family, cursor, keys and the analyser's menu commands.
#include "analyser/RtaView.h"

#include "analyser/RtaDialogs.h"
#include "analyser/RtaExport.h"
#include "analyser/RtaTargets.h"
#include "audio/SoundEngine.h"
#include "fr/FrCompData.h"
#include "fr/TargetDialogs.h"
#include "core/GraphColors.h"
#include "ir/RtaDoc.h"
#include "core/SampleBuffers.h"
#include "core/ViewSettingsRecords.h"
#include "ir/TimeRecordWnd.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphImage.h"
#include "ui/TextHelpers.h"
#include "dsp/WindowFunctions.h"
#include "ui/FrequencyGraphWindow.h"
#include "ui/GraphDrawing.h"

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/textdlg.h>
#include <wx/window.h>

#include <algorithm>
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

}  // namespace

// The view's window: a member of the graph-window family that draws the analyser's graph
// model and forwards mouse and keys to the view.
class CRtaCanvas : public CFrequencyGraphWindow {
public:
    CRtaCanvas(wxWindow* parent, CRtaView* view)
        : CFrequencyGraphWindow(parent, wxID_ANY, &view->graph_), view_(view) {
        // Bound after the family's handlers, so these run first; the family's sample-record
        // input (zoom, marker, pan) has no meaning on a spectrum and gets nothing.
        Bind(wxEVT_LEFT_DOWN, &CRtaCanvas::OnLeftDown, this);
        Bind(wxEVT_MOTION, &CRtaCanvas::OnMotion, this);
        Bind(wxEVT_LEFT_UP, &CRtaCanvas::OnLeftUp, this);
        Bind(wxEVT_RIGHT_DOWN, &CRtaCanvas::OnRightDown, this);
        Bind(wxEVT_RIGHT_UP, [](wxMouseEvent&) {});
        Bind(wxEVT_RIGHT_DCLICK, [](wxMouseEvent&) {});
        Bind(wxEVT_KEY_DOWN, &CRtaCanvas::OnKeyDown, this);
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) { view_->Model().KeyUp(); e.Skip(); });
        Bind(wxEVT_MOUSEWHEEL, &CRtaCanvas::OnWheel, this);
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { dragging_ = false; });
        SaveImage = [view](const wxBitmap& bitmap) { SaveBitmapAsImage(bitmap, view->GetFrame()); };
    }

protected:
    void DrawGraph(wxDC& dc) override {
        if (painting_)
            return;
        painting_ = true;
        view_->PrepareToPaint();
        CFrequencyGraphWindow::DrawGraph(dc);
        painting_ = false;
    }
    std::vector<GraphStroke> Strokes() const override { return view_->graph_.Strokes(); }
    std::vector<LegendEntry> LegendEntries() const override {
        return view_->graph_.Legend(IsBw() ? *GetBwGraphColors() : *GetGraphColors());
    }
    bool BoldCopyFonts(int) const override { return false; }
    // The information row names the acquisition, and the date goes to the window's right.
    void DrawCaption(wxDC& dc, const GraphCopyRequest& request, std::time_t now, int graphHeight,
                     int lineHeight) override {
        const RtaModel& m = view_->Model();
        const int width = Frequency().Layout().client.Width();
        dc.SetFont(NormalFont());
        dc.SetTextForeground(ToWxColour(LabelText()));
        int y = graphHeight + 2;
        if (request.addFileNameAndDate) {
            const wxString info = wxString::Format("Fs=%dHz, FFTsize=%d, Window=%s", int(m.SampleRate()), m.FftLength(),
                                                   GetWindowName(m.WindowType()));
            char date[64];
            std::strftime(date, sizeof date, "%Y-%m-%d  %H:%M", std::localtime(&now));
            const int infoWidth = dc.GetTextExtent(info).x;
            const int dateWidth = dc.GetTextExtent(date).x;
            dc.DrawText(info, 4, y);
            dc.DrawText(date, std::max(width - dateWidth - 4, 4 + infoWidth + 8), y);
            y += lineHeight;
        }
        if (!request.title.empty())
            dc.DrawText(wxString::FromUTF8(request.title), 4, y);
    }

private:
    void Cursor(int x) {
        view_->PlaceCursorAtPixel(x);
        if (!SoundIsInputOpen())
            view_->Redraw();
    }
    void OnLeftDown(wxMouseEvent& e) {
        SetFocus();
        if (!Frequency().Plot().Contains(e.GetX(), e.GetY()))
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
        if (e.GetY() < Frequency().Plot().top)
            view_->OnSpectrumScaling();
        else
            view_->OnGraphSetup();
    }
    void OnKeyDown(wxKeyEvent& e) {
        const bool ctrl = e.ControlDown();
        switch (e.GetKeyCode()) {
        case WXK_LEFT:
        case WXK_RIGHT:
            if (!IsCopying()) {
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
    bool painting_ = false;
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
      model_(GetRtaViewSettings(), *GetRtaSettings(), WorkArray(ownWork_, 0), WorkArray(ownWork_, 1),
             WorkArray(ownWork_, 2)),
      graph_(&model_) {
    model_.SetOverlay(&AnalyzerOverlay());
    AskTargetOffset = [this](float* offset) {
        CDlgScallingTarget dialog(GetFrame());
        if (dialog.ShowModal() != wxID_OK)
            return false;
        *offset = dialog.Offset;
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
        graph_.SetDocument(d);
    }
    canvas_ = new CRtaCanvas(host->HostFrame(), this);
    canvasAlive_ = canvas_;
    Restyle(GetIsBWBkgColor() != 0);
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

void CRtaView::Paint(wxDC& dc, const wxRect& client, const wxFont* normal, const wxFont* large) {
    if (!canvasAlive_)
        return;
    if (normal && large)
        canvas_->Render(dc, client, *normal, *large);
    else
        canvas_->Render(dc, client);
}

void CRtaView::PrepareToPaint() {
    if (model_.LevelsStale() && model_.FftLength() >= 4)
        Recompute();
    if (model_.TakeFitTopRequest())
        model_.FitTop(true);
}

void CRtaView::PlaceCursorAtPixel(int x) { graph_.PlaceCursorAtPixel(x); }

void CRtaView::OnUpdate(wxView*, wxObject*) {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    CFrCompData& mic = GetMicFrComp();
    model_.SetCompensation(mic.UseForSpectra, GetFrCompDbBuffer(), GetFrCompPowerBuffer(), &mic);
    model_.TakeBlock(*doc, *GetRtaSettings());
    if (wxWindow* c = Canvas())
        c->Refresh(false);
}

void CRtaView::Recompute() {
    model_.RequestLevels();
    model_.ComputeLevels();
    model_.ComputeReadouts();
}

void CRtaView::Restyle(bool bw) {
    if (!canvasAlive_)
        return;
    canvas_->SetThickLines(model_.Settings().ThickLines != 0);
    canvas_->SetThickGrid(model_.Settings().ThickGrid != 0);
    if (bw)
        canvas_->UseBwColors();
    else
        canvas_->UseNormalColors();
}

void CRtaView::SetThickStyle(int thickLines, int thickGrid) {
    model_.Settings().ThickLines = thickLines;
    model_.Settings().ThickGrid = thickGrid;
}

void CRtaView::UpdateColors() {
    Restyle(GetIsBWBkgColor() != 0);
    Redraw();
}

void CRtaView::UseBwColors() {
    Restyle(true);
    Redraw();
}

void CRtaView::UseNormalColors() {
    Restyle(false);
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
    model_.TakeGraphSetup(v);
    Restyle(GetIsBWBkgColor() != 0);
    Redraw();
}

void CRtaView::ApplyScale(const RtaScaleValues& v, bool update) {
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
    RtaViewSettings& s = model_.Settings(); // the graph record itself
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
        s.FrAxisType = id - ID_RTA_AXIS_LIN;
        Redraw();
    } else if ((id >= ID_RTA_OCTAVE_1 && id <= ID_RTA_OCTAVE_1 + 5) || id == ID_RTA_OCTAVE_24) {
        static const int kB[] = {1, 2, 3, 6, 9, 12};
        s.Smoothing = id == ID_RTA_OCTAVE_24 ? 24 : kB[id - ID_RTA_OCTAVE_1];
        Redraw();
    } else if (id >= ID_RTA_MODE_DBFS && id <= ID_RTA_MODE_DBFS + 2) {
        s.SpectrumMode = id - ID_RTA_MODE_DBFS;
        Recompute();
        Redraw();
    } else if (id == ID_RTA_UNITS_DBV || id == ID_RTA_UNITS_DBU) {
        s.LevelUnits = id == ID_RTA_UNITS_DBU;
        Recompute();
        Redraw();
    } else if (id == ID_RTA_SPL_20UPA || id == ID_RTA_SPL_1PA) {
        s.SplUnits = id == ID_RTA_SPL_1PA;
        Recompute();
        Redraw();
    } else if (id >= ID_RTA_WEIGHT_NONE && id <= ID_RTA_WEIGHT_NONE + 3) {
        s.Weighting = id - ID_RTA_WEIGHT_NONE;
    } else if (id == ID_RTA_SHOW_RMS) {
        s.ShowRms = !s.ShowRms;
    } else if (id == ID_RTA_SHOW_THD) {
        s.ShowThd = !s.ShowThd;
    } else if (id == ID_RTA_SHOW_THDN) {
        s.ShowThdN = !s.ShowThdN;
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

// ---- image copy ----

wxBitmap CRtaView::MakeCopyBitmap(const GraphCopyRequest& request, std::time_t now) {
    return canvasAlive_ ? canvas_->MakeCopyBitmap(request, now) : wxBitmap();
}

void CRtaView::OnCopy(wxCommandEvent&) {
    CUserInpStr dialog(GetFrame());
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (canvasAlive_)
        canvas_->CopyToClipboard(dialog.Request());
    Redraw();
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
