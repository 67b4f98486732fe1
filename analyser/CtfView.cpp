// analyser/CtfView.cpp — the dual-channel transfer-function view: block handling, its canvas
// on the graph-window family, cursor, keys and the commands of its menu.
#include "analyser/CtfView.h"

#include "analyser/CtfDialogs.h"
#include "analyser/TfConversion.h"
#include "analyser/TfExport.h"
#include "analyser/TfOverlayFile.h"
#include "audio/SoundEngine.h"
#include "core/GraphColors.h"
#include "core/SampleBuffers.h"
#include "core/ViewSettingsRecords.h"
#include "dsp/WindowFunctions.h"
#include "fr/FrCompData.h"
#include "fr/TargetCurveData.h"
#include "fr/TargetDialogs.h"
#include "ir/RtaDoc.h"
#include "ir/TimeRecordWnd.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/FrequencyGraphWindow.h"
#include "ui/GraphDrawing.h"
#include "ui/GraphImage.h"

#include <wx/filedlg.h>
#include <wx/menu.h>

#include <algorithm>
#include <ctime>
#include <fstream>

namespace {

bool ProcessBuffersReady() {
    return GetLeftCaptureBufferUpper() && GetRightCaptureBufferUpper() && GetGeneratorWorkBufferUpper() &&
           GetExcitationBufferUpper();
}

// The four averaged spectra live above sample 0x40000 of the process-wide buffers, which
// neither the capture nor the generator reaches at these lengths.
TfSpectra SpectraIn(std::vector<float>& own) {
    if (own.empty())
        return {GetGeneratorWorkBufferUpper(), GetRightCaptureBufferUpper(), GetExcitationBufferUpper(),
                GetLeftCaptureBufferUpper(), nullptr};
    float* base = own.data();
    return {base, base + kTfMaxFftLength, base + 2 * kTfMaxFftLength, base + 3 * kTfMaxFftLength, nullptr};
}

std::function<void(float)>& DelayHook() {
    static std::function<void(float)> hook;
    return hook;
}

}  // namespace

// The view's window: a member of the graph-window family that draws the transfer-function
// graph and forwards mouse and keys to the view.
class CCtfCanvas : public CFrequencyGraphWindow {
public:
    CCtfCanvas(wxWindow* parent, CCtfView* view) : CFrequencyGraphWindow(parent, wxID_ANY, &view->graph_), view_(view) {
        Bind(wxEVT_LEFT_DOWN, &CCtfCanvas::OnLeftDown, this);
        Bind(wxEVT_MOTION, &CCtfCanvas::OnMotion, this);
        Bind(wxEVT_LEFT_UP, &CCtfCanvas::OnLeftUp, this);
        Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) { view_->OnGraphSetup(); });
        Bind(wxEVT_RIGHT_UP, [](wxMouseEvent&) {});
        Bind(wxEVT_RIGHT_DCLICK, [](wxMouseEvent&) {});
        Bind(wxEVT_KEY_DOWN, &CCtfCanvas::OnKeyDown, this);
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
            view_->Model().KeyUp();
            e.Skip();
        });
        Bind(wxEVT_MOUSEWHEEL, &CCtfCanvas::OnWheel, this);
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
        DrawStripLabels(dc);
        painting_ = false;
    }
    void DrawStripLabels(wxDC& dc) {
        const IntRect plot = Frequency().Plot();
        dc.SetFont(NormalFont());
        for (const CtfGraphModel::StripLabel& l : view_->graph_.StripLabels()) {
            const wxString text = wxString::FromUTF8(l.text);
            const wxSize size = dc.GetTextExtent(text);
            const int y = l.y - size.y / 2;
            if (l.insidePlot) {
                dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
                dc.SetTextBackground(ToWxColour(GraphBkg()));
                dc.SetTextForeground(Pens().plot3.GetColour());
                dc.DrawText(text, plot.right - 1 - 5 - size.x, y);
            } else {
                dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
                dc.SetTextForeground(ToWxColour(LabelText()));
                dc.DrawText(text, plot.right + 2, y);
            }
        }
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    }
    std::vector<GraphStroke> Strokes() const override { return view_->graph_.Strokes(); }
    std::vector<LegendEntry> LegendEntries() const override {
        return view_->graph_.Legend(IsBw() ? *GetBwGraphColors() : *GetGraphColors());
    }
    bool BoldCopyFonts(int) const override { return false; }
    void DrawCaption(wxDC& dc, const GraphCopyRequest& request, std::time_t now, int graphHeight,
                     int lineHeight) override {
        const IntRect plot = Frequency().Plot();
        dc.SetFont(NormalFont());
        dc.SetTextForeground(ToWxColour(LabelText()));
        int y = graphHeight + 2;
        if (request.addFileNameAndDate) {
            const wxString info = wxString::FromUTF8(view_->Model().CopyHeaderText());
            char date[64];
            std::strftime(date, sizeof date, "%Y-%m-%d  %H:%M:%S", std::localtime(&now));
            const int infoWidth = dc.GetTextExtent(info).x;
            const int dateWidth = dc.GetTextExtent(date).x;
            dc.DrawText(info, plot.left, y);
            dc.DrawText(date, std::max(plot.right - dateWidth, plot.left + infoWidth + 10), y);
            y += lineHeight;
        }
        if (!request.title.empty())
            dc.DrawText(wxString::FromUTF8(request.title), plot.left, y);
    }

