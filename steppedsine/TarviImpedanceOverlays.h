// steppedsine/TarviImpedanceOverlays.h — loudspeaker impedance curves shown beside the
// response in the Magnitude plot, on a second, linear axis in ohm. They belong to no
// document: the process keeps them from start-up to exit, through New and Open, until the
// user deletes them. Also the arithmetic the view draws them with (no wx).
#pragma once

#include "fr/FrOverlays.h"

#include <string>
#include <vector>

inline constexpr int kTarviImpedanceOverlayKind = 720;
// The plot type that shows impedance curves (the view's Magnitude plot).
inline constexpr int kTarviMagnitudePlot = 0;

// Every impedance overlay, in the order loaded; the array owns them.
ImpedanceOverlayArray& TarviImpedanceOverlays();

// Appends a curve (frequencies in Hz, magnitudes in ohm, the shorter array's length) named
// "Impedance", numbered one above the overlays before it; only the Magnitude plot takes
// one. True when appended.
bool AddTarviImpedanceOverlay(int plotType, const std::vector<float>& frequencies,
                              const std::vector<float>& magnitudes);
void DeleteTarviImpedanceOverlays();

// Append the frequencies and magnitudes of a file's points to the two arrays; on failure
// each has shown why and the arrays are as they were. A .zcv file must be of the impedance
// program's current layout and hold at least one and at most as many points as that
// program keeps, all of them present.
bool ReadZcvMagnitude(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes);
bool ReadZmaMagnitude(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes);

// "Load impedance overlay" once the file is chosen: the reader by the path's last three
// letters in any case ("Wrong impedance file type!" for any other ending), then the new
// overlay. True when one was added.
bool LoadTarviImpedanceOverlay(const std::string& path, int plotType);

// The labels of the impedance axis from zMin up to zMax in `divisions` steps: "%.1f" when a
// step is above 1 ohm, else "%.2f". None without divisions.
std::vector<std::string> ImpedanceAxisLabels(float zMin, float zMax, int divisions);
// The overlay pen (1 to 15 of the view's pen set) of impedance overlay i (0-based): 14 for
// the first, counting down, so that the curves stand apart from the response overlays,
// which take their pens from 1 up; every fourteenth repeats.
int ImpedanceOverlayPen(int i);
