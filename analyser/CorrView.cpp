// analyser/CorrView.cpp — the single-channel transfer-function view: block handling, what its
// canvas asks of it, and the commands of its menu.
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
#include "platform/UserMessages.h"

#include <wx/filedlg.h>

#include <fstream>

namespace {

bool ProcessBuffersReady() {
    return GetGeneratorWorkBuffer() && GetLeftCaptureBufferUpper() && GetRightCaptureBufferUpper() &&
           GetExcitationBufferUpper();
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CCorrView, CLiveFrequencyView);

wxBEGIN_EVENT_TABLE(CCorrView, CLiveFrequencyView)
    EVT_MENU(ID_CTF_EXPORT_TEXT, CCorrView::OnCommand)
    EVT_MENU(ID_CTF_FIT_TOP, CCorrView::OnCommand)
    EVT_MENU_RANGE(37530, 37564, CCorrView::OnCommand)
    EVT_MENU_RANGE(37693, 37699, CCorrView::OnCommand)
    EVT_MENU_RANGE(37752, 37926, CCorrView::OnCommand)
    EVT_UPDATE_UI(ID_CTF_EXPORT_TEXT, CCorrView::OnUpdateCommand)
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

void CCorrView::AttachDocument(CRtaDoc& doc) {
    doc.ClearChannelRecords();
    graph_.SetTargets(&doc.TargetCurves1);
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

void CCorrView::SetThickStyle(int thickLines, int thickGrid) {
    model_.SetThickLines(thickLines);
    model_.SetThickGrid(thickGrid);
}

bool CCorrView::StepModel(LiveStep step, int d) {
    switch (step) {
    case LiveStep::Top: return model_.StepGraphTop(d);
    case LiveStep::Range: return model_.StepGraphRange(d);
    case LiveStep::LowFrequency: return model_.StepLowFrequency(d);
    case LiveStep::HighFrequency: return model_.StepHighFrequency(d);
    }
    return false;
}

LiveCopyHeader CCorrView::CopyHeader() const { return {model_.CopyHeaderText(), "%Y-%m-%d  %H:%M:%S", true}; }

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
    if (id == ID_CTF_EXPORT_TEXT || id == ID_CTF_EXPORT_CSV)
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
    else if (OctaveOfCommand(id) != 0)
        event.Check(model_.Smoothing() == OctaveOfCommand(id));
    else if (id >= ID_CTF_UNITS_20UPA && id <= ID_CTF_UNITS_20UPA + 2)
        event.Check(model_.Units() == id - ID_CTF_UNITS_20UPA);
    else
        event.Skip();
}