private:
    void Cursor(int x) {
        view_->graph_.PlaceCursorAtPixel(x);
        if (!SoundIsInputOpen())
            view_->Redraw();
    }
    void OnLeftDown(wxMouseEvent& e) {
        SetFocus();
        if (dragging_ || !Frequency().Plot().Contains(e.GetX(), e.GetY()))
            return;
        dragging_ = true;
        if (!HasCapture())
            CaptureMouse();
        Cursor(e.GetX());
    }
    void OnMotion(wxMouseEvent& e) {
        if (dragging_ && e.LeftIsDown() && Frequency().Plot().Contains(e.GetX(), e.GetY()))
            Cursor(e.GetX());
    }
    void OnLeftUp(wxMouseEvent&) {
        dragging_ = false;
        if (HasCapture())
            ReleaseMouse();
    }
    void OnKeyDown(wxKeyEvent& e) {
        const bool ctrl = e.ControlDown();
        switch (e.GetKeyCode()) {
        case WXK_LEFT:
        case WXK_RIGHT:
            view_->Model().MoveCursor(e.GetKeyCode() == WXK_LEFT ? -1 : 1);
            view_->Redraw();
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

    CCtfView* view_;
    bool dragging_ = false;
    bool painting_ = false;
};

wxIMPLEMENT_DYNAMIC_CLASS(CCtfView, wxView);

wxBEGIN_EVENT_TABLE(CCtfView, wxView)
    EVT_MENU(kCmdRestartAveraging, CCtfView::OnRestartAveraging)
    EVT_MENU(ID_CTF_EXPORT_TEXT, CCtfView::OnCommand)
    EVT_MENU(ID_CTF_VIEW_TIME_RECORD, CCtfView::OnCommand)
    EVT_MENU(ID_CTF_FIT_TOP, CCtfView::OnCommand)
    EVT_MENU(ID_CTF_COPY, CCtfView::OnCommand)
    EVT_MENU_RANGE(37530, 37564, CCtfView::OnCommand)
    EVT_MENU_RANGE(37693, 37699, CCtfView::OnCommand)
    EVT_MENU_RANGE(37752, 37926, CCtfView::OnCommand)
    EVT_UPDATE_UI(ID_CTF_EXPORT_TEXT, CCtfView::OnUpdateCommand)
    EVT_UPDATE_UI(ID_CTF_VIEW_TIME_RECORD, CCtfView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(37530, 37564, CCtfView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(37693, 37699, CCtfView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(37752, 37926, CCtfView::OnUpdateCommand)
wxEND_EVENT_TABLE()

CCtfView::CCtfView()
    : ownSpectra_(ProcessBuffersReady() ? 0 : 4 * std::size_t(kTfMaxFftLength), 0.0f),
      model_(GetFour2ViewSettings(), SpectraIn(ownSpectra_)), graph_(&model_, nullptr) {
    model_.SetOverlay(&DualChannelOverlay());
    model_.RestartAveraging();
}

CCtfView::~CCtfView() {
    if (IViewHost* host = GetViewHost())
        host->DetachViewWindow(this);
    if (canvasAlive_)
        canvasAlive_->Destroy();
}

void CCtfView::SetChannelDelayHook(std::function<void(float)> hook) { DelayHook() = std::move(hook); }

const std::function<void(float)>& CCtfView::ChannelDelayHook() { return DelayHook(); }

bool CCtfView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags))
        return false;
    IViewHost* host = GetViewHost();
    if (!host)
        return false;
    SetFrame(host->HostFrame());
    if (CRtaDoc* d = Document()) {
        d->ClearChannelRecords();
        graph_.SetTargets(&d->TargetCurves2);
    }
    canvas_ = new CCtfCanvas(host->HostFrame(), this);
    canvasAlive_ = canvas_;
    Restyle(GetIsBWBkgColor() != 0);
    host->AttachViewWindow(this, canvas_);
    canvas_->SetFocus();
    return true;
}

wxWindow* CCtfView::Canvas() const { return canvasAlive_.get(); }

CRtaDoc* CCtfView::Document() const { return wxDynamicCast(GetDocument(), CRtaDoc); }

void CCtfView::Redraw() {
    if (wxWindow* c = Canvas()) {
        c->Refresh(false);
        c->Update();
    }
}

void CCtfView::OnDraw(wxDC* dc) {
    if (canvasAlive_)
        canvas_->Render(*dc, canvas_->GetClientRect());
}

void CCtfView::PrepareToPaint() {
    model_.RefreshDisplay();
    model_.ComputeAxisScale();
    model_.ClampCursor();
    graph_.SetInputChannel(GetTfSettings()->InputChannel);
}

void CCtfView::OnUpdate(wxView*, wxObject*) {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    CFrCompData& mic = GetMicFrComp();
    model_.SetCompensation(mic.UseForResponses, GetFrCompDbBuffer(), &mic);
    model_.TakeBlock(*doc, *GetTfSettings());
    if (wxWindow* c = Canvas())
        c->Refresh(false);
}

void CCtfView::OnRestartAveraging(wxCommandEvent&) {
    model_.RestartAveraging();
    if (wxWindow* c = Canvas())
        c->SetFocus();
}

void CCtfView::Restyle(bool bw) {
    if (!canvasAlive_)
        return;
    canvas_->SetThickLines(model_.ThickLines() != 0);
    canvas_->SetThickGrid(model_.ThickGrid() != 0);
    if (bw)
        canvas_->UseBwColors();
    else
        canvas_->UseNormalColors();
}

void CCtfView::SetThickStyle(int thickLines, int thickGrid) {
    model_.SetThickLines(thickLines);
    model_.SetThickGrid(thickGrid);
}

void CCtfView::UpdateColors() {
    Restyle(GetIsBWBkgColor() != 0);
    Redraw();
}

void CCtfView::UseBwColors() {
    SetIsBWBkgColor(1);
    Restyle(true);
    Redraw();
}

void CCtfView::UseNormalColors() {
    SetIsBWBkgColor(0);
    Restyle(false);
    Redraw();
}

void CCtfView::StepGraphTop(int d) {
    if (model_.StepGraphTop(d))
        Redraw();
}

void CCtfView::StepGraphRange(int d) {
    if (model_.StepGraphRange(d))
        Redraw();
}

void CCtfView::StepLowFrequency(int d) {
    if (model_.StepLowFrequency(d))
        Redraw();
}

void CCtfView::StepHighFrequency(int d) {
    if (model_.StepHighFrequency(d))
        Redraw();
}

void CCtfView::OnGraphSetup() {
    CCtfViewPar dialog(Canvas() ? Canvas() : GetFrame(), this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    model_.TakeGraphSetup(dialog.Values);
    Restyle(GetIsBWBkgColor() != 0);
    Redraw();
}

void CCtfView::ConvertToImpulseResponse() {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    doc->OnNewDocument();
    doc->SetTitle("Untitled");
    const TfAcquisition& a = model_.Acquisition();
    if (a.N >= 4)
        ConvertSpectrumToImpulseResponse(model_.Spectra().H, a.N,
                                         DualChannelConversion(a.Cal, a.N, int(a.Fs), a.MicInUse, a.Sensitivity,
                                                               model_.AverageCounter(), a.GenType, a.GenVariant),
                                         *doc);
    // A converted response exists nowhere else: closing must ask before it is lost.
    doc->Modify(true);
}

void CCtfView::AcceptDelay(float delayMs) {
    if (DelayHook())
        DelayHook()(delayMs);
}

bool CCtfView::ExportTo(const std::string& path, bool csv) {
    model_.RefreshDisplay();
    if (WriteTfExport(path, model_, csv))
        return true;
    ShowMessage("Can't create the file");
    return false;
}

bool CCtfView::LoadOverlay(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowMessage("Can't create the file");
        return false;
    }
    const bool ok = ReadOvf(DualChannelOverlay(), in);
    model_.ComputeDisplayCurves();
    Redraw();
    return ok;
}

bool CCtfView::SaveOverlay(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !WriteOvf(DualChannelOverlay(), out)) {
        ShowMessage("Can't create the file");
        return false;
    }
    return true;
}

