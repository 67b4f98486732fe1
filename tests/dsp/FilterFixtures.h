// tests/dsp/FilterFixtures.h — reading the reference responses written by make_filter_fixtures.py,
// and evaluating cascades of second-order sections on the unit circle.
#pragma once

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace filterref {

// One block of a response fixture: its header words and its (frequency, dB) rows.
struct ResponseBlock {
    std::vector<std::string> header;
    std::vector<double> freq, db, extra; // extra: an optional third column
};

inline std::vector<ResponseBlock> ReadResponses(const std::string& path) {
    std::ifstream in(path);
    std::vector<ResponseBlock> blocks;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        if (std::isalpha(static_cast<unsigned char>(line[0]))) {
            ResponseBlock block;
            for (std::string w; words >> w;) block.header.push_back(w);
            blocks.push_back(block);
        } else if (!blocks.empty()) {
            double f = 0, g = 0, e = 0;
            words >> f >> g;
            if (!(words >> e)) e = 0;
            blocks.back().freq.push_back(f);
            blocks.back().db.push_back(g);
            blocks.back().extra.push_back(e);
        }
    }
    return blocks;
}

// |H| of (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) at frequency f.
inline std::complex<double> Section(double b0, double b1, double b2, double a1, double a2, double f, double fs) {
    const std::complex<double> z1 = std::polar(1.0, -2 * 3.14159265358979323846 * f / fs);
    return (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
}

inline double Db(double magnitude) { return 20 * std::log10(std::max(magnitude, 1e-300)); }

// Amplitude of the steady-state sine at frequency f in the second half of a block, by
// correlation with sine and cosine over whole cycles.
inline double SineAmplitude(const std::vector<float>& y, double f, double fs, size_t from) {
    const size_t n = y.size() - from;
    double s = 0, c = 0;
    for (size_t i = from; i < y.size(); ++i) {
        const double w = 2 * 3.14159265358979323846 * f * double(i) / fs;
        s += y[i] * std::sin(w);
        c += y[i] * std::cos(w);
    }
    return 2 * std::hypot(s, c) / double(n);
}

} // namespace filterref
