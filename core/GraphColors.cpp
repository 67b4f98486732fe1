// core/GraphColors.cpp — colour sets with their defaults, the drawing options and their stored names.
#include "core/GraphColors.h"

#include "platform/SettingsStore.h"

#include <string>

namespace {

// Holds the live and default colour sets and the drawing options as process-wide variables, and
// ties them to the settings store through lists of bindings. InitGraphColors fills the defaults
// and copies them into the live sets, so it belongs before LoadGraphSettings; until then every
// colour word is zero. Colour bindings point straight into the live sets. Options travel through
// separate stored copies, which are refreshed when their list is built and handed to the setters
// after a load.
GraphColors graphColors;
GraphColors bwGraphColors;
GraphColors defaultGraphColors;
GraphColors defaultBwGraphColors;

int isBWBkgColor = 0;
int gridStyle = kGridStyleSolid;
int graphTickMarks = 0;
int graphVertSubGrid = 0;
int topMagnSpinMoveGraph = 0;
int pirViewThickPen = 0;
int pirViewThickGrid = 0;
int frAxisMidLabels = 1;

// Copies through which the options are stored; see GraphOptionBindings.
int storedGridStyle;
// These copies need static storage because the bindings hold their addresses after
// GraphOptionBindings has returned.
int storedIsBW;
int storedTickMarks;
int storedVertSubGrid;
int storedTopSpin;
int storedThickPen;
int storedThickGrid;

constexpr const char* kOptions = "Options";
constexpr const char* kSettings = "Settings";

// Only the margin and the text colours follow the desktop colours passed in; the plot area keeps
// its fixed black background whatever the desktop looks like.
void FillNormalDefaults(GraphColors& c, ColorRef face, ColorRef text) {
    c.plot1 = Rgb(0, 255, 0);
    c.plot2 = Rgb(160, 160, 160);
    c.plot3 = Rgb(192, 32, 0);
    // As a stored integer this is 128 * 256 + 32 * 65536 = 2129920, since red takes the low byte.
    c.grid = Rgb(0, 128, 32);
    c.subGrid = Rgb(0, 64, 16);
    c.tick = Rgb(0, 160, 48);
    c.cursor = Rgb(192, 192, 0);
    c.marker = Rgb(192, 0, 0);
    c.graphBkg = Rgb(0, 0, 0);
    c.marginBkg = face;
    c.labelText = text;
    c.titleText = text;
    // Black text gives a dark red accent, so that it stands out from the labels; with any other
    // text colour, such as white on a dark desktop, the accent is that same colour.
    c.accentText = text != Rgb(0, 0, 0) ? text : Rgb(192, 0, 0);
    c.mapColor = Rgb(192, 192, 192);
    c.target = Rgb(192, 32, 32);
    // The array is sized by the constant, so raising kOverlayColorCount without adding entries
    // here would leave the new overlays at zero, which is black.
    const ColorRef overlays[kOverlayColorCount] = {
        Rgb(192, 192, 0), Rgb(255, 255, 129), Rgb(192, 192, 192), Rgb(255, 92, 192), Rgb(255, 128, 64),
        Rgb(128, 128, 255), Rgb(164, 32, 128), Rgb(255, 0, 0), Rgb(32, 192, 128), Rgb(32, 164, 32),
        Rgb(128, 128, 128), Rgb(64, 128, 192), Rgb(0, 255, 255), Rgb(255, 128, 255), Rgb(128, 0, 192)};
    for (int i = 0; i < kOverlayColorCount; ++i)
        c.overlay[i] = overlays[i];
    c.individualOverlayColors = 1;
}

// Takes no desktop colours: margin and plot area are both white with black labels, so the set
// looks the same on any desktop.
void FillBwDefaults(GraphColors& c) {
    c.plot1 = Rgb(0, 0, 0);
    c.plot2 = Rgb(128, 128, 0);
    c.plot3 = Rgb(192, 32, 0);
    c.grid = Rgb(128, 128, 128);
    c.subGrid = Rgb(192, 192, 192);
    c.tick = Rgb(0, 0, 0);
    c.cursor = Rgb(192, 192, 0);
    c.marker = Rgb(192, 0, 0);
    c.graphBkg = Rgb(255, 255, 255);
    c.marginBkg = Rgb(255, 255, 255);
    c.labelText = Rgb(0, 0, 0);
    c.titleText = Rgb(0, 0, 0);
    c.accentText = Rgb(192, 0, 0);
    c.mapColor = Rgb(0, 0, 0);
    c.target = Rgb(192, 32, 32);
    const ColorRef overlays[kOverlayColorCount] = {
        Rgb(0, 128, 128), Rgb(0, 128, 255), Rgb(92, 0, 92), Rgb(128, 64, 64), Rgb(0, 192, 92),
        Rgb(0, 92, 92), Rgb(255, 0, 0), Rgb(92, 92, 128), Rgb(192, 0, 92), Rgb(0, 0, 255),
        Rgb(92, 0, 128), Rgb(128, 128, 0), Rgb(0, 255, 92), Rgb(128, 128, 128), Rgb(64, 64, 64)};
    for (int i = 0; i < kOverlayColorCount; ++i)
        c.overlay[i] = overlays[i];
    c.individualOverlayColors = 1;
}

// Colours are kept as stored integers; the binding reads them as int.
int* AsInt(ColorRef* c) { return reinterpret_cast<int*>(c); }

// The 25 stored names of one set, in the order they are read, built once.
const std::vector<std::string>& ColorNames(const std::string& prefix) {
    static const auto build = [](const std::string& p) {
        // The order must match the `fields` array in AddColorSet, not the struct: the target
        // colour is fourth here but comes after mapColor in GraphColors.
        std::vector<std::string> names;
        for (const char* base : {"plot1Color", "plot2Color", "plot3Color", "targetColor", "gridColor", "subGridColor",
                                 "tickColor", "cursorColor", "markerColor", "graphBkgColor"})
            names.push_back(p + base);
        // Names count from 1 and the array from 0, so "BWOverlayColor1" belongs to overlay[0] of
        // the black-and-white set.
        for (int i = 1; i <= kOverlayColorCount; ++i)
            names.push_back(p + "OverlayColor" + std::to_string(i));
        return names;
    };
    // Static lists keep the strings alive and in place, so the c_str() pointers given to the
    // bindings stay valid after the binding list is returned.
    static const std::vector<std::string> normal = build("");
    static const std::vector<std::string> bw = build("BW");
    return prefix.empty() ? normal : bw;
}

// Six of the 31 words get no binding: the margin, the three text colours, the map colour and the
// overlay flag. Loading therefore leaves them as they were.
void AddColorSet(std::vector<SettingBinding>& list, GraphColors& c, const std::string& prefix) {
    const std::vector<std::string>& names = ColorNames(prefix);
    ColorRef* fields[] = {&c.plot1, &c.plot2, &c.plot3, &c.target, &c.grid,
                          &c.subGrid, &c.tick, &c.cursor, &c.marker, &c.graphBkg};
    // One index runs through both loops: the ten fields take names 0 to 9 and the overlays 10 to
    // 24. A swapped field would be stored under another colour's name with no error.
    std::size_t n = 0;
    for (ColorRef* field : fields)
        list.push_back(SettingBinding::Int(kOptions, names[n++].c_str(), AsInt(field)));
    for (int i = 0; i < kOverlayColorCount; ++i)
        list.push_back(SettingBinding::Int(kOptions, names[n++].c_str(), AsInt(&c.overlay[i])));
}

}  // namespace

