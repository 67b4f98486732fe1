// room/StiWindowHelpers.cpp — shared pieces of the intelligibility windows.
#include "room/StiWindowHelpers.h"

#include "platform/UserMessages.h"
#include "platform/CLocaleText.h"
#include "ui/DialogHelpers.h"
#include "ui/EditChecks.h"
#include "ui/GraphImage.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <cmath>
#include <memory>

// Supplies the report font and carries floats to and from edit controls. Both readers write the
// caller's value only after the text has passed, so a refused entry leaves the old number in
// place, and they share one refusal path.
wxFont ReportFont() {
    // Liberation Mono stands in for Courier New with the same metrics.
    return wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE).FaceName("Liberation Mono"));
}

wxString FloatEditText(float value) { return wxString::FromUTF8(CFormat("%.6g", double(value))); }

namespace {

// Returns false in every case so that a reader can return the call directly. Without showRefusal,
// neither message nor focus change occurs.
bool RefuseEdit(wxTextCtrl* edit, const std::string& message, bool showRefusal) {
    if (showRefusal) {
        ShowMessage(message, MessageKind::Warning);
        edit->SetFocus();
        edit->SelectAll();
    }
    return false;
}

}  // namespace

bool ReadFloatEdit(wxTextCtrl* edit, float* value, bool showRefusal) {
    double parsed = 0;
    if (!ParseNumberEdit(edit->GetValue().utf8_string(), &parsed) || !std::isfinite(parsed))
        return RefuseEdit(edit, kNotANumberMessage, showRefusal);
    *value = float(parsed);
    return true;
}

bool ReadFloatEdit(wxTextCtrl* edit, double low, double high, float* value, bool showRefusal) {
    double parsed = 0;
    std::string message;
    if (!ReadNumberEdit(edit->GetValue().utf8_string(), low, high, &parsed, &message))
        return RefuseEdit(edit, message, showRefusal);
    *value = float(parsed);
    return true;
}
