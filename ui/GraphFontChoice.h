// ui/GraphFontChoice.h — which of the four graph font sizes suits a graph of a given size.
#pragma once

// Width thresholds 500, 800, 1200 and height thresholds 350, 500, 700 pixels at 96 dpi,
// scaled with the screen's dpi (never below 96). Tier 0 is the smallest set of fonts.
int GraphFontTier(int width, int height, int dpi);

// Point sizes of the three fonts of each tier.
float GraphSmallFontPoints(int tier);  // 7, 8, 10, 12.5
float GraphNormalFontPoints(int tier); // 8, 10, 12.5, 16
float GraphLargeFontPoints(int tier);  // 9, 11.5, 14, 18
