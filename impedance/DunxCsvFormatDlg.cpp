// impedance/DunxCsvFormatDlg.cpp — the separator choice on Dunx's setting.
#include "impedance/DunxCsvFormatDlg.h"

#include "impedance/DunxSettings.h"
#include "ui/DialogHelpers.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace dunx {

// Shows the two decimal separators in a choice control and passes the picked one to the setting
// when OK is pressed. The order of the strings carries the meaning: the control's index is used
// directly as SeparatorIndex.
CCSVformat::CCSVformat(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "CSV format"), SeparatorIndex(GetDecimalSeparatorChar() == ',' ? 1 : 0) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Set CSV (Excel) file decimal separator character"), 0,
             wxLEFT | wxRIGHT | wxTOP, 10);
    const wxString separators[] = {"Dot (.)", "Comma (,)"};
    separator_ = new wxChoice(this, IDC_CSV_DECIMAL_SEPARATOR, wxDefaultPosition, wxDefaultSize, 2, separators);
    separator_->SetSelection(SeparatorIndex);
    top->Add(separator_, 0, wxALL, 10);
    top->Add(CreateOkCancelRow(this), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    Bind(wxEVT_BUTTON, &CCSVformat::OnOK, this, wxID_OK);
}

void CCSVformat::OnOK(wxCommandEvent&) {
    // With nothing selected GetSelection gives -1, which falls to 0, the dot.
    SeparatorIndex = separator_->GetSelection() == 1 ? 1 : 0;
    SetDecimalSeparatorChar(SeparatorIndex == 1 ? ',' : '.');
    // The event is not skipped, so wxDialog's own OK handling does not run and the dialog must be
    // ended here.
    EndModal(wxID_OK);
}

}  // namespace dunx
