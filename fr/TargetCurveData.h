// fr/TargetCurveData.h — a target curve while it is made: the response of one of 15
// classic filters with a passband level, or a frequency/magnitude text file (no wx).
#pragma once

#include <string>
#include <vector>

struct FilterResponseSettings;

inline constexpr int kFilterKindCount = 15;
inline constexpr int kTargetMaxLoadedPoints = 720; // reading stops once the table holds more

// The list texts of the filter kinds, in list order.
const char* FilterKindText(int kind);

// The angle of re + j im in degrees, -180 .. 180, with the quadrants of atan2; 90, -90 or 0
// on the imaginary axis, 0 or 180 on the real axis.
float PhaseAngleDeg(float re, float im);

// The crossovers a band type needs: an upper one for a low-pass, a lower one for a
// high-pass, an upper above the lower for the band-pass and high-and-low-pass types.
bool FilterCutOffsValid(int bandType, float lower, float upper);

class CTargetCurveData {
public:
    float ReferenceLevel = 0; // dB
    float LowerCrossover = 500;  // Hz
    float UpperCrossover = 1000; // Hz
    float Q = 1;
    int FilterKind = 0; // 0 .. 14, -1 none chosen
    int BandType = 0;   // 0 low-pass, 1 high-pass, 2 band-pass, 3 high-pass and low-pass
    int PointCount = 20;
    std::vector<float> Freq;
    std::vector<float> Magnitude; // dB
    std::vector<float> Phase;     // degrees

    // The values of the target filter dialog.
    void TakeSettings(const FilterResponseSettings& settings);

    // On a logarithmic grid from f1 to f2: 90, 180, 360 or 720 points as f2/f1 is below 10,
    // 100, 1000 or above. Then as GenerateFilterResponseAt.
    void GenerateFilterResponse(float f1, float f2);
    // The filter's magnitude (reference level minus the filter's loss) and phase at the
    // given frequencies. A band type outside 0 .. 3 shows "Error: Bad filter selection"
    // and leaves a flat curve at the reference level.
    void GenerateFilterResponseAt(const float* freq, int count);
    // a1 .. a6 of the normalised denominator of the filter kind (all 0 for none).
    void GetFilterPolynomial(double a[6]) const;

    // Reads a target text file; messages only when `report` is set. Empty arrays after any
    // failure. The lines give frequency and magnitude only, so the phase is 0 at every point.
    bool LoadText(const std::string& path, bool report);
    void Clear();
};
