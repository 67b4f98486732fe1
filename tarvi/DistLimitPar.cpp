// tarvi/DistLimitPar.cpp
#include "tarvi/DistLimitPar.h"

#include "tarvi/DistLimitView.h"
#include "tarvi/GraphSetupFields.h"
#include "ui/DialogHelpers.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

// Edits the axis ranges of the distortion-limited graph through fields that are only a working
// copy of the view settings. ShowValues() fills them, first from the stored settings and again
// from the defaults on request, and Store() checks them and writes them back. The graph itself
// changes only when ApplySettings() is called on the view, so storing and applying are separate
// steps.
CDistLimitPar::CDistLimitPar(wxWindow* parent, CDistLimitView* view)
    : wxDialog(parent, kDialogId, "Graph Margins "), view_(view) {
    auto group = [this](const char* title) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
        auto* grid = new wxFlexGridSizer(2, 4, 6);
        box->Add(grid, 0, wxALL, 4);
        // Both sizers are returned because the labelled fields go into the grid, while the box is
        // needed for the dialog layout and for the check box below the voltage fields.
        return std::pair{box, grid};
    };
    auto edit = [this](wxFlexGridSizer* grid, const char* label, int id) {
        return AddLabelledEdit(this, grid, label, id, kSetupEditWidth);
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

    // The three callbacks load the defaults, store the fields and apply them to the view. Loading
    // the defaults changes the fields alone, so the settings keep their values until Store()
    // succeeds.
    wxSizer* buttons = AddGraphSetupButtons(this, IDC_DEFAULT, IDC_UPDATE,
                                            {[this] { ShowValues(*tarvi::GetDefaultDLimitViewSettings()); }, [this] { return Store(); },
                                             [this] {
                                                 // The dialog can be built without a view; the values
                                                 // are then stored with nothing to repaint.
                                                 if (view_)
                                                     view_->ApplySettings();
                                             }});
    auto* body = new wxBoxSizer(wxVERTICAL);
    for (wxStaticBoxSizer* box : {frequencyBox, splBox, dbvBox})
        body->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    body->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(body);
    CentreOnParent();
    // Must come after the controls exist, since ShowValues() uses their pointers without a check.
    ShowValues(*tarvi::GetDLimitViewSettings());
}

void CDistLimitPar::ShowValues(const tarvi::DLimitViewSettings& s) {
    ShowNumber(high_, s.DLimitViewFrHigh);
    ShowNumber(low_, s.DLimitViewFrLow);
    ShowNumber(splTop_, s.DLimitViewSplTop);
    ShowNumber(splRange_, s.DLimitViewSplRange);
    ShowNumber(dbvTop_, s.DLimitViewDBVTop);
    ShowNumber(dbvRange_, s.DLimitViewDBVRange);
    showExcitation_->SetValue(s.DLimitViewShowExcitation != 0);
}

bool CDistLimitPar::Store() {
    // The order here fixes the indexes used below. Each range is checked on its own, for example a
    // low frequency from 1 to 10000 Hz.
    RangedEdit fields[] = {{high_, 1, 50000},  {low_, 1, 10000},  {splTop_, 0, 200},
                           {splRange_, 1, 200}, {dbvTop_, 1, 200}, {dbvRange_, 1, 200}};
    if (!ReadRangedEdits(fields))
        return false;
    // Reached only when the six numbers have passed, so the settings change as a set.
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
