// fr/FrDialogControls.cpp — shared pieces of the frequency-response dialogs.
#include "fr/FrDialogControls.h"

#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <cstdio>

wxString FloatText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

wxSizer* OkCancelRow(wxWindow* parent) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(parent, wxID_OK, "OK"), 0, wxRIGHT, 6);
    row->Add(new wxButton(parent, wxID_CANCEL, "Cancel"));
    return row;
}

bool ReadFloatEdit(wxTextCtrl* edit, double low, double high, float* value) {
    double v = 0;
    std::string message;
    if (!ReadNumberEdit(edit->GetValue().utf8_string(), low, high, &v, &message)) {
        RefuseEdit(edit, message);
        return false;
    }
    *value = static_cast<float>(v);
    return true;
}

bool ReadIntEdit(wxTextCtrl* edit, int low, int high, int* value) {
    std::string message;
    if (!ReadIntegerEdit(edit->GetValue().utf8_string(), low, high, value, &message)) {
        RefuseEdit(edit, message);
        return false;
    }
    return true;
}

int FrSmoothingCommand(int index) { return index == 6 ? 37541 : 37534 + index; }

int FrSmoothingIndexOf(int b) {
    for (int i = 0; i < kFrSmoothingCount; ++i)
        if (kFrSmoothings[i] == b)
            return i;
    return 2;
}

wxArrayString FrSmoothingChoices() {
    wxArrayString choices;
    for (const char* text : {"1/1", "1/2", "1/3", "1/6", "1/9", "1/12", "1/24"})
        choices.Add(text);
    return choices;
}

void AppendFrSmoothingItems(wxMenu* menu) {
    const char* texts[kFrSmoothingCount] = {"1/&1 octave", "1/&2 octave", "1/&3 octave", "1/&6 octave",
                                            "1/&9 octave", "1/12 oc&tave", "1/24 octa&ve"};
    for (int i = 0; i < kFrSmoothingCount; ++i)
        menu->AppendCheckItem(FrSmoothingCommand(i), texts[i]);
}
