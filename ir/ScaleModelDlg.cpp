// ir/ScaleModelDlg.cpp — the scale-model settings dialog.
#include "ir/ScaleModelDlg.h"

#include "ir/ScaleModelEdits.h"
#include "ui/EditRefusal.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Index of each control in kScaleModelEdits.
int EditIndex(int control) {
    for (int i = 0; i < 6; ++i)
        if (kScaleModelEdits[i].control == control)
            return i;
    // An id outside the table gives -1, which Edit() turns into a null pointer.
    return -1;
}

}  // namespace

CScaleModelDlg::CScaleModelDlg(wxWindow* parent)
    : wxDialog(parent, kDialogId, "Scale model"), values_(*GetScaleModelSettings()) {
    // Edits are created in table order, so edits_[i] always belongs to kScaleModelEdits[i]. That
    // order is not the order of ids: 1560 sits at index 2, so Edit(1558) finds index 3.
    for (int i = 0; i < 6; ++i)
        edits_[i] = new wxTextCtrl(this, kScaleModelEdits[i].control,
                                   ScaleModelEditText(values_.*kScaleModelEdits[i].field));
    compensate_ = new wxCheckBox(this, IDC_COMPENSATE, "Compensate air absorption");
    compensate_->SetValue(values_.CompensateAirAbsorption != 0);
    estimateDistance_ = new wxCheckBox(this, IDC_ESTIMATE_DISTANCE, "Estimate distance from \n2Ch measurement");
    estimateDistance_->SetValue(values_.EstimateDistance != 0);

    // Rows look their edit up by control id, so the screen layout can change without touching the
    // table order. The edits must already exist when a row is built.
    auto row = [this](wxSizer* box, const char* label, int control) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(new wxStaticText(this, wxID_ANY, label), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        line->Add(Edit(control), 0);
        box->Add(line, 0, wxEXPAND | wxALL, 4);
    };
    auto* model = new wxStaticBoxSizer(wxVERTICAL, this, "Model state");
    row(model, "Temperature (C)", 1556);
    row(model, "Humidity (%)", 1557);
    auto* target = new wxStaticBoxSizer(wxVERTICAL, this, "Target state");
    row(target, "Temperature (C)", 1558);
    row(target, "Humidity (%)", 1559);
    auto* scaling = new wxStaticBoxSizer(wxVERTICAL, this, "Scaling");
    row(scaling, "1 :", 1560);
    auto* states = new wxBoxSizer(wxHORIZONTAL);
    states->Add(model, 1, wxEXPAND | wxRIGHT, 6);
    states->Add(target, 1, wxEXPAND);

    auto* distance = new wxBoxSizer(wxVERTICAL);
    row(distance, "Ref. distance (m)", 1561);
    distance->Add(estimateDistance_, 0, wxALL, 4);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewOkButton(this), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(states, 0, wxEXPAND | wxALL, 10);
    top->Add(scaling, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    top->Add(compensate_, 0, wxALL, 10);
    top->Add(distance, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    // This handler takes OK over from wxDialog, so a refused edit can keep the dialog open. Cancel
    // is left to wxDialog's own handling and stores nothing.
    Bind(wxEVT_BUTTON, &CScaleModelDlg::OnOK, this, wxID_OK);
}

wxTextCtrl* CScaleModelDlg::Edit(int control) const {
    const int index = EditIndex(control);
    return index >= 0 ? edits_[index] : nullptr;
}

bool CScaleModelDlg::TryOk() {
    std::string texts[6];
    for (int i = 0; i < 6; ++i)
        texts[i] = edits_[i]->GetValue().utf8_string();
    std::string message;
    // The returned index counts in table order and so picks the edit directly. On a refusal
    // values_ is unchanged too, because the reader fills a copy and assigns it only after all six
    // texts pass.
    const int refused = ReadScaleModelEdits(texts, &values_, &message);
    if (refused >= 0) {
        RefuseEdit(edits_[refused], message);
        return false;
    }
    // The check boxes cannot be refused, so they are read only once the numbers are accepted. The
    // shared settings are then replaced in one assignment.
    values_.CompensateAirAbsorption = compensate_->GetValue() ? 1 : 0;
    values_.EstimateDistance = estimateDistance_->GetValue() ? 1 : 0;
    *GetScaleModelSettings() = values_;
    return true;
}

// EndDialog ends a modal run with the code and merely hides a dialog shown modeless.
void CScaleModelDlg::OnOK(wxCommandEvent&) {
    if (TryOk())
        EndDialog(wxID_OK);
}