void CCtfView::OnCommand(wxCommandEvent& event) {
    const int id = event.GetId();
    CRtaDoc* doc = Document();
    if (id == ID_CTF_EXPORT_TEXT || id == ID_CTF_EXPORT_CSV) {
        const bool csv = id == ID_CTF_EXPORT_CSV;
        wxFileDialog dialog(GetFrame(), "Export", "", csv ? "tf2.csv" : "tf2.txt",
                            csv ? "CSV Excel Files (*.csv)|*.csv" : "Txt Files (*.txt)|*.txt",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() == wxID_OK)
            ExportTo(dialog.GetPath().utf8_string(), csv);
    } else if (id == ID_CTF_VIEW_TIME_RECORD) {
        if (doc) {
            CAcqViewDlg dialog(GetFrame(), doc);
            dialog.ShowModal();
        }
    } else if (id == ID_CTF_FIT_TOP) {
        model_.FitTop();
        Redraw();
    } else if (id == ID_CTF_COPY) {
        CUserInpStr dialog(GetFrame());
        if (dialog.ShowModal() == wxID_OK && canvasAlive_)
            canvas_->CopyToClipboard(dialog.Request());
        Redraw();
    } else if (id == ID_CTF_BW_BACKGROUND) {
        if (GetIsBWBkgColor())
            UseNormalColors();
        else
            UseBwColors();
    } else if (id >= ID_CTF_AXIS_LIN && id <= ID_CTF_AXIS_LIN + 3) {
        model_.SetAxisType(id - ID_CTF_AXIS_LIN);
        Redraw();
    } else if ((id >= ID_CTF_OCTAVE_1 && id <= ID_CTF_OCTAVE_1 + 5) || id == ID_CTF_OCTAVE_24) {
        static const int kB[] = {1, 2, 3, 6, 9, 12};
        model_.SetSmoothing(id == ID_CTF_OCTAVE_24 ? 24 : kB[id - ID_CTF_OCTAVE_1]);
        Redraw();
    } else if (id >= ID_CTF_UNITS_20UPA && id <= ID_CTF_UNITS_20UPA + 2) {
        model_.SetUnits(id - ID_CTF_UNITS_20UPA);
        Redraw();
    } else if (id == ID_CTF_SET_OVERLAY) {
        if (model_.SetAsOverlay(GetFrCompDbBuffer()))
            Redraw();
    } else if (id == ID_CTF_DELETE_OVERLAY) {
        DualChannelOverlay().Free();
        Redraw();
    } else if (id == ID_CTF_LOAD_OVERLAY) {
        wxFileDialog dialog(GetFrame(), "Load overlay", "", "*.ovf", "Frequency response overlays (*.ovf)|*.ovf",
                            wxFD_OPEN);
        if (dialog.ShowModal() == wxID_OK)
            LoadOverlay(dialog.GetPath().utf8_string());
    } else if (id == ID_CTF_SAVE_OVERLAY) {
        wxFileDialog dialog(GetFrame(), "Save overlay", "", "fr_ovl.ovf",
                            "Frequency response magnitude overlays (*.ovf)|*.ovf", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() == wxID_OK) {
            wxString path = dialog.GetPath();
            if (!path.Lower().EndsWith(".ovf"))
                path += ".ovf";
            SaveOverlay(path.utf8_string());
        }
    } else if (id == ID_CTF_SHOW_DIFFERENCE) {
        AnalyzerSettings& tf = *GetTfSettings();
        tf.DisplayField2 = !tf.DisplayField2;
        model_.SetShowDifference(tf.DisplayField2 != 0);
        Redraw();
    } else if (id == ID_CTF_SET_FIXED_OVERLAY && doc) {
        CDlgScallingTarget dialog(GetFrame());
        if (dialog.ShowModal() == wxID_OK) {
            model_.RefreshDisplay();
            model_.AddFixedOverlay(dialog.Offset, doc->TargetCurves2);
        }
        Redraw();
    } else if (id == ID_CTF_LOAD_TARGET && doc) {
        wxFileDialog dialog(GetFrame(), "Load target curve", "", "", "Target FR files (*.txt;*.frd)|*.txt;*.frd",
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK) {
            CTargetCurveData target;
            if (target.LoadText(dialog.GetPath().utf8_string(), true))
                doc->AddTargetCurve(target.Freq, target.Magnitude, doc->TargetCurves2);
        }
        Redraw();
    } else if (id == ID_CTF_GENERATE_TARGET && doc) {
        CFiltRespDlg dialog(GetFrame());
        if (dialog.ShowModal() == wxID_OK) {
            CTargetCurveData target;
            target.TakeSettings(*GetFilterResponseSettings());
            target.GenerateFilterResponse(1, 50000);
            doc->AddTargetCurve(target.Freq, target.Magnitude, doc->TargetCurves2);
        }
        Redraw();
    } else if (id == ID_CTF_DELETE_ALL_TARGETS && doc) {
        doc->TargetCurves2.clear();
        Redraw();
    } else if (id == ID_CTF_DELETE_LAST_TARGET && doc) {
        if (!doc->TargetCurves2.empty())
            doc->TargetCurves2.pop_back();
        Redraw();
    } else if (id == ID_CTF_CROSS_CORRELATION) {
        CDlgCrossCorr dialog(GetFrame(), this);
        dialog.ShowModal();
        if (dialog.Accepted)
            AcceptDelay(dialog.AcceptedDelayMs);
    } else {
        event.Skip();
    }
}

