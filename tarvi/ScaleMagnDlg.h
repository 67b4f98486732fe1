// tarvi/ScaleMagnDlg.h — "Scale Magnitude Level": adds a dB offset to the current
// record, once per Apply, each with its own undo state; it stays open until Exit.
#pragma once

#include <wx/dialog.h>

class CTarviDoc;
class wxCheckBox;
class wxTextCtrl;

class ScaleMagnDlg : public wxDialog {
public:
    enum Control : int { ID_OFFSET = 1024, ID_ALSO_DISTORTION = 1072, ID_APPLY = 1, ID_EXIT = 2 };

    ScaleMagnDlg(wxWindow* parent, CTarviDoc* doc);

    // Reads the controls and applies them; false when the entry was refused. The offset and
    // the flag are remembered for the next opening either way.
    bool Apply();

    wxTextCtrl* OffsetEdit() const { return offset_; }
    wxCheckBox* AlsoDistortionBox() const { return alsoDistortion_; }

private:
    void OnApply(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);

    CTarviDoc* doc_;
    wxTextCtrl* offset_ = nullptr;
    wxCheckBox* alsoDistortion_ = nullptr;
};
