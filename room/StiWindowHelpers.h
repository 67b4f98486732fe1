// room/StiWindowHelpers.h — pieces the intelligibility windows share: the report's fixed-pitch
// font, the screen-image keys and the numbers of the edits.
#pragma once

#include "ui/GraphDialogLayout.h"

#include <wx/font.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

class wxDialog;
class wxMenu;
class wxSizer;
class wxTextCtrl;

// "Courier New" at 9 points, the fixed pitch the reports are laid out in.
wxFont ReportFont();


// A float as the dialog framework shows it (six significant digits), and read back: false
// when the text is no number.
wxString FloatEditText(float value);
bool ReadFloatEdit(wxTextCtrl* edit, float* value, bool showRefusal);
// The same within [low, high]; a number outside is refused with "Please enter a number
// between <low> and <high>.".
bool ReadFloatEdit(wxTextCtrl* edit, double low, double high, float* value, bool showRefusal);