void CCtfView::OnUpdateCommand(wxUpdateUIEvent& event) {
    const int id = event.GetId();
    if (id == ID_CTF_EXPORT_TEXT || id == ID_CTF_EXPORT_CSV || id == ID_CTF_VIEW_TIME_RECORD ||
        id == ID_CTF_CROSS_CORRELATION)
        event.Enable(!SoundIsInputOpen());
    else if (id == ID_CTF_DELETE_OVERLAY || id == ID_CTF_SAVE_OVERLAY)
        event.Enable(DualChannelOverlay().Exists());
    else if (id == ID_CTF_SHOW_DIFFERENCE)
        event.Check(model_.ShowDifference());
    else if (id == ID_CTF_SET_FIXED_OVERLAY)
        event.Enable(model_.AxisType() == kTfAxisSmoothing || model_.AxisType() == kTfAxisBands);
    else if (id >= ID_CTF_AXIS_LIN && id <= ID_CTF_AXIS_LIN + 3)
        event.Check(model_.AxisType() == id - ID_CTF_AXIS_LIN);
    else if (id >= ID_CTF_OCTAVE_1 && id <= ID_CTF_OCTAVE_1 + 5) {
        static const int kB[] = {1, 2, 3, 6, 9, 12};
        event.Check(model_.Smoothing() == kB[id - ID_CTF_OCTAVE_1]);
    } else if (id == ID_CTF_OCTAVE_24)
        event.Check(model_.Smoothing() == 24);
    else if (id >= ID_CTF_UNITS_20UPA && id <= ID_CTF_UNITS_20UPA + 2)
        event.Check(model_.Units() == id - ID_CTF_UNITS_20UPA);
    else
        event.Skip();
}

