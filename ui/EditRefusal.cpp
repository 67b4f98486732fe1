// ui/EditRefusal.cpp
#include "ui/EditRefusal.h"

#include "platform/UserMessages.h"

#include <wx/textctrl.h>

void RefuseEdit(wxTextCtrl* edit, const std::string& message) {
    ShowMessage(message, MessageKind::Warning);
    if (edit) {
        edit->SetFocus();
        edit->SelectAll();
    }
}
