// dsp/WindowFunctions.h — analysis and impulse-response windows, their names and level corrections.
#pragma once

// WindowType: 0 "Uniform", 1 "Hanning", 2 "Blackman3", 3 "Blackman4", 4 "Kaiser5",
// 5 "Kaiser7", 6 "Flat-top", 7 "Exponential" (the numbering the settings store uses).
// The cosine windows are periodic: w[n] would equal w[0], so a window of n points tiles
// without overlap. The Kaiser windows are symmetric.

// Multiplies data[0..n-1] by window `type`; 0 and any type outside 1..7 change nothing.
void ApplyWindow(int type, float* data, int n);
// Writes the n window values of `type`; 0 and any type outside 1..7 leave out untouched.
void MakeWindow(int type, float* out, int n);

// Symmetric Kaiser window I0(beta sqrt(1 - r^2)) / I0(beta), r from -1 to +1; n <= 1
// leaves the array unchanged.
void ApplyKaiserWindow(float* data, int n, float beta);
void MakeKaiserWindow(float* out, int n, float beta);

// Level correction of a window: kind 1 RMS (energy), 2 amplitude (coherent gain),
// 3 square root of the equivalent noise bandwidth in bins. 1 for any other type or kind.
float GetWindowCorrection(int type, int kind);

// Name of WindowType 0..6; any other value gives "Uniform".
const char* GetWindowName(int type);
// Name of IrWindowType 0..3 as stored ("Han12%%" ...); any other value gives "Uniform".
const char* GetIrWindowName(int type);

// IrWindowType taper in place: 1, 2, 3 fall over the last 1/8, 1/4, 1/2 of the record
// along the falling half of a symmetric Hann window, ending in an exact 0; 0 and any
// other type change nothing.
void TaperTailHalfHann(int type, float* data, int n);

// Measures a window array (n >= 1): amplitude = n / sum w, rms = 1 / sqrt(sum w^2 / n),
// enbw = n sum w^2 / (sum w)^2, with the sums in single precision.
void WindowGains(const float* w, int n, float* amplitude, float* rms, float* enbw);
