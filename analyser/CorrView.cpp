// analyser/CorrView.cpp — the single-channel transfer-function view: block handling, its
// canvas on the graph-window family, cursor, keys and the commands of its menu.
#include "analyser/CorrView.h"

#include "analyser/CorrExport.h"
#include "analyser/CtfDialogs.h"
#include "analyser/CtfView.h"
#include "analyser/TfConversion.h"
#include "analyser/TfOverlayFile.h"
#include "audio/SoundEngine.h"
#include "core/GraphColors.h"
#include "core/SampleBuffers.h"
#include "core/ViewSettingsRecords.h"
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

#include <algorithm>
#include <ctime>
#include <fstream>

namespace {

bool ProcessBuffersReady() {
    return GetGeneratorWorkBuffer() && GetLeftCaptureBufferUpper() && GetRightCaptureBufferUpper() &&
           GetExcitationBufferUpper();
}

const int kOctaveB[] = {1, 2, 3, 6, 9, 12};

}  // namespace

// The view's window: a member of the graph-window family that draws the response graph and
// forwards mouse and keys to the view.
class CCorrCanvas : public CFrequencyGraphWindow {
public:
    CCorrCanvas(wxWindow* parent, CCorrView* view)
        : CFrequencyGraphWindow(parent, wxID_ANY, &view->graph_), view_(view) {
        Bind(wxEVT_LEFT_DOWN, &CCorrCanvas::OnLeftDown, this);
        Bind(wxEVT_MOTION, &CCorrCanvas::OnMotion, this);
        Bind(wxEVT_LEFT_UP, &CCorrCanvas::OnLeftUp, this);
        Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) { view_->OnGraphSetup(); });
        Bind(wxEVT_KEY_DOWN, &CCorrCanvas::OnKeyDown, this);
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
            view_->Model().KeyUp();
            e.Skip();
        });
        Bind(wxEVT_MOUSEWHEEL, &CCorrCanvas::OnWheel, this);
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
            if (painting_)
                break;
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

    CCorrView* view_;
    bool dragging_ = false;
    bool painting_ = false;
};

wxIMPLEMENT_DYNAMIC_CLASS(CCorrView, wxView);

wxBEGIN_EVENT_TABLE(CCorrView, wxView)
    EVT_MENU(kCmdRestartAveraging, CCorrView::OnRestartAveraging)
    EVT_MENU(ID_CTF_EXPORT_TEXT, CCorrView::OnCommand)
    EVT_MENU(ID_CTF_VIEW_TIME_RECORD, CCorrView::OnCommand)
    EVT_MENU(ID_CTF_FIT_TOP, CCorrView::OnCommand)
    EVT_MENU(ID_CTF_COPY, CCorrView::OnCommand)
    EVT_MENU_RANGE(37530, 37564, CCorrView::OnCommand)
    EVT_MENU_RANGE(37693, 37699, CCorrView::OnCommand)
    EVT_MENU_RANGE(37752, 37926, CCorrView::OnCommand)
    EVT_UPDATE_UI(ID_CTF_EXPORT_TEXT, CCorrView::OnUpdateCommand)
    EVT_UPDATE_UI(ID_CTF_VIEW_TIME_RECORD, CCorrView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(37530, 37564, CCorrView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(37693, 37699, CCorrView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(37752, 37926, CCorrView::OnUpdateCommand)
wxEND_EVENT_TABLE()

// The excitation spectrum is the one the generator left in its work buffer; S, H and M lie
// above sample 0x40000 of the capture and excitation buffers, which neither the capture nor
// the generator reaches at these lengths.
CCorrView::CCorrView()
    : ownArrays_(ProcessBuffersReady() ? 0 : 4 * std::size_t(kTfMaxFftLength), 0.0f),
      arrays_(ownArrays_.empty() ? WorkArrays{GetGeneratorWorkBuffer(), GetLeftCaptureBufferUpper(),
                                              GetRightCaptureBufferUpper(), GetExcitationBufferUpper()}
                                 : WorkArrays{ownArrays_.data(), ownArrays_.data() + kTfMaxFftLength,
                                              ownArrays_.data() + 2 * kTfMaxFftLength,
                                              ownArrays_.data() + 3 * kTfMaxFftLength}),
      model_(GetFour1ViewSettings(), arrays_.X, arrays_.S, arrays_.H, arrays_.M), graph_(&model_, nullptr) {
    model_.SetOverlay(&SingleChannelOverlay());
    model_.RestartAveraging();
}

CCorrView::~CCorrView() {
    if (IViewHost* host = GetViewHost())
        host->DetachViewWindow(this);
    if (canvasAlive_)
        canvasAlive_->Destroy();
}

bool CCorrView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags))
        return false;
    IViewHost* host = GetViewHost();
    if (!host)
        return false;
    SetFrame(host->HostFrame());
    if (CRtaDoc* d = Document()) {
        d->ClearChannelRecords();
        graph_.SetTargets(&d->TargetCurves1);
    }
    canvas_ = new CCorrCanvas(host->HostFrame(), this);
    canvasAlive_ = canvas_;
    Restyle(GetIsBWBkgColor() != 0);
    host->AttachViewWindow(this, canvas_);
    canvas_->SetFocus();
    return true;
}

