// spl/OctaveSplData.h — one octave-band sound level measurement: ten band levels 31.5 Hz ..
// 16 kHz, the weighted wideband level, how it was averaged, its five noise ratings, and the
// `.oc1` file it is kept in; and the process-wide overlays of such records.
#pragma once

#include "spl/OverlaySet.h"

#include <string>

inline constexpr int kOctaveSplBands = 10;

class COctaveSplData {
public:
    COctaveSplData() = default;
    void CopyFrom(const COctaveSplData& other) { *this = other; }

    // Reads a `.oc1` file. A file that cannot be opened, a bad signature, a newer version, a
    // band count other than ten, a file shorter than its counts say, and numbers that are no
    // finite values (or levels beyond the meter levels' bound) are refused with one message
    // each, leaving the record as it was. On success the ratings are computed again, the
    // path becomes the file's and shown is set.
    bool Load(const std::string& path);
    // Writes the record; the path becomes the file's. "Can't create the file" and false when
    // it cannot be written.
    bool Save(const std::string& path);
    // The file's bytes.
    std::string FileBytes() const;

    // The ratings of the band levels (each replaces its fields).
    void ComputeNR();
    void ComputeNC();
    void ComputePNC();
    void ComputeRC();
    void ComputeNCB();
    void ComputeAllRatings();

    int bandCount = kOctaveSplBands;
    double bandFreq[kOctaveSplBands] = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    double bandLevel[kOctaveSplBands] = {};  // dB; -200 for a band without energy
    double widebandLevel = 0;                // dB, of the selected time weighting
    double intgTime = 1.0;                   // s: 1 Slow, 0.125 Fast, 0.035 Impulse, or the user's
    int weighting = 'A';                     // 'A', 'C' or 'Z'
    double nr = 0;
    double nc = 0;
    double pnc = 0;
    double ncb = 0;
    int ncbMarks = 0;
    double rc = 0;
    int rcMarks = 0;
    int colorIndex = 0;  // as an overlay
    int shown = 0;       // as an overlay; loading a file sets it
    std::string path = "Untitled.oc1";
    std::string name;  // as an overlay
    std::string info;  // the user's text
};

// The overlays of the octave SPL meter; they live until the program ends.
COverlaySet<COctaveSplData>& GetOctSplOverlayArray();
// Appends the file's record as an overlay when it loads; false (nothing appended) otherwise.
bool LoadOctSplOverlay(const std::string& path);
void DeleteAllOctSplOverlays();
void DeleteLastOctSplOverlay();
int CountVisibleOctSplOverlays();

// The meter's integration time in words, as the reports name it: "S", "F", "I" or "".
const char* TimeWeightingSuffix(double intgTime);