GraphColors* GetGraphColors() { return &graphColors; }
GraphColors* GetBwGraphColors() { return &bwGraphColors; }
GraphColors* GetDefaultGraphColors() { return &defaultGraphColors; }
GraphColors* GetDefaultBwGraphColors() { return &defaultBwGraphColors; }

// Calling this again discards every live colour, loaded ones included.
void InitGraphColors(ColorRef buttonFace, ColorRef buttonText) {
    FillNormalDefaults(defaultGraphColors, buttonFace, buttonText);
    FillBwDefaults(defaultBwGraphColors);
    // The sets are copied by value, so later edits to the live colours leave the defaults intact
    // for a reset.
    graphColors = defaultGraphColors;
    bwGraphColors = defaultBwGraphColors;
}

int GetIsBWBkgColor() { return isBWBkgColor; }
void SetIsBWBkgColor(int flag) { isBWBkgColor = flag; }
int GetGridStyle() { return gridStyle; }
void SetGridStyle(int style) { gridStyle = style; }
int GetGraphTickMarks() { return graphTickMarks; }
void SetGraphTickMarks(int flag) { graphTickMarks = flag; }
int GetGraphVertSubGrid() { return graphVertSubGrid; }
void SetGraphVertSubGrid(int flag) { graphVertSubGrid = flag; }
int GetTopMagnSpinMoveGraph() { return topMagnSpinMoveGraph; }
void SetTopMagnSpinMoveGraph(int flag) { topMagnSpinMoveGraph = flag; }
int GetPirViewThickPen() { return pirViewThickPen; }
void SetPirViewThickPen(int flag) { pirViewThickPen = flag; }
int GetPirViewThickGrid() { return pirViewThickGrid; }
void SetPirViewThickGrid(int flag) { pirViewThickGrid = flag; }
int GetFrAxisMidLabels() { return frAxisMidLabels; }
void SetFrAxisMidLabels(int flag) { frAxisMidLabels = flag; }

