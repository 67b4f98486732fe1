// tests/analyser/TranSpectrumTestSignals.h — records and spectra for the tests of a signal
// record's spectrum: the reference script's noise generator, sines, the record's power
// spectrum as the impulse-response view takes it, and the reference file's sections.
#pragma once

#include "analyser/TranSpectrumModel.h"
#include "ir/RecordSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The reference script's generator (fixtures/make_record_spectrum_reference.py).
inline std::vector<float> LcgNoise(int count, std::uint32_t seed) {
    std::vector<float> out(static_cast<std::size_t>(count));
    std::uint32_t s = seed;
    for (float& v : out) {
        s = 1664525u * s + 1013904223u;
        v = float(double(s >> 8) / double(1 << 23) - 1.0);
    }
    return out;
}

inline std::vector<float> Sine(int count, double frequency, double fs, double amplitude = 1.0) {
    std::vector<float> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out[std::size_t(i)] = float(amplitude * std::sin(2 * M_PI * frequency * i / fs));
    return out;
}

inline std::vector<float> RecordPower(const std::vector<float>& record, int n, int window) {
    std::vector<float> scratch(static_cast<std::size_t>(n)), power(static_cast<std::size_t>(n / 2));
    ComputeRecordPowerSpectrum(record.data(), int(record.size()), n, window, scratch.data(), power.data());
    return power;
}

inline TranSpectrumSource Source(int n, int window, float fs = 48000, int mic = 0, float sensitivity = 1) {
    TranSpectrumSource s;
    s.FftLength = n;
    s.WindowType = window;
    s.SampleRate = fs;
    s.MicInUse = mic;
    s.MicSensitivity = sensitivity;
    return s;
}

// A section of fixtures/record_spectrum_reference.txt: its header words after the name and
// its values.
inline bool ReadReferenceSection(const std::string& name, const std::vector<int>& key, std::vector<double>* values) {
    std::ifstream in(KELVO_FIXTURE_DIR "/record_spectrum_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word != name)
            continue;
        std::vector<int> numbers;
        int v = 0;
        while (words >> v)
            numbers.push_back(v);
        if (numbers.size() < key.size() + 1 || !std::equal(key.begin(), key.end(), numbers.begin()))
            continue;
        const int count = numbers.back();
        for (int i = 0; i < count && std::getline(in, line); ++i)
            values->push_back(std::stod(line));
        return int(values->size()) == count;
    }
    return false;
}
