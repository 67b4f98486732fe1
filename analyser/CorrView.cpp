// analyser/CorrView.cpp — the single-channel transfer-function view: block handling, what its
// canvas asks of it, and the commands of its menu.
#include "analyser/CorrView.h"

#include "analyser/CorrExport.h"
#include "analyser/CtfDialogs.h"
#include "analyser/CtfView.h"
#include "analyser/TfConversion.h"
#include "analyser/TfOverlayFile.h"
#include "core/GraphColors.h"
#include "core/SampleBuffers.h"
#include "core/ViewSettingsRecords.h"
#include "fr/FrCompData.h"
#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"

namespace {

bool CorrBuffersReady() {
    return GetGeneratorWorkBuffer() && GetLeftCaptureBufferUpper() && GetRightCaptureBufferUpper() &&
           GetExcitationBufferUpper();
}

const TfViewCommandTexts kCorrTexts{"tf1", "CSV Excel file (*.csv)|*.csv", "Frequency response overlays (*.ovf)|*.ovf",
                                    &SingleChannelOverlay, &AnalyzerSettings::DisplayField1,
                                    &RtaDocData::TargetCurves1};

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CCorrView, CTfCommandView);

// The excitation spectrum is the one the generator left in its work buffer; S, H and M lie
// above sample 0x40000 of the capture and excitation buffers, which neither the capture nor
// the generator reaches at these lengths.
CCorrView::CCorrView()
    : CTfCommandView(kCorrTexts),
      ownArrays_(CorrBuffersReady() ? 0 : 4 * std::size_t(kTfMaxFftLength), 0.0f),
      arrays_(ownArrays_.empty() ? WorkArrays{GetGeneratorWorkBuffer(), GetLeftCaptureBufferUpper(),
                                              GetRightCaptureBufferUpper(), GetExcitationBufferUpper()}
                                 : WorkArrays{ownArrays_.data(), ownArrays_.data() + kTfMaxFftLength,
                                              ownArrays_.data() + 2 * kTfMaxFftLength,
                                              ownArrays_.data() + 3 * kTfMaxFftLength}),
      model_(GetFour1ViewSettings(), arrays_.X, arrays_.S, arrays_.H, arrays_.M), graph_(&model_, nullptr) {
    Bind(model_, graph_);
    model_.SetOverlay(&SingleChannelOverlay());
    model_.RestartAveraging();
}

void CCorrView::PrepareToPaint() {
    model_.SetShowDifference(GetTfSettings()->DisplayField1 != 0);
    CTfCommandView::PrepareToPaint();
}

void CCorrView::TakeBlock(CRtaDoc& doc) { model_.TakeBlock(doc, *GetTfSettings()); }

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

bool CCorrView::OnOwnUpdate(wxUpdateUIEvent& event) {
    const int id = event.GetId();
    if (id == ID_CTF_CROSS_CORRELATION)
        event.Enable(false); // the cross-correlation belongs to the dual-channel measurement
    else if (id == ID_CTF_SHOW_DIFFERENCE)
        event.Check(GetTfSettings()->DisplayField1 != 0);
    else
        return false;
    return true;
}
