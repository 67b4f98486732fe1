// room/StiTables.h — the octave bands, modulation frequencies, band weights and reception
// thresholds of IEC 60268-16 that the intelligibility calculators use.
#pragma once

inline constexpr int kStiModulationCount = 14;
inline constexpr int kRasti500Count = 4;
inline constexpr int kRasti2kCount = 5;

inline constexpr float kStiBandCentres[7] = {125, 250, 500, 1000, 2000, 4000, 8000};
// One-third-octave spacing from 0.63 to 12.5 Hz.
inline constexpr float kStiModulationFrequencies[kStiModulationCount] = {0.63f, 0.8f, 1, 1.25f, 1.6f, 2, 2.5f,
                                                                         3.15f, 4, 5, 6.3f, 8, 10, 12.5f};
// The two modulation frequencies of each band of the STIPA test signal.
inline constexpr float kStipaFirstFrequency[7] = {1.6f, 1, 0.63f, 2, 1.25f, 0.8f, 2.5f};
inline constexpr float kStipaSecondFrequency[7] = {8, 5, 3.15f, 10, 6.25f, 4, 12.5f};
inline constexpr float kStitelFrequency[7] = {1.12f, 11.33f, 0.71f, 2.83f, 6.97f, 1.78f, 4.53f};
inline constexpr float kRasti500Frequencies[kRasti500Count] = {1, 2, 4, 8};
inline constexpr float kRasti2kFrequencies[kRasti2kCount] = {0.71f, 1.41f, 2.8f, 5.6f, 11.2f};

// Octave weights (alpha) and redundancy factors (beta, band k with k + 1) of
// IEC 60268-16:2011, male and female.
inline constexpr float kMaleAlpha[7] = {0.085f, 0.127f, 0.230f, 0.233f, 0.309f, 0.224f, 0.173f};
inline constexpr float kMaleBeta[6] = {0.085f, 0.078f, 0.065f, 0.011f, 0.047f, 0.095f};
inline constexpr float kFemaleAlpha[7] = {0, 0.117f, 0.223f, 0.216f, 0.328f, 0.250f, 0.194f};
inline constexpr float kFemaleBeta[6] = {0, 0.099f, 0.066f, 0.062f, 0.025f, 0.076f};

// Absolute reception threshold per octave, dB.
inline constexpr float kReceptionThreshold[7] = {46, 27, 12, 6.5f, 7.5f, 8, 12};
