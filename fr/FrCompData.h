// fr/FrCompData.h — a compensation curve (microphone or artificial mouth): a frequency
// response read from a text file, interpolated with a natural cubic spline and subtracted in
// dB from measured responses and spectra.
#pragma once

#include <string>
#include <vector>

class CFrCompData {
public:
    // Loads a two-column text file (the frequency-response text grammar). A level beyond
    // +-kMaxCurveLevelDb is refused as a lexical error of its line. The curve is empty
    // after any failure; messages are shown only when `showMessages` is set.
    bool LoadText(const std::string& path, bool showMessages);
    // Empties the name and the points; the use flags stay as they are.
    void Clear();
    // Takes the name and points of `other` (a curve loaded on the side), with the cursor on
    // the first point; the use flags stay as they are.
    void TakeCurve(const CFrCompData& other);
    // The second derivatives of the natural spline through the points, unless they are
    // ready; every evaluation below calls it first.
    void PrepareSpline();

    bool HasPoints() const { return !Freq.empty(); }
    int PointCount() const;
    // Compensation in dB at f; 0 outside the table or without points. The spline is held to
    // +-kMaxCurveLevelDb, so that its power in the bin tables is finite and above zero.
    float GetValueAt(float f);
    // Per-bin tables for an FFT of length n at rate fs: bins 0..n/2-1 of dB and 10^(dB/10).
    void MakeBinTables(float* dbTable, float* powerTable, int n, float fs);
    // Subtracts the curve from a dB spectrum of FFT bins, in place.
    void ApplyToSpectrumDb(float* spectrumDb, int n, float fs);
    // Subtracts the curve from a curve given as parallel frequency/magnitude arrays, in place.
    void ApplyToCurve(const float* freq, float* magDb, int count);
    // The log-spaced curve the compensation graph draws, from the first to the last point.
    void PrepareDisplayCurve(int count);

    // The cursor moves over the points; nothing happens while there are none. FindPoint
    // puts it on the first point at or above f (the first point below the table) and
    // returns it; above the table it returns -1 and leaves the cursor.
    void StepCursorDown(int step);
    void StepCursorUp(int step);
    int FindPoint(float f);

    std::string FileName;
    std::vector<float> Freq;
    std::vector<float> Mag;
    std::vector<float> SecondDerivatives;
    std::vector<float> DisplayFreq;
    std::vector<float> DisplayMag;
    int CursorIndex = 0;
    bool SplineReady = false;
    int UseForResponses = 0; // "UseMicComp" in the microphone curve, "UseMouthFRComp" in the mouth curve
    int UseForSpectra = 0;   // "UseMicSpectrumComp"; the mouth curve never uses it

private:
    bool InTable(float f) const;      // f0 <= f <= fLast, both ends inclusive
    float SplineValue(float f) const; // inside the table, with the spline ready
};

// The two curves the process keeps for its whole life.
CFrCompData& GetMicFrComp();
CFrCompData& GetMouthFrComp();
