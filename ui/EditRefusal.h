// ui/EditRefusal.h — how a dialog refuses the text of one of its edits.
#pragma once

#include <string>

class wxTextCtrl;

// Shows `message` as a warning, then puts the focus back on the edit with its text
// selected so that the user can type the value again; the dialog stays open.
void RefuseEdit(wxTextCtrl* edit, const std::string& message);
