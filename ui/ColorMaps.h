// ui/ColorMaps.h — the 250-entry colour maps of the waterfall, sonogram and directivity plots.
#pragma once

#include "core/GraphColors.h"

inline constexpr int kColorMapSize = 250;

// Map index: 0 Jet, 1 Grey, 2 Copper, 3 Hot, 4 Cool; anything else gives Jet.
// Fills out[0..249] and returns out. Not reversed, every map but Cool starts at its dark end.
ColorRef* MakeColorMap(ColorRef* out, int map, bool reversed);
// The same map in `bands` bands of equal length (within one entry); each band takes the
// colour of its first entry. Exactly `bands` bands are made (the plots' 13-step palette has 13
// steps, with no sliver of a 14th at the top); 251 gives one band per entry, the full map. A
// count outside 1 .. 251 is refused and gives nullptr with the array untouched.
ColorRef* MakeSteppedColorMap(ColorRef* out, int map, bool reversed, int bands);
// A fixed colour that goes with each map (for the plot area around it).
ColorRef GetColorMapPairedColor(int map, bool flag);
ColorRef JetColor(float x);
// Each component multiplied by factor and truncated, low 8 bits kept.
ColorRef ScaleColor(ColorRef color, double factor);
