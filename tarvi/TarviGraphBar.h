// tarvi/TarviGraphBar.h — the graph bar at the right edge of Tarvi's frame: the Top,
// Range, FrHigh and FrLow spins and the Fit and Set buttons of the view. It only forwards:
// the spins as spin events to the frame, the buttons as the view's menu commands.
#pragma once

#include <wx/panel.h>

namespace tarvi {

enum TarviGraphBarControl : int {
    ID_SPIN_TOP = 1140,
    ID_SPIN_RANGE = 1257,
    ID_SPIN_FR_LOW = 1258,
    ID_SPIN_FR_HIGH = 1260,
};

class CGraphBar : public wxPanel {
public:
    static constexpr int IDD = 149;
    explicit CGraphBar(wxWindow* parent);
};

// A spin's position change as the up-down control reports it: its up arrow gives -1.
inline int SpinDelta(bool upArrow) { return upArrow ? -1 : 1; }

}  // namespace tarvi
