// room/StiLevels.h — the process-wide octave speech and noise levels and signal-to-noise
// ratios that correct every STI, STIPA, STITEL and RASTI computation of a program run.
#pragma once

inline constexpr int kStiBandCount = 7;   // 125 Hz .. 8 kHz
inline constexpr int kRastiBandCount = 2; // 500 Hz, 2 kHz

// Each returns the address of a float array that lives for the whole process and keeps
// its last values between dialogs; nothing of them goes to the settings file.
float* GetStiSnr();           // 7 values, dB
float* GetStiSpeechLevel();   // 7 values, dB (Ls)
float* GetStiNoiseLevel();    // 7 values, dB (Ln)
float* GetRastiSnr();         // 500 Hz and 2 kHz, dB

// Puts the start values back (SNR 10 dB, the speech spectrum's levels, noise 0 dB).
void ResetStiLevels();
