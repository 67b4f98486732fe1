// ui/CsvFormatDlg.cpp — the CSV format dialog over a program's settings records.
#include "ui/CsvFormatDlg.h"

#include "core/SettingsRecords.h"
#include "ui/DialogHelpers.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

// Lets the user set the CSV decimal separator and, where the records offer it, the cursor
// placement used on loading. The dialog reaches the settings only through the CsvFormatRecords
// interface; the class here forwards it to the core's global getters and setters. The constructor
// reads the current values into the public fields and builds the controls from them. OnOK takes
// the choices back from the controls and stores them, so closing the dialog another way changes no
// setting.
class CoreRecords : public CsvFormatRecords {
public:
    int DecimalSeparator() const override { return GetDecimalSeparatorChar(); }
    void SetDecimalSeparator(int character) override { SetDecimalSeparatorChar(character); }
    bool HasCursorPolicy() const override { return true; }
    int CursorPolicy() const override { return GetOnLoadCursorPosFlag(); }
    void SetCursorPolicy(int policy) override { SetOnLoadCursorPosFlag(policy); }
};

}  // namespace

CsvFormatRecords& CoreCsvFormatRecords() {
    // Built on the first call and kept until the program ends, so the reference that a dialog
    // holds stays valid.
    static CoreRecords records;
    return records;
}

// Any stored separator other than a comma is shown as the dot. The dialog keeps a reference to
// `records`, which must outlive it.
CCSVformat::CCSVformat(wxWindow* parent, CsvFormatRecords& records)
    : wxDialog(parent, records.Texts().dialogId, records.Texts().caption),
      SeparatorIndex(records.DecimalSeparator() == ',' ? 1 : 0),
      CursorPolicy(records.CursorPolicy()),
      records_(records) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, records.Texts().separatorText), 0,
             wxLEFT | wxRIGHT | wxTOP, 10);
    const wxString separators[] = {"Dot (.)", "Comma (,)"};
    separator_ = new wxChoice(this, IDC_CSV_SEPARATOR, wxDefaultPosition, wxDefaultSize, 2, separators);
    separator_->SetSelection(SeparatorIndex);
    top->Add(separator_, 0, wxALL, 10);

    // Without this choice the policy_ pointers stay null, so OnOK has to make the same test before
    // it looks at them.
    if (records.HasCursorPolicy()) {
        top->Add(new wxStaticText(this, wxID_ANY, "On loading PIR file:"), 0, wxLEFT | wxRIGHT, 10);
        const char* policies[] = {"Set cursor at zero position", "Set cursor before the IR maximum",
                                  "Read marker and cursor position from file",
                                  "Retain current cursor and marker position"};
        for (int i = 0; i < 4; ++i) {
            // wxRB_GROUP on the first button starts a group that the next three join. A button's
            // position is also the stored policy value, so the order of the texts must not change
            // on its own.
            policy_[i] = new wxRadioButton(this, IDC_CURSOR_POLICY + i, policies[i], wxDefaultPosition,
                                           wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
            top->Add(policy_[i], 0, wxLEFT | wxRIGHT | wxTOP, 10);
        }
        // A stored value outside the group selects none of its buttons.
        if (CursorPolicy >= 0 && CursorPolicy < 4)
            policy_[CursorPolicy]->SetValue(true);
        else
            for (wxRadioButton* button : policy_)
                button->SetValue(false);
    }

    top->Add(CreateOkCancelRow(this), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    // Centring uses the dialog's size, so it comes after the sizer has fitted it.
    CentreOnParent();
    Bind(wxEVT_BUTTON, &CCSVformat::OnOK, this, wxID_OK);
}

void CCSVformat::OnOK(wxCommandEvent&) {
    // Only the second entry counts as the comma; with nothing selected the dot is stored.
    SeparatorIndex = separator_->GetSelection() == 1 ? 1 : 0;
    records_.SetDecimalSeparator(SeparatorIndex == 1 ? ',' : '.');
    if (records_.HasCursorPolicy()) {
        // When no button is on, the search ends at the array's end and CursorPolicy keeps the
        // value it had, which is then written back unchanged.
        const auto chosen = std::find_if(std::begin(policy_), std::end(policy_),
                                         [](const wxRadioButton* button) { return button->GetValue(); });
        if (chosen != std::end(policy_))
            CursorPolicy = static_cast<int>(chosen - std::begin(policy_));
        records_.SetCursorPolicy(CursorPolicy);
    }
    EndModal(wxID_OK);
}
