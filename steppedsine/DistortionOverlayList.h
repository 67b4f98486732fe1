// steppedsine/DistortionOverlayList.h — the overlays of the distortion-against-level graph as
// the overlay-manager family sees them: copies of the current record, named by its file
// title, coloured by their place in the array (no wx).
#pragma once

#include "steppedsine/SweepOverlayList.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <string>
#include <vector>

// The title a record shows in legends and overlay names: its file name without extension.
std::string DistortionFileTitle(const DistortionTarviData& r);

// Appends a visible copy of `current` named by its file title, with an empty path and the
// colour index (overlays before the add) mod 15.
void AddDistortionOverlay(const DistortionTarviData& current, std::vector<DistortionTarviData>& overlays);
// Overlay `index` becomes a visible copy of `current` under its file title, keeping its
// colour index. False for an index outside the array.
bool ReplaceDistortionOverlay(const DistortionTarviData& current, std::vector<DistortionTarviData>& overlays,
                              int index);

using DistortionOverlayListAdapter = SweepOverlayListAdapter<DistortionTarviData>;
