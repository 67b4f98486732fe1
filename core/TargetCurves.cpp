// core/TargetCurves.cpp — building target curves and reading target spectra from text.
#include "core/TargetCurves.h"

#include "core/LevelLimits.h"
#include "platform/TextLines.h"
#include "platform/TextNumbers.h"
#include "platform/UserMessages.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

namespace {

// A number beyond the float range becomes an infinity of its sign: narrowing it as it is
// would be undefined.
float ToFloat(double value) {
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

std::string Format(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

void AddTargetCurve(const std::vector<float>& freq, const std::vector<float>& mag, TargetFrMagArray& target) {
    if (freq.size() != mag.size())
        return;
    auto curve = std::make_unique<CTargetFrMag>();
    curve->Type = 0;
    curve->Count = static_cast<std::int32_t>(freq.size());
    curve->Flag = 1;
    curve->BandsPerOctave = 0;
    curve->PenIndex = 0;
    curve->Freq = freq;
    curve->Mag = mag;
    curve->Extra.assign(freq.size(), 0.0f);
    curve->Name = "Target";
    target.push_back(std::move(curve));
}

std::unique_ptr<CTargetSpectrum> ReadTargetSpectrumTxt(const std::string& path, bool showMessages) {
    auto report = [showMessages](const std::string& text) {
        if (showMessages)
            ShowMessage(text);
    };
    if (path.empty())
        return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        report("Can't open: " + path + "!");
        return nullptr;
    }

    std::vector<float> freq;
    std::vector<float> mag;
    TextLineReader lines(file);
    std::string line;
    while (freq.size() < static_cast<std::size_t>(kMaxTargetSpectrumPoints) && lines.Next(line)) {
        const int lineNumber = lines.LineNumber();
        const LineNumbers numbers = ReadLineNumbers(line, 2);
        if (!numbers.data)
            continue; // headers and comments
        const double frequency = numbers.value[0];
        const double magnitude = numbers.value[1];
        // A frequency of 0 Hz, or beyond the bounds of every curve file, has no place on the
        // logarithmic axis.
        if (numbers.count < 2 || !UsableFrequency(ToFloat(frequency))) {
            report(Format("Lexical error in line %d!", lineNumber));
            return nullptr;
        }
        freq.push_back(ToFloat(frequency));
        mag.push_back(ToFloat(magnitude)); // checked against its range below
    }

    if (freq.size() < 3) {
        report("At least 3 frequencies must be defined!");
        return nullptr;
    }
    for (std::size_t i = 0; i < freq.size(); ++i) {
        // Written so that a magnitude that is not a number is out of range too.
        if (!(mag[i] <= 200.0f && mag[i] >= -200.0f)) {
            report("Magnitudes out of range(-200dB..200dB)!");
            return nullptr;
        }
        if (i > 0 && freq[i] < freq[i - 1]) {
            report("Frequencies must be entered in ascending order!");
            return nullptr;
        }
    }

    auto spectrum = std::make_unique<CTargetSpectrum>();
    spectrum->Type = 0;
    spectrum->Count = static_cast<std::int32_t>(freq.size());
    spectrum->Flag = 1;
    spectrum->ModeKey = 0;
    spectrum->BandsPerOctave = 0;
    spectrum->PenIndex = 0;
    spectrum->Freq = std::move(freq);
    spectrum->Mag = std::move(mag);
    spectrum->Name = "Target";
    return spectrum;
}
