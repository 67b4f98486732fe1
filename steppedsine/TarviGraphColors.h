// steppedsine/TarviGraphColors.h — hands Tarvi's colour sets and line options to the
// graph-window family, whose copies, printing and colour dialog work on the shared sets
// (no wx).
#pragma once

namespace tarvi {

// Copies Tarvi's normal and black-and-white sets into the shared live sets, with the grid
// style, line and grid thickness, background, tick-mark, sub-grid and top-spin flags.
// Tarvi never stores the shared sets, so in its process they only mirror its own.
void ShareColorsWithGraphFamily();
// After the colour dialog changed the shared set in use: its entries back into Tarvi's set,
// and the grid options back into Tarvi's flags. The dialog has three curve colours; the
// 4th curve takes the shared target colour and the 5th and 6th keep theirs.
void TakeColorsFromGraphFamily(bool bw);

}  // namespace tarvi
