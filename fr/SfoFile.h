// fr/SfoFile.h — the .sfo overlay files of the smoothed frequency-response window and the
// text file of one overlay (no wx).
#pragma once

#include "fr/FrOverlays.h"

#include <string>

// Writes the overlay array of `plotKind` as an .sfo file; false after "Can't create the file".
bool SaveFrOverlays(const std::string& path, int plotKind);
// Reads an .sfo file and appends its overlays to the array of `plotKind`. Every record is
// checked (kind 1 .. 4, 1 .. 720 points, colour slot 0 .. 14, positive frequencies, finite
// values and magnitudes within ±200 dB, a name inside the file) and
// the overlays are appended only when the whole file reads; otherwise the array stays as
// it was, after the message that says why.
bool LoadFrOverlays(const std::string& path, int plotKind);

// One overlay as a text file ("\r\n" lines, numbers in the C locale); false after "Can't
// create the file".
bool ExportFrOverlaysText(const CSavedFr& overlay, const std::string& path);
// The file name of the k-th exported overlay: "Ovr<k>-<name>.txt", the name made one file
// name component (no "/" or NUL; "." and ".." become "_"), so the file stays in its folder.
std::string OverlayExportFileName(int k, const std::string& name);
