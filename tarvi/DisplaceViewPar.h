// tarvi/DisplaceViewPar.h — dialog 162 "Distortion/displacement graph setup": the tops of
// the two Y axes, the voltage range, the decades and scales, and whether D2 and D3 are drawn.
#pragma once

#include <wx/dialog.h>

#include <functional>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

namespace tarvi {

struct DisplacementGraphSettings;

enum DisplaceViewParControl : int {
    IDC_DVP_DISPLACEMENT_TOP = 1143,
    IDC_DVP_DISTORTION_TOP = 1144,
    IDC_DVP_VOLT_LOW = 1145,
    IDC_DVP_VOLT_HIGH = 1146,
    IDC_DVP_DEFAULT = 1147,
    IDC_DVP_UPDATE = 1148,
    IDC_DVP_DECADES = 1150,
    IDC_DVP_LOG_X = 1152,
    IDC_DVP_LOG_Y = 1076,
    IDC_DVP_SHOW_D2D3 = 1097,
};

class CDisplaceViewPar : public wxDialog {
public:
    // Opens with the stored settings; Update stores and calls `redraw`.
    CDisplaceViewPar(wxWindow* parent, std::function<void()> redraw);

    void ShowValues(const DisplacementGraphSettings& s);
    // The dialog's values into `s`; a value out of range is refused (its edit takes the
    // focus) and nothing is stored.
    bool ReadValues(DisplacementGraphSettings& s);

private:
    wxTextCtrl* distTop_;
    wxTextCtrl* displTop_;
    wxTextCtrl* low_;
    wxTextCtrl* high_;
    wxChoice* decades_;
    wxCheckBox* logX_;
    wxCheckBox* logY_;
    wxCheckBox* showD2D3_;
    std::function<void()> redraw_;
};

}  // namespace tarvi
