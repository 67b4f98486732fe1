// steppedsine/DistLimitPar.cpp
#include "steppedsine/DistLimitPar.h"

#include "steppedsine/DistLimitView.h"
#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

// Edits the axis settings of the graph through three groups of numbers and a check box. The fields
// are a working copy: they start from the current settings, Default merely refills them, and
// nothing is written until Update or OK goes through Store. Update then has the view apply the
// settings and leaves the dialog open, while OK closes it without calling the view itself.
CDistLimitPar::CDistLimitPar(wxWindow* parent, CDistLimitView* view)
    : wxDialog(parent, kDialogId, "Graph Margins "), view_(view) {
    // Returns both sizers because the rows go into the grid while the body, and the check box
    // further down, need the box around it.
    auto group = [this](const char* title) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
        auto* grid = new wxFlexGridSizer(2, 4, 6);
        box->Add(grid, 0, wxALL, 4);
        return std::pair{box, grid};
    };
    auto edit = [this](wxFlexGridSizer* grid, const char* label, int id) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* e = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(90, -1));
        grid->Add(e, 1, wxEXPAND);
        return e;
    };
    auto [frequencyBox, frequencyGrid] = group("Frequency range");
    high_ = edit(frequencyGrid, "High (Hz)", IDC_FR_HIGH);
    low_ = edit(frequencyGrid, "Low (Hz)", IDC_FR_LOW);
    auto [splBox, splGrid] = group("SPL range (dB re 20 uPa)");
    splTop_ = edit(splGrid, "Top (dB)", IDC_SPL_TOP);
    splRange_ = edit(splGrid, "Range (dB)", IDC_SPL_RANGE);
    auto [dbvBox, dbvGrid] = group("Excitation voltage (dBV)");
    dbvTop_ = edit(dbvGrid, "Top (dBV)", IDC_DBV_TOP);
    dbvRange_ = edit(dbvGrid, "Range (dBV)", IDC_DBV_RANGE);
    showExcitation_ = new wxCheckBox(this, IDC_SHOW_EXCITATION, "Show excitation voltage");
    dbvBox->Add(showExcitation_, 0, wxALL, 4);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_DEFAULT, "Default"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, IDC_UPDATE, "Update"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_OK, "OK"));
    auto* body = new wxBoxSizer(wxVERTICAL);
    for (wxStaticBoxSizer* box : {frequencyBox, splBox, dbvBox})
        body->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    body->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(body);
    CentreOnParent();
    ShowValues(*tarvi::GetDLimitViewSettings());

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowValues(*tarvi::GetDefaultDLimitViewSettings()); }, IDC_DEFAULT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Store runs first, so a refused field leaves both the settings and the view as they were.
        // A dialog opened without a view still stores.
        if (Store() && view_)
            view_->ApplySettings();
    }, IDC_UPDATE);
    // The event is not skipped, so wxDialog's own OK handling does not run and a refused field
    // keeps the dialog open. Cancel has no handler here and falls to wxDialog.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Store())
            EndModal(wxID_OK);
    }, wxID_OK);
}

void CDistLimitPar::ShowValues(const tarvi::DLimitViewSettings& s) {
    auto number = [](wxTextCtrl* e, float v) {
        char text[32];
        // Six significant digits without trailing zeros: 20000 shows as 20000 and 0.5 as 0.5. A
        // value with more digits is rounded in the field, and the rounded number is what Store
        // reads back.
        std::snprintf(text, sizeof text, "%g", v);
        // ChangeValue sends no text event, unlike SetValue, so filling the fields does not look
        // like typing.
        e->ChangeValue(text);
    };
    number(high_, s.DLimitViewFrHigh);
    number(low_, s.DLimitViewFrLow);
    number(splTop_, s.DLimitViewSplTop);
    number(splRange_, s.DLimitViewSplRange);
    number(dbvTop_, s.DLimitViewDBVTop);
    number(dbvRange_, s.DLimitViewDBVRange);
    showExcitation_->SetValue(s.DLimitViewShowExcitation != 0);
}

bool CDistLimitPar::Store() {
    struct Field {
        wxTextCtrl* edit;
        double low, high;
        double value = 0;
    };
    // The assignments at the end pick the values by position, so a row moved or inserted here must
    // be matched there.
    Field fields[] = {{high_, 1, 50000},  {low_, 1, 10000},   {splTop_, 0, 200},
                      {splRange_, 1, 200}, {dbvTop_, 1, 200}, {dbvRange_, 1, 200}};
    std::string message;
    // All the fields are read before any setting is written, so a refusal at the last one still
    // leaves the settings whole. The first refused field ends the check, and the user gets one
    // message at a time.
    for (Field& f : fields)
        if (!ReadNumberEdit(f.edit->GetValue().utf8_string(), f.low, f.high, &f.value, &message)) {
            RefuseEdit(f.edit, message);
            return false;
        }
    tarvi::DLimitViewSettings& s = *tarvi::GetDLimitViewSettings();
    s.DLimitViewFrHigh = static_cast<float>(fields[0].value);
    s.DLimitViewFrLow = static_cast<float>(fields[1].value);
    s.DLimitViewSplTop = static_cast<float>(fields[2].value);
    s.DLimitViewSplRange = static_cast<float>(fields[3].value);
    s.DLimitViewDBVTop = static_cast<float>(fields[4].value);
    s.DLimitViewDBVRange = static_cast<float>(fields[5].value);
    s.DLimitViewShowExcitation = showExcitation_->GetValue() ? 1 : 0;
    return true;
}
