// fr/FrDialogControls.h — small pieces the frequency-response dialogs share: a float shown
// as the dialogs show it, an OK/Cancel row, and reading a float edit within its limits.
#pragma once

#include <wx/string.h>

class wxSizer;
class wxTextCtrl;
class wxWindow;

// "%.6g", as the dialogs show a float.
wxString FloatText(double value);
wxSizer* OkCancelRow(wxWindow* parent);
// Reads the edit within low .. high; a refused text is shown and the edit takes the focus
// with its text selected. False then, and `value` unchanged.
bool ReadFloatEdit(wxTextCtrl* edit, double low, double high, float* value);
bool ReadIntEdit(wxTextCtrl* edit, int low, int high, int* value);