wxWindow* CCorrView::Canvas() const { return canvasAlive_.get(); }

CRtaDoc* CCorrView::Document() const { return wxDynamicCast(GetDocument(), CRtaDoc); }

void CCorrView::Redraw() {
    if (wxWindow* c = Canvas()) {
        c->Refresh(false);
        c->Update();
    }
}

void CCorrView::OnDraw(wxDC* dc) {
    if (canvasAlive_)
        canvas_->Render(*dc, canvas_->GetClientRect());
}

void CCorrView::PrepareToPaint() {
    model_.SetShowDifference(GetTfSettings()->DisplayField1 != 0);
    model_.RefreshDisplay();
    model_.ComputeAxisScale();
    model_.ClampCursor();
    graph_.SetInputChannel(GetTfSettings()->InputChannel);
}

void CCorrView::OnUpdate(wxView*, wxObject*) {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    CFrCompData& mic = GetMicFrComp();
    model_.SetCompensation(mic.UseForResponses, GetFrCompDbBuffer(), &mic);
    model_.TakeBlock(*doc, *GetTfSettings());
    if (wxWindow* c = Canvas())
        c->Refresh(false);
}

void CCorrView::OnRestartAveraging(wxCommandEvent&) {
    model_.RestartAveraging();
    if (wxWindow* c = Canvas())
        c->SetFocus();
}

void CCorrView::Restyle(bool bw) {
    if (!canvasAlive_)
        return;
    canvas_->SetThickLines(model_.ThickLines() != 0);
    canvas_->SetThickGrid(model_.ThickGrid() != 0);
    if (bw)
        canvas_->UseBwColors();
    else
        canvas_->UseNormalColors();
}

void CCorrView::SetThickStyle(int thickLines, int thickGrid) {
    model_.SetThickLines(thickLines);
    model_.SetThickGrid(thickGrid);
}

void CCorrView::UpdateColors() {
    Restyle(GetIsBWBkgColor() != 0);
    Redraw();
}

void CCorrView::UseBwColors() {
    SetIsBWBkgColor(1);
    Restyle(true);
    Redraw();
}

void CCorrView::UseNormalColors() {
    SetIsBWBkgColor(0);
    Restyle(false);
    Redraw();
}

void CCorrView::StepGraphTop(int d) {
    if (model_.StepGraphTop(d))
        Redraw();
}

void CCorrView::StepGraphRange(int d) {
    if (model_.StepGraphRange(d))
        Redraw();
}

void CCorrView::StepLowFrequency(int d) {
    if (model_.StepLowFrequency(d))
        Redraw();
}

void CCorrView::StepHighFrequency(int d) {
    if (model_.StepHighFrequency(d))
        Redraw();
}

void CCorrView::OnGraphSetup() {
    CCtfViewPar dialog(Canvas() ? Canvas() : GetFrame(),
                       GraphSetupTargetFor(&model_, [this] { UpdateColors(); }, *GetDefaultFour1ViewSettings()));
    if (dialog.ShowModal() != wxID_OK)
        return;
    model_.TakeGraphSetup(dialog.Values);
    Restyle(GetIsBWBkgColor() != 0);
    Redraw();
}

void CCorrView::ConvertToImpulseResponse() {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    // The calibration is the one of the acquisition the document holds; the rate and
    // length are the estimate's own.
    const AnalyzerParams params = doc->Params;
    doc->OnNewDocument();
    doc->SetTitle("Untitled");
    const int n = model_.Acquisition().N;
    if (n >= 4)
        ConvertSpectrumToImpulseResponse(model_.TransferFunction(), n, model_.Conversion(params), *doc);
    // A converted response exists nowhere else: closing must ask before it is lost.
    doc->Modify(true);
}

bool CCorrView::ExportTo(const std::string& path, bool csv) {
    model_.RefreshDisplay();
    if (WriteCorrExport(path, model_, csv))
        return true;
    ShowMessage("Can't create the file");
    return false;
}

bool CCorrView::LoadOverlay(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowMessage("Can't create the file");
        return false;
    }
    const bool ok = ReadOvf(SingleChannelOverlay(), in);
    model_.ComputeDisplayCurves();
    Redraw();
    return ok;
}

bool CCorrView::SaveOverlay(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !WriteOvf(SingleChannelOverlay(), out)) {
        ShowMessage("Can't create the file");
        return false;
    }
    return true;
}