// Loading through this list changes the live colours at once, with no apply step.
std::vector<SettingBinding> GraphColorBindings() {
    std::vector<SettingBinding> list;
    AddColorSet(list, graphColors, "");
    AddColorSet(list, bwGraphColors, "BW");
    return list;
}

// Refreshing the copies first makes a save write the current options, and an option that a load
// leaves untouched keeps its live value. Building the list again between a load and
// ApplyGraphOptionBindings would overwrite the values just loaded.
std::vector<SettingBinding> GraphOptionBindings() {
    storedGridStyle = gridStyle;
    storedIsBW = isBWBkgColor;
    storedTickMarks = graphTickMarks;
    storedVertSubGrid = graphVertSubGrid;
    storedTopSpin = topMagnSpinMoveGraph;
    storedThickPen = pirViewThickPen;
    storedThickGrid = pirViewThickGrid;
    return {
        SettingBinding::Int(kOptions, "GridStyle", &storedGridStyle),
        SettingBinding::Int(kOptions, "IsBWBkgColor", &storedIsBW),
        SettingBinding::Int(kOptions, "GraphTickMarks", &storedTickMarks),
        SettingBinding::Int(kOptions, "GraphVertSubGrid", &storedVertSubGrid),
        SettingBinding::Int(kOptions, "TopMagnSpinMoveGraph", &storedTopSpin),
        SettingBinding::Int(kSettings, "PirViewThickPen", &storedThickPen),
        SettingBinding::Int(kOptions, "PirViewThickGrid", &storedThickGrid),
    };
}

// Needs GraphOptionBindings to have run before it: until then the copies are all zero, and every
// stored option would be set to 0.
void ApplyGraphOptionBindings() {
    SetGridStyle(storedGridStyle);
    SetIsBWBkgColor(storedIsBW);
    SetGraphTickMarks(storedTickMarks);
    SetGraphVertSubGrid(storedVertSubGrid);
    SetTopMagnSpinMoveGraph(storedTopSpin);
    SetPirViewThickPen(storedThickPen);
    SetPirViewThickGrid(storedThickGrid);
}

void LoadGraphSettings(const SettingsStore& store) {
    LoadBindings(store, GraphColorBindings());
    // The list is a temporary, but the values it loads land in the static copies, where the next
    // call picks them up.
    LoadBindings(store, GraphOptionBindings());
    ApplyGraphOptionBindings();
}

// No apply step is needed here, because building the option list has just copied the live values.
void SaveGraphSettings(SettingsStore& store) {
    SaveBindings(store, GraphColorBindings());
    SaveBindings(store, GraphOptionBindings());
}
