// ui/EditRefusal.cpp
#include "ui/EditRefusal.h"

#include "platform/UserMessages.h"
#include "ui/EditChecks.h"

#include <wx/textctrl.h>

// Joins the checks on an edit's text to their display: both readers pass the text on as UTF-8 and,
// when it is refused, hand the message to RefuseEdit.
void RefuseEdit(wxTextCtrl* edit, const std::string& message) {
    ShowMessage(message, MessageKind::Warning);
    // Without an edit the message is still shown; the two readers need a real one, as they fetch
    // its text first.
    if (edit) {
        edit->SetFocus();
        edit->SelectAll();
    }
}

bool ReadNumberOrRefuse(wxTextCtrl* edit, double low, double high, double* value) {
    std::string message;
    if (ReadNumberEdit(edit->GetValue().utf8_string(), low, high, value, &message))
        return true;
    RefuseEdit(edit, message);
    return false;
}

bool ReadIntegerOrRefuse(wxTextCtrl* edit, int low, int high, int* value) {
    std::string message;
    if (ReadIntegerEdit(edit->GetValue().utf8_string(), low, high, value, &message))
        return true;
    RefuseEdit(edit, message);
    return false;
}
