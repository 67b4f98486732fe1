// room/RevAutoEstSetup.cpp — the estimation setup dialog.
#include "room/RevAutoEstSetup.h"

#include "core/MeterSettingsRecords.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>

// Edits the noise removal method and the band range kept in the shared estimation settings. The
// constructor fills both controls from the record, and the OK handler fetches the record again and
// writes them back before ending the modal loop.
CRevAutoEstSetup::CRevAutoEstSetup(wxWindow* parent)
    : wxDialog(parent, IDD_REV_AUTO_EST_SETUP, "Acoustical Parameters Estimation Setup") {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* methodBox = new wxStaticBoxSizer(wxVERTICAL, this, "Noise removal method");
    const wxString methods[] = {"Truncation (ISO3382)", "Truncation + Compensation", "Subtraction"};
    method_ = new wxChoice(methodBox->GetStaticBox(), IDC_AUTO_EST_METHOD, wxDefaultPosition, wxDefaultSize, 3, methods);
    methodBox->Add(method_, 0, wxALL | wxEXPAND, 4);
    top->Add(methodBox, 0, wxALL | wxEXPAND, 8);
    auto* rangeBox = new wxStaticBoxSizer(wxVERTICAL, this, "Range of frequency bands");
    extended_ = new wxCheckBox(rangeBox->GetStaticBox(), IDC_AUTO_EST_EXTENDED, "Extended range\n63Hz-8kHz");
    rangeBox->Add(extended_, 0, wxALL, 4);
    top->Add(rangeBox, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewOkButton(this), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(top);

    const AcEstSettings* s = GetAcEstSettings();
    // The list position is the stored method number, so the order of the items is part of the
    // settings. A stored value outside 0 to 2 is shown as the nearest item, 7 for example as
    // "Subtraction".
    method_->SetSelection(std::clamp(s->Method, 0, 2));
    extended_->SetValue(s->ExtendedRange != 0);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        AcEstSettings* settings = GetAcEstSettings();
        // GetSelection gives -1 when nothing is selected; that is stored as method 0.
        settings->Method = std::max(method_->GetSelection(), 0);
        settings->ExtendedRange = extended_->GetValue() ? 1 : 0;
        // The event is not skipped, so the dialog has to end itself here.
        EndModal(wxID_OK);
    }, wxID_OK);
}
