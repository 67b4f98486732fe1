// dunx/DlgTargetOffset.h — dialog 166 "Target Offset": the ohms added to a new target
// curve's magnitudes and whether it keeps the phases.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxTextCtrl;

namespace dunx {

enum TargetOffsetControl : int {
    IDC_TARGET_SAVE_PHASE = 1118,
    IDC_TARGET_OFFSET = 1119,
};

class CDlgTargetOffset : public wxDialog {
public:
    explicit CDlgTargetOffset(wxWindow* parent);

    // Read after OK; a Cancel leaves offset 0 without phases.
    float Offset = 0;
    bool SavePhase = false;

    void OnOK(wxCommandEvent& event);
    wxTextCtrl* OffsetEdit() const { return offset_; }
    wxCheckBox* SavePhaseBox() const { return savePhase_; }

private:
    wxTextCtrl* offset_ = nullptr;
    wxCheckBox* savePhase_ = nullptr;
};

}  // namespace dunx
