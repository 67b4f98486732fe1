// tarvi/TarviOverlayCommands.h — the graph's overlay commands in the Overlay menu: the
// overlay manager and the impedance curves of the Magnitude plot.
#pragma once

class wxDocParentFrame;
class wxMenu;

namespace tarvi {

enum TarviOverlayCommand : int {
    ID_MANAGE_OVERLAYS = 32845,
    ID_LOAD_IMPEDANCE_OVERLAY = 32874,
    ID_DELETE_IMPEDANCE_OVERLAY = 32875,
};

void AppendOverlayManagerItems(wxMenu* overlay);
// The commands act on the frame's current document and are idle while a measurement runs;
// the manager is not offered in the Phase plot, which draws no overlays, and the impedance
// commands only in the Magnitude plot, the one that draws impedance curves.
void BindOverlayManagerCommands(wxDocParentFrame* frame);

}  // namespace tarvi
