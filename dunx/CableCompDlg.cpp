// dunx/CableCompDlg.cpp — the cable compensation controls over CableComp.
#include "dunx/CableCompDlg.h"

#include "impedance/DunxSettings.h"
#include "ui/DialogHelpers.h"
#include "ui/EditRefusal.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace dunx {

// Shows the stored cable compensation in two edits and a check box, and writes it back on OK. The
// constructor reads the settings once and files each edit under its CableEdit value, the same
// index that OnOK uses to collect the texts. OnOK stores only after ReadCableEdits has accepted
// them, so a refused entry or a Cancel leaves the settings alone.
CDlgCableComp::CDlgCableComp(wxWindow* parent) : wxDialog(parent, IDD, "Cable Impedance Compensation") {
    const CableComp cable = CableCompOf(*GetCableCompSettings());
    const CableEditTexts texts = CableEditTextsOf(cable);
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    auto row = [&](const char* label, CableEdit which, int id) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* edit = new wxTextCtrl(this, id, wxString::FromUTF8(texts[std::size_t(which)]));
        grid->Add(edit, 1, wxEXPAND);
        edits_[std::size_t(which)] = edit;
    };
    row("Cable resistance (ohm)", CableEdit::Resistance, IDC_CABLE_RESISTANCE);
    row("Cable inductance (nH)", CableEdit::Inductance, IDC_CABLE_INDUCTANCE);
    subtract_ = new wxCheckBox(this, IDC_CABLE_SUBTRACT, "Automatically subtract cable impedance from measured impedance");
    subtract_->SetValue(cable.enabled);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, 10);
    top->Add(subtract_, 0, wxLEFT | wxRIGHT, 10);
    top->Add(CreateOkCancelRow(this), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    Bind(wxEVT_BUTTON, &CDlgCableComp::OnOK, this, wxID_OK);
}

// Walks all of edits_ without a null check, so each CableEdit value needs its row in the
// constructor.
void CDlgCableComp::OnOK(wxCommandEvent&) {
    CableEditTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = edits_[i]->GetValue().utf8_string();
    // Starts from a fresh CableComp, not from the stored one: the box supplies enabled and
    // ReadCableEdits is given the rest to fill in.
    CableComp cable;
    cable.enabled = subtract_->GetValue();
    CableEdit failed = CableEdit::Resistance;
    std::string message;
    // Returning without EndModal keeps the dialog open with the typed texts.
    if (!ReadCableEdits(texts, &cable, &failed, &message)) {
        RefuseEdit(Edit(failed), message);
        return;
    }
    // The one place that writes the settings, reached only with checked values.
    ApplyCableComp(cable, *GetCableCompSettings());
    EndModal(wxID_OK);
}

}  // namespace dunx
