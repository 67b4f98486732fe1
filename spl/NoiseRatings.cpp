// spl/NoiseRatings.cpp — NR, NC, PNC, RC and NCB of an octave spectrum, and their texts.
#include "spl/NoiseRatings.h"

#include "spl/NoiseRatingTables.h"

#include <cmath>
#include <cstdio>

namespace {

double RoundHalfUp(double x) { return std::floor(x + 0.5); }

// The tangency search NC and PNC share: the highest curve any band reaches decides, and
// the band closest under that curve (the lowest such band on a tie) places the rating
// between it and the curve below. `at(r, k)` is curve r at band k, `m` the levels.
template <class Row>
double TangentRating(const double* m, int bands, int rows, Row at) {
    int c = 0, t = 0, s = 0;
    double d = 0;
    for (int k = 0; k < bands; ++k) {
        if (m[k] > at(rows - 1, k))
            return kAboveCurves;
        while (s < rows && at(s, k) < m[k]) ++s;
        const double gap = at(s, k) - m[k];
        if (s > c) {
            c = s;
            t = k;
            d = gap;
        } else if (s == c && gap < d) {
            t = k;
            d = gap;
        }
    }
    if (c == 0)
        return 15;
    const double low = at(c - 1, t), high = at(c, t);
    const double x = (15 + 5 * (c - 1)) + (m[t] - low) * 5 / (high - low);
    return RoundHalfUp(x);
}

int VibrationMark(const double* levels) {
    return levels[1] > 70 || levels[0] > 65 ? kMarkVibration : 0;
}

}  // namespace

double ComputeNR(const double* levels) {
    double nr = 0;
    for (int i = 0; i < kRatingBands; ++i) {
        const double n = (levels[i] - NrCoefficient.a[i]) / NrCoefficient.b[i];
        if (n > nr)
            nr = n;
    }
    return nr;
}

double ComputeNC(const double* levels) {
    return TangentRating(levels + 1, kNcBands, kNcRows,
                         [](int r, int k) { return double(NcCurves[r][k]); });
}

double ComputePNC(const double* levels) {
    return TangentRating(levels, kRatingBands, kPncRows,
                         [](int r, int k) { return double(PncCurves[r][k]); });
}

MarkedRating ComputeRC(const double* levels) {
    MarkedRating rc;
    rc.value = RoundHalfUp((levels[4] + levels[5] + levels[6]) / 3);
    if (rc.value < 25 || rc.value > 50)
        return rc;
    // The RC curve falls 5 dB per octave through RC at 1 kHz.
    for (int k = 0; k <= 4; ++k)
        if (levels[k] > rc.value + 5 * (5 - k) + 5) {
            rc.marks |= kMarkRumble;
            break;
        }
    for (int k = 5; k <= 8; ++k)
        if (levels[k] > rc.value - 5 * (k - 5) + 3) {
            rc.marks |= kMarkHiss;
            break;
        }
    rc.marks |= VibrationMark(levels);
    return rc;
}

MarkedRating ComputeNCB(const double* levels) {
    InterpolateNcbTable();
    MarkedRating ncb;
    ncb.value = RoundHalfUp((levels[4] + levels[5] + levels[6] + levels[7]) / 4);
    if (ncb.value < kNcbFirst || ncb.value > kNcbLast)
        return ncb;
    const double* own = NcbCurves[int(ncb.value) - kNcbFirst];
    for (int k = 0; k <= 4; ++k)
        if (levels[k] > own[k] + 5) {
            ncb.marks |= kMarkRumble;
            break;
        }
    // Hiss is judged against the curve the low-mid bands (125 .. 500 Hz) reach at 250 Hz.
    const double lowMid = (levels[2] + levels[3] + levels[4]) / 3;
    const double* ref = NcbCurves[0];
    for (const auto& row : NcbCurves)
        if (row[3] >= lowMid) {
            ref = row;
            break;
        }
    for (int k = 5; k <= 8; ++k)
        if (levels[k] > ref[k]) {
            ncb.marks |= kMarkHiss;
            break;
        }
    ncb.marks |= VibrationMark(levels);
    return ncb;
}

RatingLimitText ClassifyRating(int scheme, double value) {
    struct Limits {
        double upper, lower;
    };
    Limits limits{0, 0};
    switch (scheme) {
    case kRatingNR: limits = {130, 0}; break;
    case kRatingNC: limits = {70, 15}; break;  // the top NC curve; above it NC is 200
    case kRatingPNC: limits = {65, 15}; break;
    case kRatingRC: limits = {50, 25}; break;
    case kRatingNCB: limits = {kNcbLast, kNcbFirst}; break;
    default: return {RatingRange::Inside, int(value)};
    }
    if (value > limits.upper)
        return {RatingRange::Above, int(limits.upper)};
    if (!(value >= limits.lower))  // also a level that is no number
        return {RatingRange::Below, int(limits.lower)};
    return {RatingRange::Inside, int(value)};
}

std::string RatingMarksText(int marks) {
    if (!(marks & (kMarkRumble | kMarkHiss | kMarkVibration)))
        return "";
    std::string text = "(";
    if (marks & kMarkRumble)
        text += 'R';
    if (marks & kMarkHiss)
        text += 'H';
    if (marks & kMarkVibration)
        text += 'V';
    return text + ")";
}

std::string RatingText(int scheme, double value, int marks) {
    static const char* const names[] = {"", "NR", "NC", "PNC", "RC", "NCB"};
    if (scheme < kRatingNR || scheme > kRatingNCB)
        return "....";
    const RatingLimitText limit = ClassifyRating(scheme, value);
    char text[64];
    const char* sign = limit.range == RatingRange::Above ? " > " : limit.range == RatingRange::Below ? " < " : " ";
    std::snprintf(text, sizeof text, "%s%s%d", names[scheme], sign, limit.number);
    std::string result = text;
    if (limit.range == RatingRange::Inside && (scheme == kRatingRC || scheme == kRatingNCB))
        result += RatingMarksText(marks);
    return result;
}
