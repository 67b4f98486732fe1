// fr/FrDialogControls.cpp — shared pieces of the frequency-response dialogs.
#include "fr/FrDialogControls.h"

#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"

#include "ui/DialogHelpers.h"

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

// Supplies the number fields, the smoothing tables and the button flow that the frequency-response
// dialogs share. A setup dialog lays out its controls with LayOutGraphSetup and passes the same
// three button ids to BindSetupButtons; the handlers then drive its virtual methods, reading the
// edits before anything is fitted or applied. The smoothing helpers share one index order, which
// ties list position, menu command and octave fraction together.
wxString FloatText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

wxSizer* OkCancelRow(wxWindow* parent) { return CreateOkCancelRow(parent); }

bool ReadFloatEdit(wxTextCtrl* edit, double low, double high, float* value) {
    double v = 0;
    std::string message;
    if (!ReadNumberEdit(edit->GetValue().utf8_string(), low, high, &v, &message)) {
        RefuseEdit(edit, message);
        return false;
    }
    *value = static_cast<float>(v);
    return true;
}

bool ReadIntEdit(wxTextCtrl* edit, int low, int high, int* value) {
    std::string message;
    if (!ReadIntegerEdit(edit->GetValue().utf8_string(), low, high, value, &message)) {
        RefuseEdit(edit, message);
        return false;
    }
    return true;
}

void LayOutGraphSetup(wxDialog* dialog, const char* const* groupTitles, int groupCount, const LabelledControl* editFields,
                      wxTextCtrl** edits, const LabelledControl* checkFields, int checkCount, wxCheckBox** checks,
                      int viewAllId, int updateId, int defaultId) {
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    for (int g = 0; g < groupCount; ++g) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, dialog, groupTitles[g]);
        auto* grid = new wxFlexGridSizer(2, 4, 4);
        // Group g owns edits 2g and 2g + 1, so editFields and edits need 2 * groupCount entries:
        // with three groups the last one fills 4 and 5.
        for (int e = 2 * g; e < 2 * g + 2; ++e) {
            grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, editFields[e].label), 0, wxALIGN_CENTER_VERTICAL);
            edits[e] = new wxTextCtrl(box->GetStaticBox(), editFields[e].id, "", wxDefaultPosition, wxSize(90, -1));
            grid->Add(edits[e]);
        }
        box->Add(grid, 0, wxALL, 4);
        columns->Add(box, 0, wxALL, 4);
    }
    auto* options = new wxBoxSizer(wxHORIZONTAL);
    for (int c = 0; c < checkCount; ++c) {
        checks[c] = new wxCheckBox(dialog, checkFields[c].id, checkFields[c].label);
        options->Add(checks[c], 0, wxALL, 6);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(dialog, viewAllId, "View all"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(dialog, updateId, "Update"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(dialog, defaultId, "Default"), 0, wxRIGHT, 18);
    buttons->Add(OkCancelRow(dialog));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(columns, 0, wxALL, 4);
    top->Add(options, 0, wxLEFT, 8);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    // Fitting comes after all controls are in the sizers, and centring after fitting, because each
    // needs the size the step before it settles.
    dialog->SetSizerAndFit(top);
    dialog->CentreOnParent();
}

// The ids are not one unbroken run: index 5 gives 37539 but index 6 gives 37541. The index must
// lie within 0 .. 6.
int FrSmoothingCommand(int index) { return index == 6 ? 37541 : 37534 + index; }

int FrSmoothingIndexOf(int b) {
    for (int i = 0; i < kFrSmoothingCount; ++i)
        if (kFrSmoothings[i] == b)
            return i;
    // Index 2 is the entry 3, so b = 5, which matches nothing, selects 1/3 octave, while b = 12
    // would have returned 5 above.
    return 2;
}

wxArrayString FrSmoothingChoices() {
    wxArrayString choices;
    // The order must stay that of kFrSmoothings, since a list position is used as an index into
    // it.
    for (const char* text : {"1/1", "1/2", "1/3", "1/6", "1/9", "1/12", "1/24"})
        choices.Add(text);
    return choices;
}

void AppendFrSmoothingItems(wxMenu* menu) {
    // Same order again. The digits already serve as mnemonics for the earlier items, so the last
    // two use the letters t and v.
    const char* texts[kFrSmoothingCount] = {"1/&1 octave", "1/&2 octave", "1/&3 octave", "1/&6 octave",
                                            "1/&9 octave", "1/12 oc&tave", "1/24 octa&ve"};
    for (int i = 0; i < kFrSmoothingCount; ++i)
        menu->AppendCheckItem(FrSmoothingCommand(i), texts[i]);
}

CGraphSetupDialog::CGraphSetupDialog(wxWindow* parent, int id, const wxString& title, std::function<void()> taken)
    : wxDialog(parent, id, title), taken_(std::move(taken)) {}

void CGraphSetupDialog::BindSetupButtons(int viewAllId, int updateId, int defaultId) {
    Bind(wxEVT_BUTTON, &CGraphSetupDialog::OnViewAll, this, viewAllId);
    Bind(wxEVT_BUTTON, &CGraphSetupDialog::OnDefault, this, defaultId);
    Bind(wxEVT_BUTTON, &CGraphSetupDialog::OnUpdate, this, updateId);
    Bind(wxEVT_BUTTON, &CGraphSetupDialog::OnOK, this, wxID_OK);
}

// ApplyValues and taken_ are not called, so the fitted numbers wait in the edits for "Update" or
// OK.
void CGraphSetupDialog::OnViewAll(wxCommandEvent&) {
    if (!ReadEdits())
        return;
    FitValuesToGraph();
    ShowValues();
}

// The edits are not read first, so text that would be refused is simply replaced.
void CGraphSetupDialog::OnDefault(wxCommandEvent&) {
    TakeDefaults();
    ShowValues();
}

void CGraphSetupDialog::OnUpdate(wxCommandEvent&) {
    if (!ReadEdits())
        return;
    ApplyValues();
    // Shown again after applying, so the edits follow if ApplyValues adjusted a value.
    ShowValues();
    if (taken_)
        taken_();
}

void CGraphSetupDialog::OnOK(wxCommandEvent&) {
    if (!ReadEdits())
        return;
    ApplyValues();
    // An empty function is allowed, hence the test. It runs after ApplyValues, so the window sees
    // the new values.
    if (taken_)
        taken_();
    EndModal(wxID_OK);
}
