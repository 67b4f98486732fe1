// room/StiLevels.cpp — the four level arrays of the intelligibility corrections.
#include "room/StiLevels.h"

#include <algorithm>
#include <iterator>

namespace {

// Keeps the correction levels in one static object whose arrays the getters expose by address.
// Code that writes through such a pointer changes what each later reader sees. A reset overwrites
// the values in place, so pointers fetched earlier stay valid.
constexpr float kStartSnr[kStiBandCount] = {10, 10, 10, 10, 10, 10, 10};
constexpr float kStartSpeechLevel[kStiBandCount] = {57.6f, 60.6f, 60.1f, 54.1f, 48.1f, 42.1f, 36.1f};

struct StiLevelArrays {
    float snr[kStiBandCount];
    float speech[kStiBandCount];
    float noise[kStiBandCount];
    float rastiSnr[kRastiBandCount];
    // Shares Reset, so first use and a later reset give identical values.
    StiLevelArrays() { Reset(); }
    void Reset() {
        std::copy(std::begin(kStartSnr), std::end(kStartSnr), snr);
        std::copy(std::begin(kStartSpeechLevel), std::end(kStartSpeechLevel), speech);
        std::fill(std::begin(noise), std::end(noise), 0.0f);
        std::fill(std::begin(rastiSnr), std::end(rastiSnr), 10.0f);
    }
};

// Built on the first call, so it is ready even for another file's static initialisation.
StiLevelArrays& Levels() {
    static StiLevelArrays levels;
    return levels;
}

}  // namespace

float* GetStiSnr() { return Levels().snr; }
float* GetStiSpeechLevel() { return Levels().speech; }
float* GetStiNoiseLevel() { return Levels().noise; }
float* GetRastiSnr() { return Levels().rastiSnr; }
void ResetStiLevels() { Levels().Reset(); }