void CCtfView::AppendMenus(wxMenuBar* bar) {
    auto* exportMenu = new wxMenu;
    exportMenu->Append(ID_CTF_EXPORT_TEXT, "&ASCII file");
    exportMenu->Append(ID_CTF_EXPORT_CSV, "&CSV file");
    bar->Append(exportMenu, "&Export...");

    auto* overlay = new wxMenu;
    overlay->Append(ID_CTF_SET_OVERLAY, "&Set as overlay\tCtrl+A");
    overlay->Append(ID_CTF_DELETE_OVERLAY, "&Delete overlay");
    overlay->Append(ID_CTF_LOAD_OVERLAY, "&Load overlay");
    overlay->Append(ID_CTF_SAVE_OVERLAY, "Sa&ve overlay");
    overlay->AppendCheckItem(ID_CTF_SHOW_DIFFERENCE, "Show diffe&rence from overlay");
    overlay->AppendSeparator();
    overlay->Append(ID_CTF_SET_FIXED_OVERLAY, "Set as target &Fixed overlay");
    overlay->Append(ID_CTF_LOAD_TARGET, "Load &target curve from .txt file");
    overlay->Append(ID_CTF_GENERATE_TARGET, "&Generate target filter response");
    overlay->Append(ID_CTF_DELETE_ALL_TARGETS, "D&elete all target curves");
    overlay->Append(ID_CTF_DELETE_LAST_TARGET, "Delete l&ast target curve");
    bar->Append(overlay, "&Overlay");

    auto* graph = new wxMenu;
    graph->Append(ID_CTF_COPY, "&Copy\tCtrl+C");
    graph->Append(ID_CTF_BW_BACKGROUND, "&B/W background color\tCtrl+B");
    graph->Append(ID_CTF_FIT_TOP, "&Fit graph top");
    graph->Append(ID_CTF_VIEW_TIME_RECORD, "&View time record");
    graph->Append(ID_CTF_CROSS_CORRELATION, "View &Crosscorrelation /  delay estimation");
    bar->Append(graph, "&Graph");

    auto* axis = new wxMenu;
    const char* axes[] = {"&Lin", "Lo&g", "Octave &Smoothing", "Octave &Bands"};
    for (int i = 0; i < 4; ++i)
        axis->AppendRadioItem(ID_CTF_AXIS_LIN + i, axes[i]);
    axis->AppendSeparator();
    const char* octaves[] = {"1/&1 octave", "1/&2 octave", "1/&3 octave", "1/&6 octave", "1/&9 octave", "1/&12 octave"};
    for (int i = 0; i < 6; ++i)
        axis->AppendCheckItem(ID_CTF_OCTAVE_1 + i, octaves[i]);
    axis->AppendCheckItem(ID_CTF_OCTAVE_24, "1/&24 octave");
    bar->Append(axis, "&Axis");

    auto* units = new wxMenu;
    units->AppendRadioItem(ID_CTF_UNITS_20UPA, "dB re 20 uPa/V");
    units->AppendRadioItem(ID_CTF_UNITS_20UPA + 1, "dB re 20 uPa/2.83V");
    units->AppendRadioItem(ID_CTF_UNITS_20UPA + 2, "dB re 1 Pa/V");
    bar->Append(units, "&Units");
}
