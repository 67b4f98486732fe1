// room/SpatialAcParDlg.cpp — spatial parameters of a stored response pair.
#include "room/SpatialAcParDlg.h"

#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"
#include "room/SpatialMeasureDlg.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/sizer.h>

// Estimates spatial parameters from a document's response and its overlay, on top of a table
// dialog that supplies the results and their mode. The constructor creates the button before the
// table controls that place it, then calls OnModeChanged once so that its label fits the initial
// mode. OpenSpatialParameters chooses this dialog when an overlay is stored and the measuring
// dialog otherwise.
CSpatialAcParDlg::CSpatialAcParDlg(wxWindow* parent, const CRtaDoc* document)
    : CSpatialTableDlg(parent, kDialogId, "Spatial acoustical parameters"), document_(document) {
    estimate_ = new wxButton(this, IDC_SPATIAL_ESTIMATE, "Estimate IACC");
    estimate_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Estimate(); });
    wxSizer* table = CreateTableControls(
        "Estimate IACC - both PIRs have to be recorded with omnidirectional microphones in binaural positions.",
        "Estimate LF (LFC) - overlay PIR has to be recorded with bidirectional (figure-of-eight) microphone \n"
        " while current PIR has to be recorded with omnidirectional microphone.",
        estimate_);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(table, 1, wxEXPAND | wxALL, 6);
    top->Add(NewOkButton(this), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    OnModeChanged();
    CentreOnParent();
}

void CSpatialAcParDlg::OnModeChanged() {
    // Mode 1 is IACC; every other mode is labelled as LF.
    estimate_->SetLabel(Results().Mode == 1 ? "Estimate IACC" : "Estimate LF");
}

void CSpatialAcParDlg::Estimate() {
    if (!document_ || !document_->OverlaySamples)
        return;
    // The pair is checked before the estimate, so a refused pair leaves the table as it was and
    // the user reads the reason.
    const std::string refusal = StoredPairRefusal(document_->Header, document_->OverlayHeader);
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    // Current response first (left ear or omnidirectional), overlay second.
    if (Results().Estimate(document_->Samples, document_->Header, document_->OverlaySamples,
                           document_->OverlayHeader))
        ShowTable();
}

void OpenSpatialParameters(CPirView* view) {
    const CRtaDoc* document = view->Document();
    // A view without a document also leads to the measuring dialog.
    if (document && document->OverlaySamples) {
        CSpatialAcParDlg dialog(view->Canvas(), document);
        dialog.ShowModal();
    } else {
        CSpatialMeasureDlg dialog(view->Canvas());
        dialog.ShowModal();
    }
}
