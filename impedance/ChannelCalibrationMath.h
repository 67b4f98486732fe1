// impedance/ChannelCalibrationMath.h — the channel-difference calibration: the complex ratio of
// the left to the right input per FFT bin of one synchronously averaged pink-noise period,
// its size in the band fs/12 .. fs/10, and its smoothing into the calibration spectrum.
#pragma once

namespace dunx {

struct ChannelDifference {
    double difference = 1.0;  // RMS of |left/right| over the band, linear
    double differenceDb = 0;  // |20 log10| of it
    bool accepted = false;    // below 3 dB
};

// Divides the averaging sums by `frames` (when above 1), transforms both in place and writes
// |Q| and the phase of Q = left/right per bin into `ratio` (2 floats a bin, n floats; bin 0
// is 1 and 1). A difference of more than 3 dB shows the message that says what to check.
ChannelDifference MeasureChannelDifference(float* left, float* right, int n, int frames, float* ratio);

// Output bin k = the RMS magnitude and mean phase of the ratio over the bins within a
// twelfth of an octave of k (3 to 15 bins each side), as a complex value; n floats.
void SmoothCalibration(const float* ratio, float* output, int n);

}  // namespace dunx
