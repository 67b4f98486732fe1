// core/TargetCurves.h — target curves of the frequency-response and analyser modes, and the target text reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A target frequency-response curve of the single- and dual-channel modes.
struct CTargetFrMag {
    std::int32_t Type = 0;           // 3 fractional-octave band curve, anything else a plain curve
    std::int32_t Count = 0;          // points
    std::int32_t Flag = 0;           // 1 when built
    std::int32_t BandsPerOctave = 0; // of a Type 3 curve
    std::int32_t Reserved = 0;
    std::int32_t PenIndex = 0;       // overlay pen the view draws it with
    std::vector<float> Freq;         // Hz
    std::vector<float> Mag;          // dB
    std::vector<float> Extra;        // sized with the curve, filled by its users
    std::string Name;
};

// A target spectrum of the analyser.
struct CTargetSpectrum {
    std::int32_t Type = 0;           // 3 band curve, 2 shown only for the display kind ModeKey, else plain
    std::int32_t Count = 0;
    std::int32_t Flag = 0;           // 1 when loaded
    std::int32_t ModeKey = 0;        // analyser display kind of a Type 2 curve
    std::int32_t BandsPerOctave = 0;
    std::int32_t Reserved = 0;
    std::int32_t PenIndex = 0;       // 0 the view's target pen, else an overlay pen
    std::vector<float> Freq;         // Hz
    std::vector<float> Mag;          // dB
    std::string Name;
};

using TargetFrMagArray = std::vector<std::unique_ptr<CTargetFrMag>>;
using TargetSpectrumArray = std::vector<std::unique_ptr<CTargetSpectrum>>;

inline constexpr int kMaxTargetSpectrumPoints = 721;

// Appends a plain curve named "Target" built from the two arrays; nothing happens when
// their lengths differ.
void AddTargetCurve(const std::vector<float>& freq, const std::vector<float>& mag, TargetFrMagArray& target);

// Reads a text file of frequency and magnitude pairs (one pair a line; lines that do not
// start with a number are skipped; at most 721 points). Returns nullptr on any refusal,
// after showing its message when `showMessages` is set.
std::unique_ptr<CTargetSpectrum> ReadTargetSpectrumTxt(const std::string& path, bool showMessages);
