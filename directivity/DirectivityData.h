// directivity/DirectivityData.h — one directivity data set: a magnitude curve per measured
// angle on a common 1/24-octave frequency list, the polar curves, directivity factors and
// beamwidths derived per third-octave band, and its .dpf file (no wx).
#pragma once

#include <string>
#include <vector>

inline constexpr int kMaxDirectivityAngles = 360;
inline constexpr int kMaxThirdOctaveBands = 50; // band counts stay below these
inline constexpr int kMaxOctaveBands = 17;
inline constexpr int kDpfVersion = 257;
inline constexpr const char* kTooManyAnglesMessage = "Number of measured angles must be less than 360!";

// How the directivity factor integrates the polar power.
inline constexpr int kDirectivityCylindrical = 0;
inline constexpr int kDirectivitySpherical = 1;

// Which part of a response becomes its spectrum.
inline constexpr int kGateFromMaximum = 0; // ungated, from shortly before the response's peak
inline constexpr int kGateFromStart = 1;   // ungated, from the first sample
inline constexpr int kGateWindow = 2;      // a gate of given start and length
struct DirectivityGate {
    int Type = kGateFromMaximum;
    float StartMs = 0;
    float LengthMs = 50;
};

// Where the spectrum of a response of `count` samples starts and how long its FFT is, for a
// list starting at `lowestFrequency`. `used` is the number of samples taken (the rest of the
// FFT is zeros).
struct ResponseSpan {
    int Start = 0;
    int FftLength = 0;
    int Used = 0;
};
ResponseSpan ChooseResponseSpan(const float* samples, int count, float sampleRate, float lowestFrequency,
                                const DirectivityGate& gate);

class CDirectivityData {
public:
    int FftLength = 0; // of the last response added; not stored
    int Smoothing = 3; // B of 1/B-octave smoothing
    int ThirdOctaveCount = 0;
    int OctaveCount = 0;
    float NormalizationLevel = 0;
    float NormalizationAngle = 0;
    int Normalized = 0;
    std::vector<float> Frequencies;
    int ThirdOctavePositions[kMaxThirdOctaveBands] = {};
    int OctavePositions[kMaxOctaveBands] = {};
    std::vector<float> Angles;              // degrees, one per curve
    std::vector<std::vector<float>> Curves; // per angle, dB per frequency

    // Per third-octave band, derived: never stored.
    float ReferenceValue[kMaxThirdOctaveBands] = {};
    float BandFrequency[kMaxThirdOctaveBands] = {};
    std::vector<float> Polar[kMaxThirdOctaveBands]; // dB per angle
    float Q[kMaxThirdOctaveBands] = {};
    float Beamwidth[kMaxThirdOctaveBands] = {};
    int SymmetricRange = 0;

    std::string UserInfo;
    std::string FileName = "Untitled.dpf";
    std::string Path;

    int FrequencyCount() const { return static_cast<int>(Frequencies.size()); }
    int AngleCount() const { return static_cast<int>(Angles.size()); }

    void ClearResponses();
    // The frequency list: the 1/24-octave nominals within [low, high]; and the band positions.
    void SelectBands(float low, float high);
    // Appends a curve of FrequencyCount() values at `angle`; refuses (with the message) a
    // curve past the last slot.
    bool AddCurve(float angle, std::vector<float> curve);
    void SortByAngle();
    // Index of the angle, or -1.
    int IndexOfAngle(float angle) const;
    float NormalizeToMax();
    void NormalizeToAngle(float offset, float angle);
    // Adds a copy at -a of every curve at a != 0 when no angle is negative; refuses (with
    // the message) when the copies would not fit.
    bool MirrorAngles();
    // Recomputes the band data; without a 0-degree angle says so and leaves them cleared.
    void ComputeBandPolars(bool normalise, int directivityType);
    int NearestBandIndex(float frequency) const;

    // The polar data at the band positions and the directivity per band, as text or CSV
    // (CSV in the user's decimal separator). False, after saying so, when the file cannot
    // be created.
    bool ExportPolar3Text(const std::string& path) const;
    bool ExportPolar1Text(const std::string& path) const;
    bool ExportDiText(const std::string& path) const;
    bool ExportPolar3Csv(const std::string& path) const;
    bool ExportPolar1Csv(const std::string& path) const;
    bool ExportDiCsv(const std::string& path) const;

    // Turns an impulse response into the magnitude curve of one more angle: the part the
    // gate picks, its power spectrum on the frequency list, 1/B-octave smoothed, in dB, less
    // the microphone compensation when that is on. Refuses the 361st angle.
    bool AddResponse(const float* samples, int count, float sampleRate, float angle, const DirectivityGate& gate);
    // Reads a .pir file and adds its response at `angle`; an empty set first gets the
    // 50 Hz .. 20 kHz list. A refused file leaves the set as it was.
    bool ReadPirFile(const std::string& path, float angle, const DirectivityGate& gate);

    bool Save(const std::string& path);
    // Reads into a separate set and takes it only when the whole file was sound.
    bool Load(const std::string& path, int directivityType);

private:
    void ClearBandData();
};

// The directivity index of a band, 10 log10(Q) in dB. A band without band data (a set with
// no 0-degree reference leaves its Q at 0) reads as the level floor of a silent band,
// -200 dB, not as minus infinity.
double DirectivityIndexDb(double q);

CDirectivityData& GetDirectivityData();
