// room/RevAutoEstSetup.h — "Acoustical Parameters Estimation Setup" (dialog 258): the noise
// removal method and the band range of the automatic ISO 3382 evaluation.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;

enum RevAutoEstSetupId : int {
    IDD_REV_AUTO_EST_SETUP = 258,
    IDC_AUTO_EST_METHOD = 1469,
    IDC_AUTO_EST_EXTENDED = 1496,
};

class CRevAutoEstSetup : public wxDialog {
public:
    // Takes both values from the estimation settings; OK writes them back, Cancel does not.
    explicit CRevAutoEstSetup(wxWindow* parent = nullptr);

    wxChoice* Method() const { return method_; }
    wxCheckBox* Extended() const { return extended_; }

private:
    wxChoice* method_ = nullptr;
    wxCheckBox* extended_ = nullptr;
};
