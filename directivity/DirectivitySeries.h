// directivity/DirectivitySeries.h — a series of responses named by angle (base_deg<angle>.pir)
// found beside a chosen file, and the directivity data set made from it (no wx).
#pragma once

#include <string>
#include <vector>

#include "directivity/DirectivityData.h"

struct SeriesFile {
    float Angle = 0; // as read from the name
    std::string Name;
    std::string Folder;
    long long Size = 0; // bytes
};

inline constexpr const char* kSeriesNameMessage = "Files name must have form: <name>_deg[+|-]<num>.pir";

// Every file of the chosen file's series in its folder: names that start with the series
// base and end in ".pir" (letter case ignored in both) and carry an angle. Sorted by name.
// Empty, with `message` set, when the chosen name carries no angle.
std::vector<SeriesFile> ListSeriesFiles(const std::string& chosenPath, std::string* message);

// The list's columns: the angle in whole degrees ("%4.0f"), and the size in KB above 9 KB,
// else in bytes.
std::string SeriesAngleText(float angle);
std::string SeriesSizeText(long long bytes);

struct MakeDirectivityOptions {
    int SmoothingIndex = 1; // 0 .. 4: 1/1, 1/3, 1/6, 1/9, 1/12 octave
    bool Normalize = false;
    float ReferenceAngle = 0;
    bool Symmetrical = true;
    DirectivityGate Gate;
    float LowFrequency = 50;
    float HighFrequency = 20000;
    std::string UserInfo;
    int DirectivityType = kDirectivityCylindrical;
};

// B of the smoothing choice: 3 x index, within 1 .. 12.
int SmoothingBandsOfIndex(int index);

// Why the listed files cannot make a set ("" when they can): too many, none, or no file at
// the reference angle (each angle read back in whole degrees, as the list shows it).
std::string MakeDirectivityRefusal(const std::vector<SeriesFile>& files, float referenceAngle);

// Replaces the set with the listed files: read in list order (a file that cannot be read is
// left out after its message), the range completed by mirroring or by a -180 copy of 180,
// sorted, normalised, the band data computed. `options` low >= high makes low half of high.
void MakeDirectivityData(CDirectivityData& set, const std::vector<SeriesFile>& files, MakeDirectivityOptions options);
