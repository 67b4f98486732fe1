// tarvi/ScaleMagnDlg.cpp — the level-scaling dialog's controls and its Apply.
#include "tarvi/ScaleMagnDlg.h"

#include "platform/UserMessages.h"
#include "tarvi/TarviDoc.h"
#include "ui/EditChecks.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Asks for a dB offset and passes it to the document each time Apply is pressed with a valid
// entry. Apply checks the text, remembers both inputs in file-level variables, then calls the
// document, and announces a change only if the shift reports success. The variables outlive the
// dialog, so the next one opens with the last accepted values.
constexpr int kDialogId = 143;

// What the last Apply of this program run used; the dialog opens with it.
float lastOffset = 0;
int lastAlsoDistortion = 1;

}  // namespace

ScaleMagnDlg::ScaleMagnDlg(wxWindow* parent, CTarviDoc* doc)
    : wxDialog(parent, kDialogId, "Scale Magnitude Level"), doc_(doc) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Enter value to scale magnitude in dB"), 0, wxALL, 8);
    // FromCDouble writes a decimal point whatever the locale. With two decimals, an accepted 1.256
    // reopens as 1.26.
    offset_ = new wxTextCtrl(this, ID_OFFSET, wxString::FromCDouble(lastOffset, 2));
    top->Add(offset_, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    alsoDistortion_ = new wxCheckBox(this, ID_ALSO_DISTORTION, "Also. scale distortion level");
    alsoDistortion_->SetValue(lastAlsoDistortion != 0);
    top->Add(alsoDistortion_, 0, wxALL, 8);
    top->Add(new wxStaticText(this, wxID_ANY, "Allowed range from -100 dB to 100 dB"), 0, wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* apply = new wxButton(this, ID_APPLY, "Apply");
    apply->SetDefault();
    buttons->Add(apply, 0, wxALL, 4);
    buttons->Add(new wxButton(this, ID_EXIT, "Exit"), 0, wxALL, 4);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(top);
    CentreOnParent();
    Bind(wxEVT_BUTTON, &ScaleMagnDlg::OnApply, this, ID_APPLY);
    Bind(wxEVT_BUTTON, &ScaleMagnDlg::OnExit, this, ID_EXIT);
    // Escape has to be routed to Exit because the dialog has no wxID_CANCEL button.
    SetEscapeId(ID_EXIT);
}

bool ScaleMagnDlg::Apply() {
    double offset = 0;
    std::string message;
    // A refused entry returns before the remembered values are touched, and the focus goes back to
    // the field for correction.
    if (!ReadNumberEdit(offset_->GetValue().utf8_string(), -100, 100, &offset, &message)) {
        ShowMessage(message, MessageKind::Warning);
        offset_->SetFocus();
        return false;
    }
    lastOffset = static_cast<float>(offset);
    lastAlsoDistortion = alsoDistortion_->GetValue() ? 1 : 0;
    // Without a document the entry is still remembered. The result true means that the entry was
    // valid, not that the record changed.
    if (doc_ && doc_->ShiftLevel(lastOffset, lastAlsoDistortion))
        doc_->RecordChanged();
    return true;
}

void ScaleMagnDlg::OnApply(wxCommandEvent&) { Apply(); }

void ScaleMagnDlg::OnExit(wxCommandEvent&) { EndModal(ID_EXIT); }
