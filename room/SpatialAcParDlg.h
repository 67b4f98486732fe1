// room/SpatialAcParDlg.h — "Spatial acoustical parameters" (dialog 275): IACC or LF / LFC
// of the document's response and its overlay response, in a table with its exports; and
// the view's command that opens it or the spatial measurement.
#pragma once

#include "room/SpatialTableDlg.h"

class CPirView;
class CRtaDoc;
class wxButton;

class CSpatialAcParDlg : public CSpatialTableDlg {
public:
    enum : int { kDialogId = 275 };
    CSpatialAcParDlg(wxWindow* parent, const CRtaDoc* document);

    wxButton* EstimateButton() const { return estimate_; }
    // "Estimate": the pair's refusal, or the mode's calculation into the table.
    void Estimate();

private:
    void OnModeChanged() override;

    const CRtaDoc* document_;
    wxButton* estimate_ = nullptr;
};

// With an overlay response in the view's document the stored pair's window, otherwise the
// spatial measurement.
void OpenSpatialParameters(CPirView* view);
