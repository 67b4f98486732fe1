// room/AcParamsOverlays.h — the room-parameter overlays: full copies of displayed records that
// the room-parameter graph draws over the current one, kept for the whole run (no wx).
#pragma once

#include "room/RevEstData.h"

#include <memory>
#include <vector>

using RoomParamOverlayArray = std::vector<std::unique_ptr<CRevEstData>>;
RoomParamOverlayArray& GetRoomParamOverlays();

inline constexpr int kRoomParamOverlayColors = 15;

// A copy of `shown`, drawn, in the colour after the last overlay's (0 for the first).
bool AddRoomParamOverlay(const CRevEstData& shown);
// Overlay `index` becomes a fresh copy of `shown` in the old overlay's colour. An index
// outside the array (the count itself too) is refused with false and changes nothing.
bool ReplaceRoomParamOverlay(const CRevEstData& shown, int index);
void DeleteAllRoomParamOverlays();
// False when there is none.
bool DeleteLastRoomParamOverlay();