void CCorrView::OnCommand(wxCommandEvent& event) {
    const int id = event.GetId();
    CRtaDoc* doc = Document();
    if (id == ID_CTF_EXPORT_TEXT || id == ID_CTF_EXPORT_CSV) {
        const bool csv = id == ID_CTF_EXPORT_CSV;
        wxFileDialog dialog(GetFrame(), "Export", "", csv ? "tf1.csv" : "tf1.txt",
                            csv ? "CSV Excel file (*.csv)|*.csv" : "Txt Files (*.txt)|*.txt",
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
        model_.SetSmoothing(id == ID_CTF_OCTAVE_24 ? 24 : kOctaveB[id - ID_CTF_OCTAVE_1]);
        Redraw();
    } else if (id >= ID_CTF_UNITS_20UPA && id <= ID_CTF_UNITS_20UPA + 2) {
        model_.SetUnits(id - ID_CTF_UNITS_20UPA);
        Redraw();
    } else if (id == ID_CTF_SET_OVERLAY) {
        if (model_.SetAsOverlay(GetFrCompDbBuffer()))
            Redraw();
    } else if (id == ID_CTF_DELETE_OVERLAY) {
        SingleChannelOverlay().Free();
        Redraw();
    } else if (id == ID_CTF_LOAD_OVERLAY) {
        wxFileDialog dialog(GetFrame(), "Load overlay", "", "*.ovf", "Frequency response overlays (*.ovf)|*.ovf",
                            wxFD_OPEN);
        if (dialog.ShowModal() == wxID_OK)
            LoadOverlay(dialog.GetPath().utf8_string());
    } else if (id == ID_CTF_SAVE_OVERLAY) {
        wxFileDialog dialog(GetFrame(), "Save overlay", "", "fr_ovl.ovf", "Frequency response overlays (*.ovf)|*.ovf",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() == wxID_OK) {
            wxString path = dialog.GetPath();
            if (!path.Lower().EndsWith(".ovf"))
                path += ".ovf";
            SaveOverlay(path.utf8_string());
        }
    } else if (id == ID_CTF_SHOW_DIFFERENCE) {
        AnalyzerSettings& tf = *GetTfSettings();
        tf.DisplayField1 = !tf.DisplayField1;
        model_.SetShowDifference(tf.DisplayField1 != 0);
        Redraw();
    } else if (id == ID_CTF_SET_FIXED_OVERLAY && doc) {
        CDlgScallingTarget dialog(GetFrame());
        if (dialog.ShowModal() == wxID_OK) {
            model_.RefreshDisplay();
            model_.AddFixedOverlay(dialog.Offset, doc->TargetCurves1);
        }
        Redraw();
    } else if (id == ID_CTF_LOAD_TARGET && doc) {
        wxFileDialog dialog(GetFrame(), "Load target curve", "", "", "Target FR files (*.txt;*.frd)|*.txt;*.frd",
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK) {
            CTargetCurveData target;
            if (target.LoadText(dialog.GetPath().utf8_string(), true))
                doc->AddTargetCurve(target.Freq, target.Magnitude, doc->TargetCurves1);
        }
        Redraw();
    } else if (id == ID_CTF_GENERATE_TARGET && doc) {
        CFiltRespDlg dialog(GetFrame());
        if (dialog.ShowModal() == wxID_OK) {
            CTargetCurveData target;
            target.TakeSettings(*GetFilterResponseSettings());
            target.GenerateFilterResponse(1, 50000);
            doc->AddTargetCurve(target.Freq, target.Magnitude, doc->TargetCurves1);
        }
        Redraw();
    } else if (id == ID_CTF_DELETE_ALL_TARGETS && doc) {
        doc->TargetCurves1.clear();
        Redraw();
    } else if (id == ID_CTF_DELETE_LAST_TARGET && doc) {
        if (!doc->TargetCurves1.empty())
            doc->TargetCurves1.pop_back();
        Redraw();
    } else {
        event.Skip();
    }
}

void CCorrView::OnUpdateCommand(wxUpdateUIEvent& event) {
    const int id = event.GetId();
    if (id == ID_CTF_EXPORT_TEXT || id == ID_CTF_EXPORT_CSV || id == ID_CTF_VIEW_TIME_RECORD)
        event.Enable(!SoundIsInputOpen());
    else if (id == ID_CTF_CROSS_CORRELATION)
        event.Enable(false); // the cross-correlation belongs to the dual-channel measurement
    else if (id == ID_CTF_DELETE_OVERLAY || id == ID_CTF_SAVE_OVERLAY)
        event.Enable(SingleChannelOverlay().Exists());
    else if (id == ID_CTF_SHOW_DIFFERENCE)
        event.Check(GetTfSettings()->DisplayField1 != 0);
    else if (id == ID_CTF_SET_FIXED_OVERLAY)
        event.Enable(model_.OctaveAxis());
    else if (id >= ID_CTF_AXIS_LIN && id <= ID_CTF_AXIS_LIN + 3)
        event.Check(model_.AxisType() == id - ID_CTF_AXIS_LIN);
    else if (id >= ID_CTF_OCTAVE_1 && id <= ID_CTF_OCTAVE_1 + 5)
        event.Check(model_.Smoothing() == kOctaveB[id - ID_CTF_OCTAVE_1]);
    else if (id == ID_CTF_OCTAVE_24)
        event.Check(model_.Smoothing() == 24);
    else if (id >= ID_CTF_UNITS_20UPA && id <= ID_CTF_UNITS_20UPA + 2)
        event.Check(model_.Units() == id - ID_CTF_UNITS_20UPA);
    else
        event.Skip();
}
