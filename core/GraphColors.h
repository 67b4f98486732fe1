// core/GraphColors.h — the two process-wide graph colour sets, the global drawing options,
// and which of them are stored in the "Options" section.
#pragma once

#include "core/SettingBinding.h"

#include <cstdint>
#include <vector>

class SettingsStore;

// A colour word as the settings store keeps it: red in the low byte, blue in the third.
using ColorRef = std::uint32_t;
constexpr ColorRef Rgb(int red, int green, int blue) {
    return static_cast<ColorRef>((red & 0xff) | ((green & 0xff) << 8) | ((blue & 0xff) << 16));
}
constexpr int RedOf(ColorRef c) { return static_cast<int>(c & 0xff); }
constexpr int GreenOf(ColorRef c) { return static_cast<int>((c >> 8) & 0xff); }
constexpr int BlueOf(ColorRef c) { return static_cast<int>((c >> 16) & 0xff); }

inline constexpr int kOverlayColorCount = 15;

// 31 words; the colour dialog addresses them by position (0 plot1 ... 30 the flag).
struct GraphColors {
    ColorRef plot1;
    ColorRef plot2;
    ColorRef plot3;
    ColorRef grid;
    ColorRef subGrid;
    ColorRef tick;
    ColorRef cursor;
    ColorRef marker;
    ColorRef graphBkg;
    ColorRef marginBkg;  // the window area around the plot
    ColorRef labelText;  // labels and the vertical name
    ColorRef titleText;  // the title above the plot
    ColorRef accentText; // a further text colour
    ColorRef mapColor;   // waterfall, sonogram and directivity plots
    ColorRef target;
    ColorRef overlay[kOverlayColorCount];
    std::uint32_t individualOverlayColors; // 1 one colour per overlay, 0 overlay 1's colour for all

    ColorRef& Entry(int index) { return reinterpret_cast<ColorRef*>(this)[index]; }
    ColorRef Entry(int index) const { return reinterpret_cast<const ColorRef*>(this)[index]; }
};
static_assert(sizeof(GraphColors) == 31 * sizeof(ColorRef));

GraphColors* GetGraphColors();
GraphColors* GetBwGraphColors();
GraphColors* GetDefaultGraphColors();
GraphColors* GetDefaultBwGraphColors();

// Fills both default sets and copies them into the live sets. The normal set takes the
// desktop's button-face and button-text colours at this moment (the GUI passes them; a
// headless caller gets a light grey face and black text).
void InitGraphColors(ColorRef buttonFace = Rgb(240, 240, 240), ColorRef buttonText = Rgb(0, 0, 0));

// Pen styles of grid lines, as stored in "GridStyle".
inline constexpr int kGridStyleSolid = 0;
inline constexpr int kGridStyleDot = 2;

int GetIsBWBkgColor();
void SetIsBWBkgColor(int flag);
int GetGridStyle();
void SetGridStyle(int style);
int GetGraphTickMarks();
void SetGraphTickMarks(int flag);
int GetGraphVertSubGrid();
void SetGraphVertSubGrid(int flag);
int GetTopMagnSpinMoveGraph();
void SetTopMagnSpinMoveGraph(int flag);
int GetPirViewThickPen();
void SetPirViewThickPen(int flag);
int GetPirViewThickGrid();
void SetPirViewThickGrid(int flag);
int GetFrAxisMidLabels(); // 1 at start; not stored
void SetFrAxisMidLabels(int flag);

// The 50 stored colours of "Options": the normal set's 25, then the black-and-white set's.
std::vector<SettingBinding> GraphColorBindings();
// The five style values of "Options", "PirViewThickPen" of "Settings" and "PirViewThickGrid"
// of "Options". They are bound through copies refreshed from the live values each time the
// list is built; after loading, ApplyGraphOptionBindings() hands the copies to the setters.
std::vector<SettingBinding> GraphOptionBindings();
void ApplyGraphOptionBindings();

// Both lists with the setter step in between, for a caller that reads them in one go.
void LoadGraphSettings(const SettingsStore& store);
void SaveGraphSettings(SettingsStore& store);
