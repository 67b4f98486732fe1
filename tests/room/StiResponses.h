// tests/room/StiResponses.h — the seeded exponential-decay responses of
// fixtures/make_sti_reference.py, built the same way, and the reader of its results.
#pragma once

#include "core/PirHeader.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace stiref {

// xorshift32 (13, 17, 5): values in [-1, 1) from the top 24 bits.
inline std::vector<double> Uniform(std::uint32_t seed, int n) {
    std::vector<double> out(static_cast<std::size_t>(n));
    // The seed must not be 0: shifts and exclusive-ors of zero stay zero, and every value would be
    // -1.
    std::uint32_t s = seed;
    for (int i = 0; i < n; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The shift leaves 0 to 2^24 - 1, and 16777216 is 2^24, so 0 maps to -1, 8388608 to 0, and
        // the largest value falls just short of 1.
        out[std::size_t(i)] = double(s >> 8) / 16777216.0 * 2.0 - 1.0;
    }
    return out;
}

// c1[i] exp(-6.9078 i / (T fs)) + floor c2[i], as float samples.
inline std::vector<float> DecayResponse(int fs, int n, double t60, double floor, std::uint32_t seed) {
    const std::vector<double> carrier = Uniform(seed, n);
    std::vector<double> noise;
    // The next seed gives the floor a sequence of its own; with the same seed it would merely
    // scale the carrier.
    if (floor > 0) noise = Uniform(seed + 1, n);
    std::vector<float> h(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // 6.9078 is ln 1000, so the amplitude has dropped to a thousandth, or -60 dB, at i = t60 *
        // fs: sample 28800 for 0.6 s at 48 kHz.
        double v = carrier[std::size_t(i)] * std::exp(-6.9078 * i / (t60 * fs));
        if (floor > 0) v += floor * noise[std::size_t(i)];
        h[std::size_t(i)] = float(v);
    }
    return h;
}

// The whole-program test's simulator response: DecayResponse over `taps` samples with only
// every `step`-th tap kept.
inline std::vector<float> SparseFir(int fs, int taps, double t60, int step, std::uint32_t seed) {
    // The full response is built first, so the taps that are kept equal those of the dense one. A
    // step of 4 keeps 0, 4, 8 and so on; step must not be 0.
    std::vector<float> h = DecayResponse(fs, taps, t60, 0, seed);
    for (int i = 0; i < taps; ++i)
        if (i % step != 0) h[std::size_t(i)] = 0;
    return h;
}

// The length is only declared here, so n must not exceed the samples handed over with the header.
inline PirHeader ResponseHeader(int fs, int n, int excitation = 14, int averages = 1, int speechType = 0) {
    PirHeader h{};
    h.SampleRate = fs;
    // Converted before the division, so 22050 gives 22.05 and not 22.
    h.SampleRateKHz = float(fs) / 1000;
    h.NumSamples = n;
    h.RecordKind = kRecordImpulseResponse;
    h.NumAverages = averages;
    h.ExcitationType = excitation;
    h.ExcitationVariant = speechType;
    h.MarkerPos = -1;
    return h;
}

struct Reference {
    std::string name;
    int fs = 0;
    int n = 0;
    double t60 = 0;
    double floor = 0;
    std::uint32_t seed = 0;
    int bands = 0;
    bool fir = false;  // the simulator's response, zero-padded to n
    int taps = 0;
    int step = 1;
    // "scipy STI" -> {male, female}, ...
    std::map<std::string, std::vector<double>> values;
    std::vector<std::vector<double>> mtf;  // scipy path, band by band
};

// Result lines belong to the latest "response" or "fir" line and must come after one, as they are
// added to out.back(). A file that cannot be opened gives an empty vector.
inline std::vector<Reference> ReadReferences(const std::string& path) {
    std::vector<Reference> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "response") {
            Reference r;
            fields >> r.name >> r.fs >> r.n >> r.t60 >> r.floor >> r.seed >> r.bands;
            out.push_back(r);
        } else if (first == "fir") {
            Reference r;
            r.fir = true;
            // The order differs from a "response" line: taps and step stand before the seed, and
            // there is no floor or band count, so the floor stays 0.
            fields >> r.name >> r.fs >> r.n >> r.t60 >> r.taps >> r.step >> r.seed;
            r.bands = 7;
            out.push_back(r);
        } else if (first == "mtf") {
            double centre, v;
            // Read only to step past it: a row is known by its position, not by its centre
            // frequency.
            fields >> centre;
            std::vector<double> row;
            while (fields >> v) row.push_back(v);
            out.back().mtf.push_back(row);
        } else {
            // Two words form the key, so "scipy STI 0.7 0.72" stores {0.7, 0.72} under "scipy
            // STI"; a repeated key replaces the earlier values.
            std::string index;
            fields >> index;
            double v;
            std::vector<double> values;
            while (fields >> v) values.push_back(v);
            out.back().values[first + " " + index] = values;
        }
    }
    return out;
}

}  // namespace stiref
