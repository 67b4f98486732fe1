// dsp/FrequencyAxis.h — fractional-octave and logarithmic frequency axes over an FFT power
// spectrum (CLogFreqAxis for the spectrum views, CBandAnalyzer for the band views), spectrum
// interpolation, and the nominal and exact band-centre series.
#pragma once

// The exact octave series 1000 * 2^k, k = -11 .. 7 (19 values).
const double* ExactOctaveCentres();
inline constexpr int kExactOctaveCount = 19;

// The 1/24-octave nominal series (R80 preferred numbers, 1.00 .. 97500, 400 values); every 8th
// entry is a third-octave nominal, every 12th a half-octave and every 24th an octave nominal.
const float* NominalSeries24();
inline constexpr int kNominalSeries24Count = 400;
// Nominal tables: third-octave 1 .. 80000 Hz, octave 1 .. 63000 Hz, half-octave 1 .. 90000 Hz.
const float* ThirdOctaveNominals();
inline constexpr int kThirdOctaveNominalCount = 50;
const float* OctaveNominals();
inline constexpr int kOctaveNominalCount = 17;
const float* HalfOctaveNominals();
inline constexpr int kHalfOctaveNominalCount = 34;

// Value at f of the curve sampled at f0 + k df, k = 0 .. n-1: method 0 linear, 1 four-point
// cubic (Catmull-Rom, ends extended quadratically), anything else Akima. Outside the samples
// the first or last interval is extended. Methods 1 and 2 need n >= 3, method 0 n >= 2.
float InterpolateSpectrum(int n, float f0, float df, const float* y, float f, int method);

// Entries 0, 24/b, 2*24/b, ... of the 1/24-octave nominal series that lie in [lo, hi];
// returns their count (also stored in *count).
int PickNominalFrequencies(int b, float lo, float hi, float* out, int* count);

// The 1/b-octave points of the exact octave series in [lo, hi], each snapped to the nearest
// multiple of step; at most max. Returns the count.
int ListBandCentres(int b, float step, float lo, float hi, float* out, int max);

// Points of a spectrum view: 512 logarithmic points, or the 1/b-octave band centres.
class CLogFreqAxis {
public:
    static constexpr int kMaxPoints = 512;

    // Set by the owning view before Init.
    int LogAxis = 0;
    int BandShapeWeighting = 0;
    int Averaging = 0;

    void Init(int b, float fs, int N);
    // Point values in dB from a linear power spectrum (bins 1 .. N/2-1 are read).
    void Smooth(const float* power, float offsetDb);
    int FindPoint(float f);
    void CursorNext();
    void CursorPrev();

    int Count() const { return count_; }
    float Frequency(int i) const { return freq_[i]; }
    float Value(int i) const { return value_[i]; }
    const float* Values() const { return value_; }
    // For corrections applied to the smoothed levels in place (compensation curves).
    float* Values() { return value_; }
    const float* Frequencies() const { return freq_; }
    int Cursor() const { return cursor_; }

private:
    int b_ = 3;
    int count_ = 0;
    int fftSize_ = 0;
    float fs_ = 0;
    float df_ = 0;
    double ratio_ = 1, lowEdge_ = 1, highEdge_ = 1; // 2^(1/b), 2^(-1/(2b)), 2^(1/(2b))
    int cursor_ = 0;
    float value_[kMaxPoints] = {};
    float freq_[kMaxPoints] = {};
};

// Bands of the cross-correlation and transfer-function views: logarithmic points, nominal
// fractional-octave frequencies or the exact series.
class CBandAnalyzer {
public:
    static constexpr int kMaxBands = 720;

    // Set by the owning view before Init.
    int LogAxis = 0;
    int NominalFrequencies = 0;

    void Init(int b, float fs, int N);
    void InitRange(int b, float fs, int N, float f1, float f2);
    // Band powers from a linear power spectrum into out (count values).
    void ComputeBands(const float* power, float* out, int dbInterpolation);
    // Moving mean over about one band width (index 0 never enters a mean), in place.
    void SmoothBands(float* values);
    // The band values weighted by the band filter's power response around each centre.
    void SmoothBandsWeighted();
    // ComputeBands with dB interpolation, SmoothBandsWeighted, then dB plus offset.
    void ComputeDb(const float* power, float offsetDb);
    int FindBand(float f);
    void CursorNext();
    void CursorPrev();
    void InitLogPoints(double fmin, double fmax);

    int Count() const { return count_; }
    float Centre(int i) const { return centre_[i]; }
    float Value(int i) const { return value_[i]; }
    float* Values() { return value_; }
    int Cursor() const { return cursor_; }

private:
    void InitBetween(int b, float fs, int N, bool limit, float f1, float f2);
    int SmoothingHalfWidth() const;

    int b_ = 3;
    int count_ = 0;
    int fftSize_ = 0;
    float fs_ = 0;
    float df_ = 0;
    double ratio_ = 1, lowEdge_ = 1, highEdge_ = 1;
    int cursor_ = 0;
    float value_[kMaxBands] = {};
    float centre_[kMaxBands] = {};
    float work_[kMaxBands] = {};
};
