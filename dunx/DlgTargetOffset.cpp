// dunx/DlgTargetOffset.cpp — the offset edit with its range and the phase box.
#include "dunx/DlgTargetOffset.h"

#include "ui/DialogHelpers.h"
#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace dunx {

namespace {
// Asks for a magnitude offset and whether to save the phase. OnOK checks the text and only then
// fills the public Offset and SavePhase, which the caller reads after the dialog closes. Until
// then they keep their initial 0 and false.
constexpr int kTargetOffsetDialogId = 166;
}

CDlgTargetOffset::CDlgTargetOffset(wxWindow* parent) : wxDialog(parent, kTargetOffsetDialogId, "Target Offset") {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(new wxStaticText(this, wxID_ANY, "Enter offset for impedance magnitude"), 0,
              wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    offset_ = new wxTextCtrl(this, IDC_TARGET_OFFSET, "0");
    line->Add(offset_, 1);
    top->Add(line, 0, wxEXPAND | wxALL, 10);
    savePhase_ = new wxCheckBox(this, IDC_TARGET_SAVE_PHASE, "Save phase ");
    top->Add(savePhase_, 0, wxLEFT | wxRIGHT, 10);
    top->Add(CreateOkCancelRow(this), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    Bind(wxEVT_BUTTON, &CDlgTargetOffset::OnOK, this, wxID_OK);
}

void CDlgTargetOffset::OnOK(wxCommandEvent&) {
    double value = 0;
    std::string message;
    // A refusal returns before either result is written and leaves the dialog open for a
    // correction.
    if (!ReadNumberEdit(offset_->GetValue().utf8_string(), -1e12, 1e12, &value, &message)) {
        RefuseEdit(offset_, message);
        return;
    }
    // The accepted range of plus or minus 1e12 lies well inside that of float, so the cast can
    // only round, not overflow.
    Offset = static_cast<float>(value);
    SavePhase = savePhase_->GetValue();
    EndModal(wxID_OK);
}

}  // namespace dunx
