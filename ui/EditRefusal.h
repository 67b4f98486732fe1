// ui/EditRefusal.h — how a dialog refuses the text of one of its edits.
#pragma once

#include <string>

class wxTextCtrl;

// Shows `message` as a warning, then puts the focus back on the edit with its text
// selected so that the user can type the value again; the dialog stays open.
void RefuseEdit(wxTextCtrl* edit, const std::string& message);

// Reads the edit's text within [low, high] (the reading rules of ui/EditChecks.h); a text
// that is refused is refused as above, and `value` is then left alone.
bool ReadNumberOrRefuse(wxTextCtrl* edit, double low, double high, double* value);
bool ReadIntegerOrRefuse(wxTextCtrl* edit, int low, int high, int* value);
