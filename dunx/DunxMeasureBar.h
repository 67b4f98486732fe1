// dunx/DunxMeasureBar.h — the measurement bar across the top of Dunx's frame (generator
// type, start and stop frequency, averaging) and the graph-range bar at its right side.
// Both only show the settings and forward their controls' events to the frame.
#pragma once

#include <wx/panel.h>

class wxButton;
class wxChoice;
class wxTextCtrl;

namespace dunx {

enum DunxBarControl : int {
    ID_GENERATOR_TYPE = 1032,
    ID_START_FREQUENCY = 1061,
    ID_STOP_FREQUENCY = 1075,
    ID_STOP_SPIN = 1105,
    ID_START_SPIN = 1106,
    ID_AVERAGING_TYPE = 1046,
    ID_AVERAGING_RESET = 1047,
    ID_RANGE_MAX_SPIN = 1103,
    ID_RANGE_MIN_SPIN = 1104,
    ID_RANGE_HIGH_SPIN = 1110,
    ID_RANGE_LOW_SPIN = 1109,
    ID_RANGE_FIT = 32823,
    ID_RANGE_SET = 32776,
};

class CMeasureBar : public wxPanel {
public:
    static constexpr int IDD = 137;
    explicit CMeasureBar(wxWindow* parent);
    // Shows the settings: generator combo, frequencies as whole hertz, averaging; the
    // averaging controls are usable only outside the stepped sine.
    void Fill();
    void ShowFrequencies();
    void EnableAveraging(bool enable);

private:
    wxChoice* generator_;
    wxTextCtrl* start_;
    wxTextCtrl* stop_;
    wxChoice* averaging_;
    wxButton* reset_;
};

class CRangeBar : public wxPanel {
public:
    static constexpr int IDD = 159;
    explicit CRangeBar(wxWindow* parent);
};

}  // namespace dunx
