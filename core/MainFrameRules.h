// core/MainFrameRules.h — the numbers behind the main frame: its measurement modes, tool-bar
// metrics, minimum size and the input-level texts of the status bar (no wx).
#pragma once

#include <string>

// Command ids of the four measurement modes; the frame's `Mode` holds one of them.
inline constexpr int kModeImpulseResponse = 32798;
inline constexpr int kModeSpectrumAnalyzer = 32796;
inline constexpr int kModeDualChannelFr = 32797;
inline constexpr int kModeSingleChannelFr = 32799;

// Commands of the frame's Setup menu and its capture shortcuts.
inline constexpr int kCmdAudioDevices = 32771;
inline constexpr int kCmdCalibrateDevices = 186;
inline constexpr int kCmdGeneratorSetup = 32791;
inline constexpr int kCmdMeasurementSetup = 37674;
inline constexpr int kCmdSaveGeneratorWav = 37787;
inline constexpr int kCmdMultitoneFilter = 37918;
inline constexpr int kCmdPirAnalysisParameters = 150;
inline constexpr int kCmdColors = 32862;
inline constexpr int kCmdFrCompensation = 37675;
inline constexpr int kCmdMouthCompensation = 37903;
inline constexpr int kCmdStiLevels = 37904;
inline constexpr int kCmdEnvironment = 37859;
inline constexpr int kCmdSplMeter = 37707;
inline constexpr int kCmdOctaveSpl = 37816;
inline constexpr int kCmdThirdOctaveSpl = 37839;
inline constexpr int kCmdThirdOctaveTimeRecord = 37863;
inline constexpr int kCmdChannelLevels = 37842;
inline constexpr int kCmdSaveAsPir = 37720;
inline constexpr int kCmdThickLines = 37689;
inline constexpr int kCmdThickGrid = 37878;
inline constexpr int kCmdApplyToAllGraphs = 37900;
inline constexpr int kCmdUse64bitFft = 37739;
inline constexpr int kCmdCopyFrame = 37736;
inline constexpr int kCmdCopyFrameToFile = 37866;

// Dialog bars of the frame, by their dialog numbers.
enum class FrameBar { Analyzer = 140, Fr = 159, Pir = 158, PirSide = 1078, Graph = 218 };

struct MeasurementMode {
    int Mode;
    const char* MenuText;   // the item of the "Mode" menu
    const char* ViewClass;  // run-time class name of the mode's view
    int MenuId;             // the mode's menu resource
    FrameBar TopBar;
    FrameBar SideBar;
};

// The four modes in menu order; nullptr for an id that is not a mode.
const MeasurementMode* FindMeasurementMode(int mode);
const MeasurementMode* MeasurementModes(int* count);

// Whether a bar is shown while `mode` is current.
bool IsBarShownInMode(FrameBar bar, int mode);

// Status pane 3: the impulse-response and analyser modes show " dBFS", the two
// frequency-response modes "dBFS".
std::string LevelUnitPaneText(int mode);

// Screen resolution as the frame keeps it: dots per inch, at least 96, 96 when unknown (<= 0).
int EffectiveDpi(int measuredDpi);

struct ToolBarMetrics {
    int PirBitmap;    // bitmap resource of the impulse-response mode
    int OtherBitmap;  // bitmap resource of the other modes
    int ImageWidth, ImageHeight;
    int ButtonWidth, ButtonHeight;
};
ToolBarMetrics ToolBarMetricsForDpi(int dpi);

struct FrameSize {
    int Width, Height;
};
// The smallest size the user may drag the frame to.
FrameSize MinimumFrameSize(int screenWidth, int dpi);

// Status pane widths: panes 1 and 2 (input levels) and pane 3 (unit).
int LevelPaneWidth(int dpi);
int UnitPaneWidth(int dpi);

// The text of status pane 1 (`left`) or 2 for a linear peak (1.0 = digital full scale).
std::string PeakLevelText(float peak, bool left);

