// fr/FrOverlays.h — the curves of the smoothed frequency-response window that outlive it:
// saved overlays, targets and impedance overlays, in process-wide arrays by plot kind.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kFrOverlayPoints = 720;
inline constexpr int kFrOverlayColorSlots = 15;

// One saved overlay curve. Name is UTF-8 (it is stored in files as Windows-1252 bytes).
struct CSavedFr {
    std::int32_t PlotKind = 1;
    std::int32_t Count = 0;
    std::int32_t Visible = 1;
    float TimeBandwidth = 0; // Hz: drawn from here up when the time-bandwidth option is on
    std::int32_t ColorSlot = 0;
    std::array<float, kFrOverlayPoints> Freq{};
    std::array<float, kFrOverlayPoints> Values{}; // dB, degrees or ms by plot kind
    std::array<float, kFrOverlayPoints> Phases{}; // degrees; plot kinds 1 and 3 only
    std::string Name;
};

// A target curve: "TargetResponse" (a filter) or "UserTargetResponse" (a text file).
struct CTargetFr {
    std::int32_t PlotKind = 1;
    std::int32_t Count = 0;
    std::int32_t Visible = 1;
    std::vector<float> Freq;
    std::vector<float> Values; // dB or degrees
    std::string Name;
};

// An impedance overlay of the magnitude graph.
struct CImpedanceOvr {
    std::int32_t Kind = 5;
    std::int32_t Count = 0;
    std::int32_t Visible = 1;
    std::int32_t Number = 1; // 1 + the impedance overlays before it
    std::vector<float> Freq;      // Hz
    std::vector<float> Magnitude; // ohm
    std::string Name = "Impedance";
};

using FrOverlayArray = std::vector<std::unique_ptr<CSavedFr>>;
using FrTargetArray = std::vector<std::unique_ptr<CTargetFr>>;
using ImpedanceOverlayArray = std::vector<std::unique_ptr<CImpedanceOvr>>;

// The magnitude array for plot kinds 1 and 3, the phase array for 2, the group-delay array
// for 4; nullptr for any other kind.
FrOverlayArray* GetFrOverlayArray(int plotKind);
// The magnitude targets for 1 and 3, the phase targets for 2; nullptr otherwise.
FrTargetArray* GetFrTargetArray(int plotKind);
ImpedanceOverlayArray& GetImpedanceOverlayArray();

// The first visible overlay of the kind's array; nullptr when none.
CSavedFr* GetFirstVisibleFrOverlay(int plotKind);
void DeleteImpedanceOverlays();
