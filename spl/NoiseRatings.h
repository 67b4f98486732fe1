// spl/NoiseRatings.h — the five noise ratings of an octave-band spectrum and the one way
// every presentation turns a rating into text.
#pragma once

#include <string>

// The "Noise rating type" setting.
enum NoiseRatingScheme { kRatingNone = 0, kRatingNR, kRatingNC, kRatingPNC, kRatingRC, kRatingNCB };

// Mark bits of RC and NCB.
constexpr int kMarkHiss = 1, kMarkRumble = 2, kMarkVibration = 4;

// What NC and PNC give when a band lies above the top curve.
constexpr double kAboveCurves = 200;

struct MarkedRating {
    double value = 0;
    int marks = 0;
};

// `levels` holds the ten octave levels 31.5 Hz .. 16 kHz in dB; 16 kHz is never used.
double ComputeNR(const double* levels);        // unrounded, at least 0
double ComputeNC(const double* levels);        // 15 .. 70, or kAboveCurves
double ComputePNC(const double* levels);       // 15 .. 65, or kAboveCurves
MarkedRating ComputeRC(const double* levels);  // marks only for RC 25 .. 50
MarkedRating ComputeNCB(const double* levels); // marks only for NCB 10 .. 65; fills NcbCurves

enum class RatingRange { Inside, Above, Below };
struct RatingLimitText {
    RatingRange range = RatingRange::Inside;
    int number = 0;  // the crossed limit outside the range, else the value truncated toward zero
};

// Where a rating lies against its scheme's limits. Upper limits are the highest value the
// scheme can give (NR 130, NC 70, PNC 65, RC 50, NCB 65); lower limits NR 0, NC 15, PNC 15,
// RC 25, NCB 10.
RatingLimitText ClassifyRating(int scheme, double value);

// "" for no marks, else "(" R H V of the set bits, in that order, ")".
std::string RatingMarksText(int marks);

// The meter's rating text: "NC > 70", "NC < 15", "RC 35(RV)", "...." for no scheme. Marks
// follow only RC and NCB values inside their limits.
std::string RatingText(int scheme, double value, int marks);
