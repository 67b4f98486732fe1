// dsp/Biquad.cpp — audio-EQ cookbook second-order sections in single precision.
#include "dsp/Biquad.h"

#include <cmath>

// Picks the cookbook numerator and denominator for the type, scales them to a0 = 1 and clears the
// history. f0 must lie strictly between 0 and fs / 2, as the bandwidth formula divides by sin(w0).
void CBiquad::Design(int type, float gainDb, float f0, float bandwidthOctaves, float fs) {
    const float w0 = 2.0f * 3.14159265358979f * f0 / fs;
    const float c = std::cos(w0);
    const float s = std::sin(w0);
    // The factor w0 / s makes up for the bilinear transform's frequency warping: near 1 at low f0,
    // about 1.57 at fs / 4.
    const float alpha = s * std::sinh(0.34657359f * bandwidthOctaves * w0 / s);  // ln 2 / 2
    // A is the square root of the amplitude gain: 12 dB gives about 2, and the peaking section
    // reaches A * A, about 4, at f0.
    const float A = std::pow(10.0f, gainDb / 40.0f);
    const float q = std::sqrt(2.0f * A) * s;  // 2 sqrt(A) alpha of a shelf with slope 1

    float nb0 = 1, nb1 = 0, nb2 = 0, na0 = 1, na1 = 0, na2 = 0;
    switch (type) {
    case 0:
        nb0 = (1 - c) / 2, nb1 = 1 - c, nb2 = (1 - c) / 2;
        na0 = 1 + alpha, na1 = -2 * c, na2 = 1 - alpha;
        break;
    case 1:
        nb0 = (1 + c) / 2, nb1 = -(1 + c), nb2 = (1 + c) / 2;
        na0 = 1 + alpha, na1 = -2 * c, na2 = 1 - alpha;
        break;
    case 2:
        nb0 = alpha, nb1 = 0, nb2 = -alpha;
        na0 = 1 + alpha, na1 = -2 * c, na2 = 1 - alpha;
        break;
    case 3:
        nb0 = 1, nb1 = -2 * c, nb2 = 1;
        na0 = 1 + alpha, na1 = -2 * c, na2 = 1 - alpha;
        break;
    case 4:
        nb0 = 1 + alpha * A, nb1 = -2 * c, nb2 = 1 - alpha * A;
        na0 = 1 + alpha / A, na1 = -2 * c, na2 = 1 - alpha / A;
        break;
    case 5:
        // The shelves use q in place of alpha, so bandwidthOctaves has no effect on them.
        nb0 = A * ((A + 1) - (A - 1) * c + q);
        nb1 = 2 * A * ((A - 1) - (A + 1) * c);
        nb2 = A * ((A + 1) - (A - 1) * c - q);
        na0 = (A + 1) + (A - 1) * c + q;
        na1 = -2 * ((A - 1) + (A + 1) * c);
        na2 = (A + 1) + (A - 1) * c - q;
        break;
    case 6:
        nb0 = A * ((A + 1) + (A - 1) * c + q);
        nb1 = -2 * A * ((A - 1) + (A + 1) * c);
        nb2 = A * ((A + 1) + (A - 1) * c - q);
        na0 = (A + 1) - (A - 1) * c + q;
        na1 = 2 * ((A - 1) - (A + 1) * c);
        na2 = (A + 1) - (A - 1) * c - q;
        break;
    default:
        break;
    }
    b0 = nb0 / na0;
    b1 = nb1 / na0;
    b2 = nb2 / na0;
    a1 = na1 / na0;
    a2 = na2 / na0;
    a0 = 1;
    // Old samples belong to the previous coefficients, so a redesign starts from silence.
    x1 = x2 = y1 = y2 = 0;
}
