// fr/CsdDlg.cpp — the cumulative spectral decay window, its view and its command.
#include "fr/CsdDlg.h"

#include "core/ViewSettingsRecords.h"
#include "fr/BurstDecay.h"
#include "fr/CsdGraph.h"
#include "fr/CsdSetup.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"

namespace {

// Carries the cumulative spectral decay command from the impulse response view to the finished
// window. RunCsdCommand sets the analysis kind, shows the setup, stores its values, picks the
// stretch of samples and packs it all into CsdParams for a modal CsdDlg. The dialog's CsdView
// holds the model, which reads the document's samples when UpdateTable computes the rows; Table
// and Options then describe the result for drawing. CsdDialogSettings hands over pointers into the
// settings record, and its modes and viewModes match by position.
WaterfallDialogSettings CsdDialogSettings() {
    CsdSettings& s = *GetCsdSettings();
    WaterfallDialogSettings d;
    d.drawMode = &s.DrawMode;
    d.palette = &s.PaletteType;
    d.contoured = &s.ContouredColors;
    d.colored = &s.ColoredWaterfall;
    d.sonogramGrid = &s.ShowSonogramGrid;
    d.thickGrid = &s.ThickGrid;
    d.thickLines = &s.ThickLines;
    d.modes = {"Waterfall", "Sonogram"};
    d.viewModes = {kWaterfallByFrequency, kWaterfallSonogram};
    return d;
}

}  // namespace

CsdView::CsdView(wxWindow* parent, wxWindowID id, const CsdParams& params, bool shortData)
    : CWaterfallWindow(parent, id), params_(params), model_(params), shortData_(shortData) {}

// Refresh only queues a repaint, so the rows are complete before they are drawn.
void CsdView::UpdateTable() {
    model_.Compute();
    Refresh(false);
}

WaterfallTable CsdView::Table() const { return CsdTable(model_); }

WaterfallOptions CsdView::Options() const {
    WaterfallOptions o = CommonOptions();
    SetCsdOptions(o, Mode() == kWaterfallSonogram, model_, params_, shortData_);
    return o;
}

// The view is created as a child of this dialog, which is why the base is constructed first and
// receives the view afterwards through SetView.
CsdDlg::CsdDlg(wxWindow* parent, const std::string& documentTitle, const CsdParams& params, bool shortData)
    : CWaterfallHostDialog(parent, kDialogId, "Cumulative Spectral Decay", IDC_CSD_GRAPH, CsdDialogSettings()),
      view_(new CsdView(this, wxID_ANY, params, shortData)), documentTitle_(documentTitle) {
    SetView(view_);
    view_->SetFileName(documentTitle);
}

wxString CsdDlg::Caption() const {
    const wxString title = wxString::FromUTF8(documentTitle_);
    return view_->Params().analysisKind == kCsdStf ? wxString::Format("Cumulative STF Spectrum (%s)", title)
                                                   : wxString::Format("Cumulative Spectral Decay  (%s)", title);
}

float CsdDlg::InitialRange() const { return GetCsdSettings()->DbRange; }

void RunCsdCommand(CPirView* view) {
    CRtaDoc* doc = view ? view->Document() : nullptr;
    if (!doc || !doc->Samples)
        return;
    CsdSettings& s = *GetCsdSettings();
    // Set before the setup is built, because its constructor reads the settings to preselect the
    // analysis.
    s.AnalysisKind = doc->Header.RecordKind == 0 ? kCsdStf : kCsdDecay;
    CCSDsetup setup(view->Canvas());
    if (setup.ShowModal() != wxID_OK)
        return;
    const CsdSetupValues& values = setup.Values();
    values.Store(s);
    const float sampleRate = static_cast<float>(doc->Header.SampleRate);
    // Must follow Store, so that the limit worked out for this sample rate is the one left in
    // HighFr.
    s.HighFr = CsdMaxFrequencyFor(values.maxFrequency, sampleRate);
    const AnalysedStretch stretch =
        SelectAnalysedStretch(view->Model().Count(), view->ResponseCursor(), view->ResponseMarker());
    // An FFT length of 256 needs at least 128 samples; the model fills the rest of a block with
    // zeros.
    if (stretch.count < s.FftLength / 2) {
        ShowMessage("Gated time series length < fft_length/2!");
        return;
    }
    CsdParams p;
    p.maxSlices = s.MaxSlices;
    p.shift = s.Shift;
    p.fftLength = s.FftLength;
    p.riseTimeMs = s.RiseTime;
    p.maxFrequency = s.HighFr;
    p.logFrAxis = s.LogFrAxis != 0;
    p.smooth = s.Smoothing != 0;
    p.smoothingRes = s.SmoothingRes;
    p.useFrComp = s.UseFrComp != 0;
    p.analysisKind = s.AnalysisKind;
    p.sampleRate = sampleRate;
    // A pointer into the document's buffer, not a copy: the buffer must stay in place while the
    // dialog is open.
    p.samples = doc->Samples + stretch.start;
    p.sampleCount = stretch.count;
    // With a shift of 2, 60 blocks and an FFT length of 256, fewer than 376 samples count as
    // short.
    const bool shortData = stretch.count < s.Shift * s.MaxSlices + s.FftLength;
    CsdDlg dialog(view->Canvas(), doc->GetUserReadableName().utf8_string(), p, shortData);
    dialog.ShowModal();
}
