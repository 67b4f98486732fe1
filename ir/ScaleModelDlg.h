// ir/ScaleModelDlg.h — "Scale model" (dialog 296): the model's and the target's air, the
// scale and the air-absorption compensation of the scale-model conversion.
#pragma once

#include "core/MeterSettingsRecords.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxTextCtrl;

class CScaleModelDlg : public wxDialog {
public:
    enum : int { kDialogId = 296, IDC_COMPENSATE = 1555, IDC_ESTIMATE_DISTANCE = 1562 };

    // A copy of the scale-model settings; OK writes every field back, Cancel none.
    explicit CScaleModelDlg(wxWindow* parent = nullptr);

    wxTextCtrl* Edit(int control) const;
    wxCheckBox* Compensate() const { return compensate_; }
    wxCheckBox* EstimateDistance() const { return estimateDistance_; }

    // OK's check and store, also called by tests: false (the refusal shown, the dialog
    // open) when an edit is refused.
    bool TryOk();

private:
    void OnOK(wxCommandEvent& event);

    ScaleModelSettings values_;
    wxTextCtrl* edits_[6] = {};
    wxCheckBox* compensate_ = nullptr;
    wxCheckBox* estimateDistance_ = nullptr;
};
