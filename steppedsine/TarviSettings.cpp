// steppedsine/TarviSettings.cpp — Tarvi's records, their defaults and the sample buffers.
#include "steppedsine/TarviSettings.h"

#include "core/ViewSettingsRecords.h"
#include "ui/TextHelpers.h"

#include <algorithm>
#include <iterator>
#include <cstdlib>

namespace tarvi {

// Holds the settings records, their default copies and the five sample buffers, and hands out
// pointers to them. The getters return addresses inside one Records object, so a write through
// such a pointer is seen at once by its other readers. The Init functions overwrite the records in
// place, which keeps those pointers valid, and InitAllTarviSettings runs them together. The
// buffers have a lifetime of their own, from AllocGlobalBuffers to FreeGlobalBuffers. This flag is
// independent of both, and no function here changes it.
int MeasurementRunning = 0;

namespace {

// A default twin keeps the starting values beside the live ones that the user may change. device,
// distGraph, calibration and flags have no twin, so their defaults come from the member
// initialisers alone.
struct Records {
    TarviColors colors, defaultColors, bwColors, defaultBwColors;
    TarviGraphSettings graph, defaultGraph;
    DeviceSettings device;
    TarviSettings tarvi, defaultTarvi;
    DistGraphSettings distGraph;
    DisplacementSettings displacement, defaultDisplacement;
    DisplacementGraphSettings displacementGraph, defaultDisplacementGraph;
    VStepDistSettings vstep, defaultVstep;
    VStepDistGraphSettings vstepGraph, defaultVstepGraph;
    LinearitySettings linearity, defaultLinearity;
    LinearityGraphSettings linearityGraph, defaultLinearityGraph;
    DistLimitSettings distLimit, defaultDistLimit;
    DLimitViewSettings dlimitView, defaultDlimitView;
    CalibrationSettings calibration;
    TarviFlags flags;
};

Records& All() {
    // Built on the first call, so a getter works even while another source file initialises its
    // statics. Most records then already hold their defaults, but the colour words stay 0 until
    // InitGraphColors fills them.
    static Records records;
    return records;
}

// The live record and its twin both take the defaults.
template <typename T>
T* ResetWithTwin(T& live, T& twin) {
    // T() applies the member initialisers from the header, so a default is changed there and
    // nowhere else. Assigning into the existing object keeps pointers from the getters valid.
    live = T();
    twin = live;
    return &live;
}

// The pointers are null until AllocGlobalBuffers succeeds, and after that call they are either all
// set or all null.
struct Buffers {
    float* excitation = nullptr;
    float* leftCapture = nullptr;
    float* rightCapture = nullptr;
    float* leftRecord = nullptr;
    float* rightRecord = nullptr;
};
Buffers buffers;

}  // namespace

TarviColors* GetGraphColors() { return &All().colors; }
TarviColors* GetDefaultGraphColors() { return &All().defaultColors; }
TarviColors* GetBwGraphColors() { return &All().bwColors; }
TarviColors* GetDefaultBwGraphColors() { return &All().defaultBwColors; }
TarviGraphSettings* GetTarviGraphSettings() { return &All().graph; }
TarviGraphSettings* GetDefaultTarviGraphSettings() { return &All().defaultGraph; }
DeviceSettings* GetDeviceSettings() { return &All().device; }
TarviSettings* GetTarviSettings() { return &All().tarvi; }
TarviSettings* GetDefaultTarviSettings() { return &All().defaultTarvi; }
DistGraphSettings* GetDistGraphSettings() { return &All().distGraph; }
DisplacementSettings* GetDisplacementSettings() { return &All().displacement; }
DisplacementSettings* GetDefaultDisplacementSettings() { return &All().defaultDisplacement; }
DisplacementGraphSettings* GetDisplacementGraphSettings() { return &All().displacementGraph; }
DisplacementGraphSettings* GetDefaultDisplacementGraphSettings() { return &All().defaultDisplacementGraph; }
VStepDistSettings* GetVStepDistSettings() { return &All().vstep; }
VStepDistSettings* GetDefaultVStepDistSettings() { return &All().defaultVstep; }
VStepDistGraphSettings* GetVStepDistGraphSettings() { return &All().vstepGraph; }
VStepDistGraphSettings* GetDefaultVStepDistGraphSettings() { return &All().defaultVstepGraph; }
LinearitySettings* GetLinearitySettings() { return &All().linearity; }
LinearitySettings* GetDefaultLinearitySettings() { return &All().defaultLinearity; }
LinearityGraphSettings* GetLinearityGraphSettings() { return &All().linearityGraph; }
LinearityGraphSettings* GetDefaultLinearityGraphSettings() { return &All().defaultLinearityGraph; }
DistLimitSettings* GetDistLimitSettings() { return &All().distLimit; }
DistLimitSettings* GetDefaultDistLimitSettings() { return &All().defaultDistLimit; }
DLimitViewSettings* GetDLimitViewSettings() { return &All().dlimitView; }
DLimitViewSettings* GetDefaultDLimitViewSettings() { return &All().defaultDlimitView; }
CalibrationSettings* GetCalibrationSettings() { return &All().calibration; }
TarviFlags* GetTarviFlags() { return &All().flags; }

// The accessors from here on pass plain ints through without a range check, and a setter changes
// nothing but its flag.
int GetUseThickPen() { return All().flags.useThickPen; }
void SetUseThickPen(int v) { All().flags.useThickPen = v; }
int GetUseThickGrid() { return All().flags.useThickGrid; }
void SetUseThickGrid(int v) { All().flags.useThickGrid = v; }

// The values are copied, not linked: a later SetUseThickPen or SetUseThickGrid reaches the other
// graphs only when this runs again. The same holds after an Init function has reset a graph
// record, since those records start with thickness 0 while useThickPen starts at 1.
void ApplyThicknessToAllGraphs() {
    const int lines = GetUseThickPen();
    const int grid = GetUseThickGrid();
    GetDistGraphSettings()->DistGraphThickLines = lines;
    GetDistGraphSettings()->DistGraphThickGrid = grid;
    GetVStepDistGraphSettings()->VStepDistThickLines = lines;
    GetVStepDistGraphSettings()->VStepDistThickGrid = grid;
    GetLinearityGraphSettings()->LinearityThickLines = lines;
    GetLinearityGraphSettings()->LinearityThickGrid = grid;
    GetDisplacementGraphSettings()->DisplacementThickLines = lines;
    GetDisplacementGraphSettings()->DisplacementThickGrid = grid;
    GetDLimitViewSettings()->DLimitVievThickLines = lines;
    GetDLimitViewSettings()->DLimitVievThickGrid = grid;
}
int GetGridStyle() { return All().flags.GridStyle; }
void SetGridStyle(int v) { All().flags.GridStyle = v; }
int GetIsBWBkgColor() { return All().flags.IsBWBkgColor; }
void SetIsBWBkgColor(int v) { All().flags.IsBWBkgColor = v; }
int GetGraphTickMarks() { return All().flags.GraphTickMarks; }
void SetGraphTickMarks(int v) { All().flags.GraphTickMarks = v; }
int GetGraphVertSubGrid() { return All().flags.GraphVertSubGrid; }
void SetGraphVertSubGrid(int v) { All().flags.GraphVertSubGrid = v; }
int GetTopMagnSpinMoveGraph() { return All().flags.TopMagnSpinMoveGraph; }
void SetTopMagnSpinMoveGraph(int v) { All().flags.TopMagnSpinMoveGraph = v; }
int GetMuteGenSwitchOff() { return All().flags.MuteGenSwitchOff; }
void SetMuteGenSwitchOff(int v) { All().flags.MuteGenSwitchOff = v; }
int GetDecimalSeparatorChar() { return All().flags.DecimalSeparatorChar; }
void SetDecimalSeparatorChar(int v) { All().flags.DecimalSeparatorChar = v; }

TarviSettings* InitTarviSettings() { return ResetWithTwin(All().tarvi, All().defaultTarvi); }
TarviGraphSettings* InitTarviGraphSettings() { return ResetWithTwin(All().graph, All().defaultGraph); }

TarviColors* InitGraphColors(ColorRef buttonFace, ColorRef buttonText) {
    // Entries stand in the word order of TarviColors. The five plain zeros are words 12 to 16,
    // filled further down from the button colours; the closing 1 is the individual-overlay-colours
    // flag.
    static const ColorRef normal[] = {
        Rgb(0, 255, 0),     Rgb(0, 192, 192),   Rgb(192, 0, 0),     Rgb(0, 255, 255),   Rgb(255, 128, 255),
        Rgb(128, 0, 192),   Rgb(0, 128, 32),    Rgb(0, 64, 16),     Rgb(0, 160, 40),    Rgb(192, 192, 0),
        Rgb(192, 0, 0),     Rgb(0, 0, 0),       0,                  0,                  0,
        0,                  0,                  Rgb(192, 192, 0),   Rgb(255, 255, 129), Rgb(192, 192, 192),
        Rgb(255, 92, 192),  Rgb(255, 128, 64),  Rgb(128, 128, 255), Rgb(164, 32, 128),  Rgb(255, 0, 0),
        Rgb(32, 192, 128),  Rgb(32, 164, 32),   Rgb(128, 128, 128), Rgb(64, 128, 192),  Rgb(0, 255, 255),
        Rgb(255, 128, 255), Rgb(128, 0, 192),   1};
    // Here words 12 to 16 are fixed colours, so the desktop has no influence on this set.
    static const ColorRef bw[] = {
        Rgb(0, 0, 0),       Rgb(128, 128, 128), Rgb(128, 0, 0),     Rgb(92, 0, 128),    Rgb(128, 128, 0),
        Rgb(0, 255, 92),    Rgb(128, 128, 128), Rgb(192, 192, 192), Rgb(0, 0, 0),       Rgb(192, 192, 0),
        Rgb(192, 0, 0),     Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(0, 0, 0),       Rgb(0, 0, 0),
        Rgb(192, 0, 0),     Rgb(128, 64, 64),   Rgb(0, 128, 128),   Rgb(0, 128, 255),   Rgb(92, 0, 92),
        Rgb(128, 64, 64),   Rgb(0, 192, 92),    Rgb(0, 92, 92),     Rgb(255, 0, 0),     Rgb(92, 92, 128),
        Rgb(192, 0, 92),    Rgb(0, 0, 255),     Rgb(92, 0, 128),    Rgb(128, 128, 0),   Rgb(0, 255, 92),
        Rgb(128, 128, 128), Rgb(64, 64, 64),    1};
    // The array sizes are deduced from the entries, so this catches a dropped or added colour at
    // compile time. Without it, one entry too many would make the copy run past word.
    static_assert(std::size(normal) == TarviColors::kCount && std::size(bw) == TarviColors::kCount);
    Records& r = All();
    std::copy(std::begin(normal), std::end(normal), r.defaultColors.word);
    std::copy(std::begin(bw), std::end(bw), r.defaultBwColors.word);
    // The window colours follow the desktop; a black button text would vanish as the
    // accent, so that one turns red.
    ColorRef* w = r.defaultColors.word;
    w[12] = buttonFace;
    w[13] = buttonText;
    w[14] = buttonText;
    // With button text Rgb(0, 0, 0) this word becomes Rgb(192, 0, 0) while words 13, 14 and 16
    // stay black. Only exact black is replaced; white text gives white in all four.
    w[15] = buttonText == Rgb(0, 0, 0) ? Rgb(192, 0, 0) : buttonText;
    w[TarviColors::kGraphText] = buttonText;
    // Copied after the window words are set, so the live set and its default twin carry the same
    // desktop colours.
    r.colors = r.defaultColors;
    r.bwColors = r.defaultBwColors;
    return &r.colors;
}

// With no twin to fill, the record is assigned directly and its address returned.
DistGraphSettings* InitDistGraphSettings() { return &(All().distGraph = DistGraphSettings()); }
DisplacementSettings* InitDisplacementSettings() {
    return ResetWithTwin(All().displacement, All().defaultDisplacement);
}
DisplacementGraphSettings* InitDisplacementGraphSettings() {
    return ResetWithTwin(All().displacementGraph, All().defaultDisplacementGraph);
}
LinearitySettings* InitLinearitySettings() { return ResetWithTwin(All().linearity, All().defaultLinearity); }
LinearityGraphSettings* InitLinearityGraphSettings() {
    return ResetWithTwin(All().linearityGraph, All().defaultLinearityGraph);
}
VStepDistSettings* InitVStepDistSettings() { return ResetWithTwin(All().vstep, All().defaultVstep); }
VStepDistGraphSettings* InitVStepDistGraphSettings() {
    return ResetWithTwin(All().vstepGraph, All().defaultVstepGraph);
}
DistLimitSettings* InitDistLimitSettings() { return ResetWithTwin(All().distLimit, All().defaultDistLimit); }
DLimitViewSettings* InitDLimitViewSettings() { return ResetWithTwin(All().dlimitView, All().defaultDlimitView); }

// These two records, like the image copy options below, are not part of Records and are reached
// through getters of their own.
void InitBoxDiffractionSettings() {
    *GetBoxDiffractionSettings() = BoxDiffractionSettings();
    *GetDefaultBoxDiffractionSettings() = BoxDiffractionSettings();
}

void InitImageCopyOptions() { *GetImageCopyOptions() = ImageCopyOptions(); }

void InitAllTarviSettings(ColorRef buttonFace, ColorRef buttonText) {
    InitTarviGraphSettings();
    InitDistGraphSettings();
    InitGraphColors(buttonFace, buttonText);
    InitTarviSettings();
    InitDisplacementSettings();
    InitDisplacementGraphSettings();
    InitLinearitySettings();
    InitLinearityGraphSettings();
    InitVStepDistSettings();
    InitVStepDistGraphSettings();
    InitDistLimitSettings();
    InitDLimitViewSettings();
    InitBoxDiffractionSettings();
    InitImageCopyOptions();
    // These three have no Init function of their own. The sample buffers and MeasurementRunning
    // are left as they are.
    All().device = DeviceSettings();
    All().flags = TarviFlags();
    All().calibration = CalibrationSettings();
}

int AllocGlobalBuffers() {
    // Releasing first lets a second call start over without leaking the old buffers, but pointers
    // fetched before it are then dangling.
    FreeGlobalBuffers();
    // Addresses of the pointers, so that the loop stores into the shared struct and not into
    // copies.
    float** all[] = {&buffers.excitation, &buffers.rightCapture, &buffers.leftCapture, &buffers.leftRecord,
                     &buffers.rightRecord};
    for (float** b : all) {
        // Zeroed by the system page by page as each is first touched, so the start-up does
        // not fault in megabytes before the window shows.
        *b = static_cast<float*>(std::calloc(kTarviBufferLength, sizeof(float)));
        // One failure undoes the whole allocation: if the third calloc fails, the first two
        // buffers are released and the rest are still null. Callers therefore test only the
        // result, 0 or 1. The full set takes 5 x 262144 floats, 5 MiB with 4-byte floats.
        if (!*b) {
            FreeGlobalBuffers();
            return 0;
        }
    }
    return 1;
}

void FreeGlobalBuffers() {
    for (float** b : {&buffers.excitation, &buffers.rightCapture, &buffers.leftCapture, &buffers.leftRecord,
                      &buffers.rightRecord}) {
        // free accepts null, and the pointer is cleared right after, so this can run before any
        // allocation, after a partial one, or twice in a row.
        std::free(*b);
        *b = nullptr;
    }
}

// These return the current pointer, which is null before a successful AllocGlobalBuffers and after
// FreeGlobalBuffers. Fetch it again after either call instead of keeping an old one.
float* GetExcitationBuffer() { return buffers.excitation; }
float* GetLeftCaptureBuffer() { return buffers.leftCapture; }
float* GetRightCaptureBuffer() { return buffers.rightCapture; }
float* GetLeftRecordBuffer() { return buffers.leftRecord; }
float* GetRightRecordBuffer() { return buffers.rightRecord; }

}  // namespace tarvi
