// dsp/Mls.h — maximum-length sequences: the shift register, one period of the excitation,
// and the deconvolution of a recorded period by a fast Hadamard transform.
#pragma once

// The process keeps one MLS state (order, period, taps, register, the amplitude of the
// last generated sequence). Every generation and every deconvolution re-selects the
// order and restarts the register, so neither depends on where the other stopped.
//
// Periods and their register taps:
//   16383 (N=14): 1, 11, 12, 14     32767 (N=15): 8, 15     65535 (N=16): 4, 13, 15, 16
//   131071 (N=17): 9, 13, 14, 17    262143 (N=18): 7, 18    524287 (N=19): 1, 5, 6, 19
//   anything else: period 8191 (N=13), taps 1, 3, 4, 13

// Selects order, period and taps for `length` by the table above.
void MlsSetup(int length);

// The order N (13 .. 19) and the period 2^N - 1 of the last MlsSetup.
int MlsOrder();
int MlsPeriod();

// Writes one period of the sequence for `length` into out[0 .. period-1] at plus or
// minus the generator amplitude A, and keeps A as the MLS amplitude. A register whose
// output bit is set gives -A, so the first sample is -A.
void MlsGenerate(int length, float* out);

// Turns one recorded period rec[0 .. period-1] into the circular impulse response, in
// place, scaled by 1 / (period * the amplitude of the last generated sequence; 0.2
// before the first generation). `work` must hold 2^N floats and is overwritten.
// Deconvolving the generated sequence itself gives 1 at sample 0 and -1/period
// elsewhere; a recording delayed by d samples peaks at sample d.
// Costs N * 2^N additions and allocates nothing.
void MlsDeconvolve(float* rec, float* work, int length);
