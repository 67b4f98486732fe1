// dunx/CableCompDlg.h — dialog 168 "Cable Impedance Compensation": the measuring cable's
// resistance and inductance and whether they are taken off every measured impedance.
#pragma once

#include "impedance/SetupDialogModels.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxTextCtrl;

namespace dunx {

enum CableCompCommand : int { ID_CABLE_COMPENSATION = 40012 };

class CDlgCableComp : public wxDialog {
public:
    enum Control : int {
        IDD = 168,
        IDC_CABLE_SUBTRACT = 1118,
        IDC_CABLE_RESISTANCE = 1125,
        IDC_CABLE_INDUCTANCE = 1126,
    };

    // Opens with the cable compensation settings; OK stores into them, Cancel leaves them.
    explicit CDlgCableComp(wxWindow* parent);

    wxTextCtrl* Edit(CableEdit edit) const { return edits_[std::size_t(edit)]; }
    wxCheckBox* SubtractBox() const { return subtract_; }
    void OnOK(wxCommandEvent& event);

private:
    std::array<wxTextCtrl*, kCableEditCount> edits_{};
    wxCheckBox* subtract_ = nullptr;
};

}  // namespace dunx
