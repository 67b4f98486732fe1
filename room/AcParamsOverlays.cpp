// room/AcParamsOverlays.cpp — the process-wide room-parameter overlay array.
#include "room/AcParamsOverlays.h"

// Owns the overlay records in one function-local static array, built on the first call and living
// until the program exits. The functions below reach it through this accessor, so they share one
// list and need no call order. Array order matters, as the last entry sets the next colour.
RoomParamOverlayArray& GetRoomParamOverlays() {
    static RoomParamOverlayArray overlays;
    return overlays;
}

bool AddRoomParamOverlay(const CRevEstData& shown) {
    RoomParamOverlayArray& overlays = GetRoomParamOverlays();
    auto copy = std::make_unique<CRevEstData>(shown);
    // The colour follows the last overlay, not the count: after 14 comes 0.
    copy->colorIndex = overlays.empty() ? 0 : (overlays.back()->colorIndex + 1) % kRoomParamOverlayColors;
    copy->overlayShown = 1;
    overlays.push_back(std::move(copy));
    return true;
}

bool ReplaceRoomParamOverlay(const CRevEstData& shown, int index) {
    RoomParamOverlayArray& overlays = GetRoomParamOverlays();
    if (index < 0 || index >= static_cast<int>(overlays.size()))
        return false;
    auto copy = std::make_unique<CRevEstData>(shown);
    copy->colorIndex = overlays[std::size_t(index)]->colorIndex;
    overlays[std::size_t(index)] = std::move(copy);
    return true;
}

void DeleteAllRoomParamOverlays() { GetRoomParamOverlays().clear(); }

bool DeleteLastRoomParamOverlay() {
    RoomParamOverlayArray& overlays = GetRoomParamOverlays();
    if (overlays.empty())
        return false;
    overlays.pop_back();
    return true;
}
