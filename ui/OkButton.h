// ui/OkButton.h — a dialog's OK button as its default button, the one Enter presses.
#pragma once

#include <wx/button.h>

// The toolkit presses no button for Enter unless one is the window's default: without this
// an edit's Enter does nothing, where a user expects it to confirm the dialog.
inline wxButton* NewOkButton(wxWindow* parent, const wxString& label = "OK") {
    auto* ok = new wxButton(parent, wxID_OK, label);
    ok->SetDefault();
    return ok;
}
