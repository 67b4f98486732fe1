// analyser/CtfView.cpp — the dual-channel transfer-function view: block handling, what its
// canvas asks of it, and the commands of its menu.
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
#include "analyser/LiveFrequencyCanvas.h"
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

wxIMPLEMENT_DYNAMIC_CLASS(CCtfView, CLiveFrequencyView);

wxBEGIN_EVENT_TABLE(CCtfView, CLiveFrequencyView)
    EVT_MENU(ID_CTF_EXPORT_TEXT, CCtfView::OnCommand)
    EVT_MENU(ID_CTF_FIT_TOP, CCtfView::OnCommand)
    EVT_MENU_RANGE(37530, 37564, CCtfView::OnCommand)
    EVT_MENU_RANGE(37693, 37699, CCtfView::OnCommand)
    EVT_MENU_RANGE(37752, 37926, CCtfView::OnCommand)
    EVT_UPDATE_UI(ID_CTF_EXPORT_TEXT, CCtfView::OnUpdateCommand)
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

void CCtfView::SetChannelDelayHook(std::function<void(float)> hook) { DelayHook() = std::move(hook); }

const std::function<void(float)>& CCtfView::ChannelDelayHook() { return DelayHook(); }

void CCtfView::AttachDocument(CRtaDoc& doc) {
    doc.ClearChannelRecords();
    graph_.SetTargets(&doc.TargetCurves2);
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

void CCtfView::SetThickStyle(int thickLines, int thickGrid) {
    model_.SetThickLines(thickLines);
    model_.SetThickGrid(thickGrid);
}

bool CCtfView::StepModel(LiveStep step, int d) {
    switch (step) {
    case LiveStep::Top: return model_.StepGraphTop(d);
    case LiveStep::Range: return model_.StepGraphRange(d);
    case LiveStep::LowFrequency: return model_.StepLowFrequency(d);
    case LiveStep::HighFrequency: return model_.StepHighFrequency(d);
    }
    return false;
}

LiveCopyHeader CCtfView::CopyHeader() const { return {model_.CopyHeaderText(), "%Y-%m-%d  %H:%M:%S", true}; }

void CCtfView::DrawOverGraph(wxDC& dc, CLiveFrequencyCanvas& canvas) {
    const IntRect plot = graph_.Plot();
    dc.SetFont(canvas.PaintFont());
    for (const CtfGraphModel::StripLabel& l : graph_.StripLabels()) {
        const wxString text = wxString::FromUTF8(l.text);
        const wxSize size = dc.GetTextExtent(text);
        const int y = l.y - size.y / 2;
        if (l.insidePlot) {
            dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
            dc.SetTextBackground(ToWxColour(canvas.GraphBkg()));
            dc.SetTextForeground(canvas.Pens().plot3.GetColour());
            dc.DrawText(text, plot.right - 1 - 5 - size.x, y);
        } else {
            dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            dc.SetTextForeground(ToWxColour(canvas.LabelText()));
            dc.DrawText(text, plot.right + 2, y);
        }
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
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
    } else if (id == ID_CTF_FIT_TOP) {
        model_.FitTop();
        Redraw();
    } else if (id >= ID_CTF_AXIS_LIN && id <= ID_CTF_AXIS_LIN + 3) {
        model_.SetAxisType(id - ID_CTF_AXIS_LIN);
        Redraw();
    } else if (OctaveOfCommand(id) != 0) {
        model_.SetSmoothing(OctaveOfCommand(id));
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
    if (id == ID_CTF_EXPORT_TEXT || id == ID_CTF_EXPORT_CSV || id == ID_CTF_CROSS_CORRELATION)
        event.Enable(!SoundIsInputOpen());
    else if (id == ID_CTF_DELETE_OVERLAY || id == ID_CTF_SAVE_OVERLAY)
        event.Enable(DualChannelOverlay().Exists());
    else if (id == ID_CTF_SHOW_DIFFERENCE)
        event.Check(model_.ShowDifference());
    else if (id == ID_CTF_SET_FIXED_OVERLAY)
        event.Enable(model_.AxisType() == kTfAxisSmoothing || model_.AxisType() == kTfAxisBands);
    else if (id >= ID_CTF_AXIS_LIN && id <= ID_CTF_AXIS_LIN + 3)
        event.Check(model_.AxisType() == id - ID_CTF_AXIS_LIN);
    else if (OctaveOfCommand(id) != 0)
        event.Check(model_.Smoothing() == OctaveOfCommand(id));
    else if (id >= ID_CTF_UNITS_20UPA && id <= ID_CTF_UNITS_20UPA + 2)
        event.Check(model_.Units() == id - ID_CTF_UNITS_20UPA);
    else
        event.Skip();
}

void CCtfView::AppendMenus(wxMenuBar* bar) {
    AppendPrintCommands(bar);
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

    AppendAxisMenu(bar);

    auto* units = new wxMenu;
    units->AppendRadioItem(ID_CTF_UNITS_20UPA, "dB re 20 uPa/V");
    units->AppendRadioItem(ID_CTF_UNITS_20UPA + 1, "dB re 20 uPa/2.83V");
    units->AppendRadioItem(ID_CTF_UNITS_20UPA + 2, "dB re 1 Pa/V");
    bar->Append(units, "&Units");
}
