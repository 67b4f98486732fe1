// audio/SetupDlgControls.h — small control helpers shared by the audio layer's settings
// dialogs: lists filled from item texts, selections that show nothing outside the list,
// edits that refuse their text, labelled rows.
#pragma once

#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/EditRefusal.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace setupdlg {

inline wxChoice* MakeChoice(wxWindow* parent, int id, const std::vector<std::string>& items)
{
    auto* choice = new wxChoice(parent, id);
    for (const std::string& item : items) choice->Append(wxString::FromUTF8(item));
    return choice;
}

// An index past the list (or negative) shows no selection.
inline void SelectIndex(wxChoice* choice, int index)
{
    choice->SetSelection(index >= 0 && index < static_cast<int>(choice->GetCount()) ? index : wxNOT_FOUND);
}

inline std::string Text(const wxTextCtrl* edit) { return edit->GetValue().utf8_string(); }

// A refused edit: the message, then the focus on the edit with its text selected.
inline void RefuseEdit(wxWindow* dialog, int editId, const std::string& message)
{
    ::RefuseEdit(dynamic_cast<wxTextCtrl*>(dialog->FindWindow(editId)), message);
}

// A label beside a control in a two-column grid.
inline void Row(wxWindow* parent, wxFlexGridSizer* grid, const char* label, wxWindow* control)
{
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    grid->Add(control, 0, wxEXPAND | wxALL, 3);
}

inline wxFlexGridSizer* Grid()
{
    auto* grid = new wxFlexGridSizer(2, wxSize(4, 2));
    grid->AddGrowableCol(1);
    return grid;
}

inline wxSizer* OkCancel(wxWindow* parent) { return CreateOkCancelRow(parent); }

}  // namespace setupdlg
