// analyser/RtaDialogs.h — "Spectrum Graph Setup" and "Spectrum Scaling" of the analyser.
#pragma once

#include "analyser/RtaSetupValues.h"

#include <wx/dialog.h>

class CRtaView;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;

enum RtaDialogId : int {
    IDC_RTA_TOP = 1045,
    IDC_RTA_RANGE = 1043,
    IDC_RTA_HIGH = 1049,
    IDC_RTA_LOW = 1047,
    IDC_RTA_FILTERED = 1068,
    IDC_RTA_AXIS_TYPE = 1021,
    IDC_RTA_RESOLUTION = 1023,
    IDC_RTA_THICK_LINES = 1320,
    IDC_RTA_THICK_GRID = 1629,
    IDC_RTA_FIT_TOP = 1097,
    IDC_RTA_VIEW_ALL = 1052,
    IDC_RTA_SETUP_DEFAULT = 1054,
    IDC_RTA_SETUP_UPDATE = 1057,
    // The three mode buttons take consecutive ids from here, 1011, 1012 and 1013, one per entry of
    // mode_, so no other control of the dialog may use 1012 or 1013.
    IDC_RTA_MODE_DBFS = 1011, // .. 1013 PSD
    IDC_RTA_VOLTAGE_UNITS = 1203,
    IDC_RTA_PRESSURE_UNITS = 1324,
    IDC_RTA_WEIGHTING = 1025,
    IDC_RTA_SHOW_RMS = 1276,
    IDC_RTA_SHOW_THD = 1280,
    IDC_RTA_SHOW_THDN = 1281,
    IDC_RTA_SHOW_IMD = 1317,
    IDC_RTA_SHOW_LOW_IMD = 1259,
    IDC_RTA_SHOW_TDN = 1263,
    IDC_RTA_NORMALIZE = 1264,
    IDC_RTA_LOW_CUT = 1293,
    IDC_RTA_FR_WEIGHTED = 1265,
    IDC_RTA_SCALE_DEFAULT = 1028,
    IDC_RTA_SCALE_UPDATE = 1204,
};

class CRtaViewPar : public wxDialog {
public:
    CRtaViewPar(wxWindow* parent, CRtaView* view);
    // Refers to the dialog's own member, so a caller must copy the values before the dialog is
    // destroyed.
    const RtaGraphSetupValues& Values() const { return values_; }

private:
    // Hides the inherited wxDialog::Show(bool) for callers that hold a CRtaViewPar; opening the
    // window by that call needs the base class's name in front.
    void Show(const RtaGraphSetupValues& v);
    // Reads the controls; false (with the range message shown) when a value is refused.
    bool Take();
    void OnOk(wxCommandEvent& event);
    void OnUpdate(wxCommandEvent& event);

    CRtaView* view_;
    RtaGraphSetupValues values_;
    wxTextCtrl *top_, *range_, *high_, *low_;
    wxCheckBox *filtered_, *thickLines_, *thickGrid_;
    wxChoice *axis_, *resolution_;
};

class CRtaScale : public wxDialog {
public:
    CRtaScale(wxWindow* parent, CRtaView* view);
    const RtaScaleValues& Values() const { return values_; }

private:
    // Hides wxDialog::Show(bool) in the same way.
    void Show(const RtaScaleValues& v);
    // Returns nothing, unlike CRtaViewPar::Take: the controls here are buttons, lists and check
    // boxes, with no typed number to refuse.
    void Take();

    CRtaView* view_;
    RtaScaleValues values_;
    wxRadioButton* mode_[3];
    wxChoice *voltage_, *pressure_, *weighting_, *lowCut_;
    wxCheckBox *rms_, *thd_, *thdn_, *imd_, *lowImd_, *tdn_, *normalize_, *frWeighted_;
};
