// spl/NoiseRatingTables.h — the rating curves of the five noise-rating schemes, as constant
// tables over the octave bands 31.5 Hz .. 8 kHz (band 0 .. 8 of the octave meter's record).
#pragma once

constexpr int kRatingBands = 9;  // 31.5 .. 8000 Hz; no scheme looks at 16 kHz
constexpr int kNcBands = 8;      // NC starts at 63 Hz
constexpr int kNcRows = 12;      // NC 15, 20, .., 70
constexpr int kPncRows = 11;     // PNC 15, 20, .., 65
constexpr int kNcbFirst = 10, kNcbLast = 65;
constexpr int kNcbRows = kNcbLast - kNcbFirst + 1;  // one row per integer NCB value
constexpr int kNrGraphRows = 14;                    // NR 0, 10, .., 130

// NR curve N is a[i] + b[i] N at band i.
struct NrCoefficients {
    double a[kRatingBands];
    double b[kRatingBands];
};
extern const NrCoefficients NrCoefficient;

extern const int NcCurves[kNcRows][kNcBands];       // row r is NC 15 + 5 r, 63 .. 8000 Hz
extern const int PncCurves[kPncRows][kRatingBands]; // row r is PNC 15 + 5 r
extern const int NrGraphCurves[kNrGraphRows][kRatingBands];  // row r is NR 10 r, whole dB

// Row n - 10 is NCB n. The rows at multiples of 5 are given; the four between two of them
// are straight-line steps that InterpolateNcbTable fills before the first NCB rating.
extern double NcbCurves[kNcbRows][kRatingBands];

// Fills the rows between the 5-dB rows of NcbCurves. Calling it again changes nothing.
void InterpolateNcbTable();
