// spl/SplViewParams.h — "SPL graph setup" (dialog 254): level axis, time window, the curves
// shown, thick lines, clock time and the large-font display, written into the meter's
// settings record.
#pragma once

#include "spl/SplViewParamsFields.h"

#include <wx/dialog.h>

#include <functional>
#include <string>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

enum SplViewParamsId : int {
    IDD_SPL_VIEW_PARAMS = 254,
    IDC_SVP_TOP = 1045,
    IDC_SVP_RANGE = 1043,
    IDC_SVP_MIN_H = 1402, IDC_SVP_MIN_M = 1404, IDC_SVP_MIN_S = 1407,
    IDC_SVP_MIN_H_SPIN = 1405, IDC_SVP_MIN_M_SPIN = 1403, IDC_SVP_MIN_S_SPIN = 1447,
    IDC_SVP_MAX_H = 1408, IDC_SVP_MAX_M = 1409, IDC_SVP_MAX_S = 1410,
    IDC_SVP_MAX_H_SPIN = 1411, IDC_SVP_MAX_M_SPIN = 1412, IDC_SVP_MAX_S_SPIN = 1413,
    IDC_SVP_LEQ = 1442, IDC_SVP_FAST = 1443, IDC_SVP_SLOW = 1444, IDC_SVP_IMPULSE = 1445, IDC_SVP_PEAK = 1446,
    IDC_SVP_THICK = 1320, IDC_SVP_LOCAL_TIME = 1457, IDC_SVP_SHOW = 1149,
    IDC_SVP_DEFAULT = 1300, IDC_SVP_UPDATE = 1204,
};

class CSplViewParams : public wxDialog {
public:
    // `apply` runs after an accepted Update, as the meter applies the settings.
    CSplViewParams(wxWindow* parent, std::function<void()> apply);

    bool Ok();      // false when refused; the dialog then stays open
    bool UpdateSettings();
    void Defaults();
    SplViewParamsFields Read() const;
    void ShowFields(const SplViewParamsFields& f);

private:
    void Spin(int id, int delta);

    std::function<void()> apply_;
    wxTextCtrl* top_ = nullptr;
    wxTextCtrl* range_ = nullptr;
    wxTextCtrl* time_[6] = {};
    wxCheckBox* checks_[7] = {};
    wxChoice* show_ = nullptr;
};
