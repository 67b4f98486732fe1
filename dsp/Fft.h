// dsp/Fft.h — the in-place power-of-two FFT: real (packed spectrum) and complex transforms.
#pragma once

// Packed spectrum of a real transform of n samples, in the same n floats:
//   [0] DC, [1] the bin at half the sample rate (both real),
//   [2k], [2k+1] real and imaginary part of bin k, k = 1 .. n/2-1.
// Forward transforms use e^(-2*pi*i*jk/n) and scale by 1/n; inverse transforms use
// e^(+2*pi*i*jk/n) and do not scale, so an inverse undoes a forward transform.
// Complex data is interleaved: re0, im0, re1, im1, ...
//
// n must be a power of two (n >= 2 for the real transforms); nothing is checked.
// The float path allocates nothing. With the 64-bit option on, each transform runs in
// double precision in a process-wide work buffer and is rounded back to float once;
// transforms that use the buffer are serialised by a lock.

void RealFft(float* data, int n);      // n real samples -> packed spectrum / n
void RealIfft(float* data, int n);     // packed spectrum -> n real samples
void ComplexFft(float* data, int n);   // n complex points, forward, scaled by 1/n
void ComplexIfft(float* data, int n);  // n complex points, inverse, unscaled

// The "Use64bitFFT" option (0 or 1).
int GetUse64bitFFT();
// on != 0: (re)allocates the work buffer with `length` doubles; on == 0 frees it.
void SetUse64bitFFT(int on, unsigned length);
// With the option on, resizes the work buffer to exactly `length` doubles when its
// length differs; with the option off does nothing.
void EnsureFftWorkBuffer(unsigned length);
// Length in doubles of the work buffer as last allocated; 0 while the option is off.
unsigned GetFftWorkBufferLength();
