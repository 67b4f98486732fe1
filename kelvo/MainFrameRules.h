// kelvo/MainFrameRules.h — the numbers behind the main frame: its measurement modes, tool-bar
// metrics, minimum size and the input-level texts of the status bar (no wx).
#pragma once

#include "ir/PirCommandIds.h"

#include <string>

// Command ids of the four measurement modes; the frame's `Mode` holds one of them.
inline constexpr int kModeImpulseResponse = 32798;
inline constexpr int kModeSpectrumAnalyzer = 32796;
inline constexpr int kModeDualChannelFr = 32797;
inline constexpr int kModeSingleChannelFr = 32799;

// Commands of the frame's Setup menu and its capture shortcuts.
inline constexpr int kFrameAudioDevices = 32771;
inline constexpr int kFrameCalibrateDevices = 186;
inline constexpr int kFrameGeneratorSetup = 32791;
inline constexpr int kFrameMeasurementSetup = 37674;
inline constexpr int kFrameSaveGeneratorWav = 37787;
inline constexpr int kFrameMultitoneFilter = 37918;
inline constexpr int kFramePirAnalysisParameters = 150;
inline constexpr int kFrameColors = 32862;
inline constexpr int kFrameFrCompensation = 37675;
inline constexpr int kFrameMouthCompensation = 37903;
inline constexpr int kFrameStiLevels = 37904;
inline constexpr int kFrameEnvironment = 37859;
inline constexpr int kFrameSplMeter = 37707;
inline constexpr int kFrameOctaveSpl = 37816;
inline constexpr int kFrameThirdOctaveSpl = 37839;
inline constexpr int kFrameThirdOctaveTimeRecord = 37863;
inline constexpr int kFrameChannelLevels = 37842;
inline constexpr int kFrameDirectivityPatterns = 37748;
inline constexpr int kFrameSaveAsPir = 37720;
inline constexpr int kFrameThickLines = 37689;
inline constexpr int kFrameThickGrid = 37878;
inline constexpr int kFrameApplyToAllGraphs = 37900;
inline constexpr int kFrameUse64bitFft = 37739;
inline constexpr int kFrameCopyFrame = 37736;
inline constexpr int kFrameCopyFrameToFile = 37866;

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

