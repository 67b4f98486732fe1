// spl/Loudness.h — loudness of a stationary sound from its third-octave band levels: total
// loudness N (sone), specific loudness N' over 0.1 .. 24 Bark, and loudness level LN (phon),
// for a free or a diffuse sound field.
#pragma once

constexpr int kLoudnessBands = 28;            // 25 Hz .. 12.5 kHz
constexpr int kMainLoudnessValues = 21;       // 20 approximated critical bands and a closing 0
constexpr int kSpecificLoudnessValues = 240;  // element k at z = 0.1 (k + 1) Bark

// Runs ComputeMainLoudness and IntegrateSpecificLoudness into the process-wide result tables
// and returns N in sone. `levels` holds the 28 band levels in dB; nonzero `diffuse` selects
// the diffuse field. GUI thread only: each call overwrites the tables.
double ComputeLoudness(const double* levels, int diffuse);

// The specific loudness of the last ComputeLoudness (240 values, sone/Bark). Copy it before
// the next call.
const double* GetSpecificLoudness();

// The largest loudness a record may hold, in sone, and the largest specific loudness, in
// sone/Bark: the meters hold their band levels to the meter levels' bound, and every band at
// +1000 dB gives 1.4e25 sone with specific values below 6e23. The readers of the records take
// up to ten times that (its phon, 40 + 10 lg2 N, stays below 910), so that a file's loudness
// stays finite through the graphs' sone axes and the phon read-outs.
inline constexpr double kLoudnessLimitSone = 1e26;

inline bool UsableLoudness(double sone) { return sone >= 0 && sone <= kLoudnessLimitSone; }
inline bool UsableSpecificLoudness(double soneBark) {
    return soneBark >= -kLoudnessLimitSone && soneBark <= kLoudnessLimitSone;
}

// Loudness level in phon; a negative N counts as 0.
double SoneToPhon(double sone);

// Core loudness of the 20 approximated critical bands from the 28 band levels, plus a 21st 0.
void ComputeMainLoudness(const double* levels, double* mainLoudness, int diffuse);

// Adds the upper slopes to the main loudness and integrates over the critical-band rate.
// Fills `specific` (240 values) unless it is null; returns N, never negative.
double IntegrateSpecificLoudness(const double* mainLoudness, double* specific);
