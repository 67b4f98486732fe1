// ui/CsvFormatDlg.cpp — dialog 246 on the settings records.
#include "ui/CsvFormatDlg.h"

#include "core/SettingsRecords.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {
constexpr int kCsvFormatDialogId = 246;
}

wxBEGIN_EVENT_TABLE(CCSVformat, wxDialog)
    EVT_BUTTON(wxID_OK, CCSVformat::OnOK)
wxEND_EVENT_TABLE()

CCSVformat::CCSVformat(wxWindow* parent)
    : wxDialog(parent, kCsvFormatDialogId, "File loading and CSV export setup"),
      SeparatorIndex(GetDecimalSeparatorChar() == '.' ? 0 : 1),
      CursorPolicy(GetOnLoadCursorPosFlag()) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Set CSV (Excel) file decimal separator character"), 0,
             wxLEFT | wxRIGHT | wxTOP, 10);
    const wxString separators[] = {"Dot (.)", "Comma (,)"};
    separator_ = new wxChoice(this, IDC_CSV_SEPARATOR, wxDefaultPosition, wxDefaultSize, 2, separators);
    separator_->SetSelection(SeparatorIndex);
    top->Add(separator_, 0, wxALL, 10);

    top->Add(new wxStaticText(this, wxID_ANY, "On loading PIR file:"), 0, wxLEFT | wxRIGHT, 10);
    const char* policies[] = {"Set cursor at zero position", "Set cursor before the IR maximum",
                              "Read marker and cursor position from file",
                              "Retain current cursor and marker position"};
    for (int i = 0; i < 4; ++i) {
        policy_[i] = new wxRadioButton(this, IDC_CURSOR_POLICY + i, policies[i], wxDefaultPosition, wxDefaultSize,
                                       i == 0 ? wxRB_GROUP : 0);
        top->Add(policy_[i], 0, wxLEFT | wxRIGHT | wxTOP, 10);
    }
    // A stored value outside the group selects none of its buttons.
    if (CursorPolicy >= 0 && CursorPolicy < 4)
        policy_[CursorPolicy]->SetValue(true);
    else
        for (wxRadioButton* button : policy_)
            button->SetValue(false);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 10);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();
}

void CCSVformat::OnOK(wxCommandEvent&) {
    SeparatorIndex = separator_->GetSelection();
    const auto chosen = std::find_if(std::begin(policy_), std::end(policy_),
                                     [](const wxRadioButton* button) { return button->GetValue(); });
    if (chosen != std::end(policy_))
        CursorPolicy = static_cast<int>(chosen - std::begin(policy_));
    SetDecimalSeparatorChar(SeparatorIndex == 1 ? ',' : '.');
    SetOnLoadCursorPosFlag(CursorPolicy);
    EndModal(wxID_OK);
}
