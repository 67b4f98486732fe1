// impedance/ImpedanceGraphColors.h — hands Dunx's colour sets and line options to the
// graph-window family, which draws from the shared sets (no wx).
#pragma once

namespace dunx {

// Copies Dunx's normal and black-and-white sets into the shared live sets, with the grid
// style, thick pen, thick grid and black-and-white flags. Dunx never stores the shared
// sets, so in its process they only mirror its own. Call it after any of these changed.
void ShareColorsWithGraphFamily();

}  // namespace dunx
