// dsp/ToneDropout.h — whether a captured steady tone holds a dropout: a stretch of near silence
// that no healthy tone has, as a sound server leaves when it loses whole blocks of frames.
#pragma once

struct ToneDropout {
    bool silent = false;     // no tone to judge: every sample (nearly) zero, or nothing given
    bool dropout = false;
    int longestStart = 0;    // the longest near-silent stretch: its first sample
    int longestLength = 0;   // and its length in samples (0: none)
};

// x[0..n-1]: a steady tone as captured, before any analysis window (a window itself silences
// the ends), at `sampleRate`; f0 its frequency, the lower one of two tones.
//
// The tone's amplitude is the 99th percentile of |x|: a dropout of up to 98 % of the samples,
// clipping and a few stray spikes leave it near the tone's peak. A sample is near silent
// below 5 % of it (26 dB down), well above a noise floor. A sine stays that low for 1.6 % of
// its period around each zero crossing, 3.2 % behind a crossover dead zone of 5 % of its peak
// (a dead zone up to 15 % stays below 7 %), and a pair at 4:1 far apart (the two-tone
// excitations) for less. So a near-silent stretch of 1/12 of f0's period or more, and at
// least 1 ms, is no part of a healthy tone: a dropout. Two equal tones beat through near
// silence once every 1/(f2 − f1): for about 0.03/(f2 − f1) s, and up to a period of theirs
// more. The excitations' pairs, 1 kHz apart, stay there for a few samples; pairs closer than
// about 100 Hz can read as a dropout.
//
// Linear in n, nothing allocated (a 16 kB table on the stack). The same at any finite level:
// the comparisons are made on the bit patterns, so neither a huge level nor a mode that reads
// subnormal numbers as zero changes them. Amplitudes below about 2e-37 count as silent, as
// does a capture whose percentile is not finite. With no samples, no positive rate or no
// positive f0, nothing is judged (silent).
ToneDropout FindToneDropout(const float* x, int n, int sampleRate, double f0);
