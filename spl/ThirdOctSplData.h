// spl/ThirdOctSplData.h — one result of the third-octave SPL and loudness meter: 30 band
// levels, the weighted wideband level, the loudness with its specific loudness, its `.oc3`
// file, and the process-wide overlay set.
#pragma once

#include "spl/Loudness.h"
#include "spl/OverlaySet.h"
#include "spl/ThirdOct2ChData.h"

#include <string>

class CThirdOctSplData {
public:
    CThirdOctSplData();

    // N over the bands 25 Hz .. 12.5 kHz (20 Hz and 16 kHz take no part) in the field given,
    // with the specific loudness copied from the loudness tables.
    void UpdateLoudness(int diffuseField);

    // Refuses with a message and leaves the record as it was: a file that cannot be opened,
    // a wrong signature or version, a band count other than 30, a file shorter than its
    // header says, or values no meter writes.
    bool Load(const std::string& path);
    bool Save(const std::string& path);

    int bandCount = kThirdOctBands;
    double bandFreq[kThirdOctBands];
    double bandLevel[kThirdOctBands] = {};
    double widebandLevel = 0;
    double timeConstant = 1.0;  // 1 Slow, 0.125 Fast, 0.035 Impulse, else seconds
    int weightLetter = 'A';
    int diffuseField = 0;
    double loudness = 0;  // sone
    double specificLoudness[kSpecificLoudnessValues] = {};
    int colorIndex = 0;
    int shown = 0;
    std::string path = "Untitled.oc3";
    std::string name;  // as an overlay
    std::string note;
};

// The file's bytes; Save writes them and tests compare them.
std::string ThirdOctSplFileBytes(const CThirdOctSplData& record);

COverlaySet<CThirdOctSplData>& GetThirdOctSplOverlays();
