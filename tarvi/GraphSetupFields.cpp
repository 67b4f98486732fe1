// tarvi/GraphSetupFields.cpp
#include "tarvi/GraphSetupFields.h"

#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace {
// Supplies the field handling that the setup and measurement dialogs share. Numbers are read
// against their ranges and shown in short form, the rate combo maps its index to this table, and
// the button row calls the actions its dialog passes in. The combo functions all rely on the order
// of the table.
constexpr int kSampleRates[] = {11025, 22050, 44100, 48000, 88200, 96000, 192000};
}  // namespace

bool ReadRangedEdits(std::span<RangedEdit> edits) {
    std::string message;
    // Values go straight into the caller's array, so after a refusal the edits before the refused
    // one hold new values. Callers store only on true.
    for (RangedEdit& f : edits)
        if (!ReadNumberEdit(f.edit->GetValue().utf8_string(), f.low, f.high, &f.value, &message)) {
            RefuseEdit(f.edit, message);
            return false;
        }
    return true;
}

void ShowNumber(wxTextCtrl* edit, double value) {
    char text[32];
    // Gives six significant digits: 0.123456789 shows as 0.123457, and storing the field again
    // keeps the rounded number.
    std::snprintf(text, sizeof text, "%g", value);
    // ChangeValue, unlike SetValue, sends no text event.
    edit->ChangeValue(text);
}

wxChoice* NewSampleRateChoice(wxWindow* parent, int id) {
    auto* choice = new wxChoice(parent, id);
    for (int rate : kSampleRates)
        choice->Append(wxString::Format("%d", rate));
    return choice;
}

void ShowSampleRate(wxChoice* choice, int rate) {
    // Index 3 is 48000 and stays when no entry matches; 44100 moves it to 2.
    int index = 3;
    for (int i = 0; i < static_cast<int>(std::size(kSampleRates)); ++i)
        if (kSampleRates[i] == rate)
            index = i;
    choice->SetSelection(index);
}

int ChosenSampleRate(const wxChoice* choice) {
    // With nothing selected the index is -1, which the clamp turns into 0, so the result is 11025.
    return kSampleRates[std::clamp(choice->GetSelection(), 0, static_cast<int>(std::size(kSampleRates)) - 1)];
}

wxSizer* AddGraphSetupButtons(wxDialog* dialog, int defaultId, int updateId, GraphSetupActions actions) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(dialog, defaultId, "Default"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(dialog, updateId, "Update"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(dialog, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 8);
    buttons->Add(NewOkButton(dialog));
    // The handlers outlive this call, so they keep copies of the actions and not references to the
    // parameter.
    dialog->Bind(wxEVT_BUTTON, [show = actions.showDefaults](wxCommandEvent&) { show(); }, defaultId);
    dialog->Bind(wxEVT_BUTTON,
                 [store = actions.store, apply = actions.apply](wxCommandEvent&) {
                     if (store())
                         apply();
                 },
                 updateId);
    dialog->Bind(wxEVT_BUTTON,
                 [dialog, store = actions.store](wxCommandEvent&) {
                     // A refused field leaves the dialog open. The graph is not updated here; that
                     // is for the caller once ShowModal returns wxID_OK.
                     if (store())
                         dialog->EndModal(wxID_OK);
                 },
                 wxID_OK);
    return buttons;
}
