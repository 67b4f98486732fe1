// tarvi/TarviMeasureBar.h — the measurement bar across the top of Tarvi's frame: start
// and stop frequency with their up-downs, the step, the I/O delay and the AutoOvr flag. It
// applies its controls to the stepped-sine settings and shows them again.
#pragma once

#include <wx/panel.h>

class wxCheckBox;
class wxChoice;
class wxSpinEvent;
class wxTextCtrl;

namespace tarvi {

enum TarviMeasureBarControl : int {
    ID_BAR_START_FREQUENCY = 1085,
    ID_BAR_START_SPIN = 1086,
    ID_BAR_STOP_FREQUENCY = 1017,
    ID_BAR_STOP_SPIN = 1088,
    ID_BAR_STEP = 1010,
    ID_BAR_DELAY = 1001,
    ID_BAR_AUTO_OVERLAY = 1070,
};

class CTarviMeasureBar : public wxPanel {
public:
    static constexpr int IDD = 150;
    explicit CTarviMeasureBar(wxWindow* parent);
    // Start and stop "%8.0f", the step, the delay "%.2f" ms and the AutoOvr check.
    void UpdateBar();

private:
    void OnStartSpin(wxSpinEvent& event);
    void OnStopSpin(wxSpinEvent& event);
    void OnStepCombo(wxCommandEvent& event);
    void OnAutoOvr(wxCommandEvent& event);
    void OnDelayChange(wxCommandEvent& event);

    wxTextCtrl* start_;
    wxTextCtrl* stop_;
    wxChoice* step_;
    wxTextCtrl* delay_;
    wxCheckBox* autoOverlay_;
};

}  // namespace tarvi
