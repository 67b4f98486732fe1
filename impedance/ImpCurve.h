// impedance/ImpCurve.h — one impedance curve: up to 1000 points of frequency, magnitude and
// phase on a logarithmic grid, with a cursor and the FFT size and rate that made it.
#pragma once

constexpr int kImpCurveMaxPoints = 1000;

// The band of the grid: from two bins (or `low`) to 0.90703 of Nyquist (or `high`). Cut-offs
// that leave no band there (`high` <= `low`, `low` at or above the top, `high` at or below two
// bins) keep the first limits, so the frequencies never fall nor meet; `cutOffsLeaveNoBand`
// tells the last two.
struct ImpGridBand {
    double lower = 0, upper = 0;
    bool cutOffsLeaveNoBand = false;
};
ImpGridBand GridBandOf(float sampleRate, int fftSize, float low, float high);

class CImpCurve {
public:
    // 576 points from 5 Hz to 20000 Hz for 48000 Hz and FFT size 65536, every value 0.
    CImpCurve();

    // Stores the rate and FFT size and lays the grid over ImpGridBand, 48 points per octave,
    // 48 to 1000 points (fewer only in a band that holds fewer floats), strictly rising.
    // Magnitudes and phases stay as they are.
    void SetGrid(float sampleRate, int fftSize, float low, float high);
    // Spreads the points in use evenly on a logarithmic scale from `lower` to `upper`.
    void SetLogFrequencies(float lower, float upper);
    // 1 when the point was stored at the end, 0 once 999 points are held.
    int Append(float frequency, float magnitude, float phase);
    // Everything but the points-per-octave value.
    void CopyFrom(const CImpCurve& other);

    float MaxMagnitude() const;  // 0 for an empty curve
    float MinMagnitude() const;  // 0 for an empty curve
    void CursorLeft(int n);
    void CursorRight(int n);
    // Puts the cursor on the point nearest `f` (the upper one on a tie) and returns its
    // index; -1 for an empty curve, whose cursor stays.
    int SetCursorAtFrequency(float f);
    // The resonance is the point of largest real part |Z| cos(phase) with a phase below
    // 20 degrees; point 0 is the start value, the last point never counts.
    void FindResonance(int& index, float& magnitude) const;
    // ... and the smallest magnitude from there to the last point.
    void FindResonanceAndMinimum(int& index, float& magnitude, int& minimumIndex, float& minimum) const;
    // Fills every grid point from arrays holding bins 0 .. fftSize/2 - 1: the mean over the
    // bins between the neighbouring grid points where they are at least 11 bins apart,
    // else Akima interpolation over four bins; phases folded into -90..90 once.
    void ReduceToGrid(const float* magnitudes, const float* phases);

    int count = 0;
    int cursor = 0;
    int fftSize = 65536;
    float sampleRate = 48000.0f;
    int pointsPerOctave = 48;
    float magnitude[kImpCurveMaxPoints] = {};
    float phase[kImpCurveMaxPoints] = {};
    float frequency[kImpCurveMaxPoints] = {};
};

// Value at `x` of Akima's local cubic through `n` samples at x0, x0 + dx, ...; the
// missing differences at both ends are extrapolated linearly, and x outside the samples
// takes the cubic of the end interval.
float AkimaInterpolate(int n, double x0, double dx, const float* values, double x);
