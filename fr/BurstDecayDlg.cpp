// fr/BurstDecayDlg.cpp — the burst decay window, its view and its command.
#include "fr/BurstDecayDlg.h"

#include "core/ViewSettingsRecords.h"
#include "fr/BurstDecayGraph.h"
#include "fr/BurstSetup.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"

#include <wx/progdlg.h>

#include <algorithm>
#include <memory>

namespace {

// Takes the selected part of an impulse response from the command to a drawn burst decay. The
// command runs the setup, picks the stretch and passes it as a BurstDecayInput to the dialog,
// whose view computes the table while a progress window is shown. Table, Options and BeforeDraw
// then work from that kept result. The setup's parameters are read from the shared burst decay
// settings at the time of computing, so they must be in place before Compute runs.
constexpr int kMinBurstStretch = 256;
constexpr const char* kWaitText = "Wait few seconds\n\nfor burst response calculation!";

// The progress window of the computation: no cancel button, the computation is not
// interrupted.
class ProgressWindow : public BurstProgress {
public:
    // The range of 1 is a placeholder until the computation reports its frequency count through
    // SetRange.
    explicit ProgressWindow(wxWindow* parent)
        : dialog_("Progress", kWaitText, 1, parent, wxPD_APP_MODAL | wxPD_AUTO_HIDE) {}
    void SetRange(int low, int high) override {
        low_ = low;
        // An empty grid reports a range of 0, which is raised to 1 so that the bar has a length.
        dialog_.SetRange(std::max(high - low, 1));
        value_ = 0;
    }
    void SetText(const std::string& text) override { dialog_.Update(value_, wxString::FromUTF8(text)); }
    void StepIt() override {
        // The value is held at the range, since wxProgressDialog does not accept one above its
        // maximum.
        value_ = std::min(value_ + 1, dialog_.GetRange());
        dialog_.Update(value_);
    }

private:
    wxProgressDialog dialog_;
    int low_ = 0;
    int value_ = 0;
};

WaterfallDialogSettings BurstDialogSettings() {
    BurstDecaySettings& s = *GetBurstDecaySettings();
    WaterfallDialogSettings d;
    // These are pointers into the settings record, not copies, so whatever is written through them
    // lands in the settings.
    d.drawMode = &s.DrawMode;
    d.palette = &s.ColorPalette;
    d.contoured = &s.ContouredColors;
    d.colored = &s.ColoredWaterfall;
    d.sonogramGrid = &s.ShowSonogramGrid;
    d.thickGrid = &s.ThickGrid;
    d.thickLines = &s.ThickLines;
    // The names and the view modes below are paired by position; a change to one list needs the
    // same change in the other.
    d.modes = {"Waterfall_F", "Waterfall_P", "Sonogram"};
    d.viewModes = {kWaterfallByFrequency, kWaterfallByPeriods, kWaterfallSonogram};
    return d;
}

}  // namespace

CBurstDecayView::CBurstDecayView(wxWindow* parent, wxWindowID id, const BurstDecayInput& input)
    : CWaterfallWindow(parent, id), input_(input) {}

void CBurstDecayView::Compute(BurstProgress* progress) {
    const BurstDecaySettings& s = *GetBurstDecaySettings();
    ComputeBurstDecay(result_, input_.samples, input_.count, input_.sampleRate, s.LowFr, s.HighFr, s.NumPeriods,
                      s.StepsPerPeriod, s.Resolution, s.FrAxisRes, s.UseFrComp != 0, progress);
    // Normalising directly after the computation puts the peak at 0 dB before anything is drawn
    // from the result.
    result_.NormalizeToPeak();
    // An empty grid has no first or last frequency: the axes stand without limits.
    fLow_ = result_.numFrequencies > 0 ? result_.frequencies.front() : 0.0f;
    fHigh_ = result_.numFrequencies > 0 ? result_.frequencies.back() : 0.0f;
    Refresh(false);
}

WaterfallTable CBurstDecayView::Table() const { return BurstDecayTable(result_); }

WaterfallOptions CBurstDecayView::Options() const {
    WaterfallOptions o = CommonOptions();
    SetBurstDecayOptions(o, Mode(), result_, fLow_, fHigh_, input_.gated, input_.count, input_.sampleRate);
    return o;
}

void CBurstDecayView::BeforeDraw() {
    if (Mode() == kWaterfallByPeriods && result_.numFrequencies > 0)
        RoundFrequencyLimits(&fLow_, &fHigh_);
}

CBurstDecayDlg::CBurstDecayDlg(wxWindow* parent, const std::string& documentTitle, const BurstDecayInput& input)
    : CWaterfallHostDialog(parent, kDialogId, "Burst Decay", IDC_BD_GRAPH, BurstDialogSettings()),
      view_(new CBurstDecayView(this, wxID_ANY, input)), documentTitle_(documentTitle) {
    SetView(view_);
    view_->SetFileName(documentTitle);
}

void CBurstDecayDlg::ComputeView() {
    // The progress window lives only for this call and closes when it goes out of scope.
    ProgressWindow progress(this);
    view_->Compute(&progress);
}

wxString CBurstDecayDlg::Caption() const {
    return wxString::Format("Burst Decay  (%s)", wxString::FromUTF8(documentTitle_));
}

float CBurstDecayDlg::InitialRange() const { return GetBurstDecaySettings()->DbRange; }

void RunBurstDecayCommand(CPirView* view) {
    CRtaDoc* doc = view ? view->Document() : nullptr;
    if (!doc || !doc->Samples)
        return;
    CBurstSetup setup(view->Canvas());
    if (setup.ShowModal() != wxID_OK)
        return;
    BurstDecaySettings& s = *GetBurstDecaySettings();
    // The slice count is derived after OK, once the setup's final periods and steps are known: 20
    // periods of 4 steps make 80 slices.
    s.SliceCount = s.NumPeriods * s.StepsPerPeriod;
    const AnalysedStretch stretch =
        SelectAnalysedStretch(view->Model().Count(), view->ResponseCursor(), view->ResponseMarker());
    // The count includes both ends, so a cursor and marker 255 samples apart just pass.
    if (stretch.count < kMinBurstStretch) {
        ShowMessage("Gated time series length < 256!");
        return;
    }
    BurstDecayInput input;
    // The input points into the document's own buffer without a copy, so the samples must stay in
    // place until the modal window has closed.
    input.samples = doc->Samples + stretch.start;
    input.count = stretch.count;
    input.sampleRate = static_cast<float>(doc->Header.SampleRate);
    input.gated = stretch.gated;
    CBurstDecayDlg dialog(view->Canvas(), doc->GetUserReadableName().utf8_string(), input);
    dialog.ShowModal();
}
