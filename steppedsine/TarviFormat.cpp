// steppedsine/TarviFormat.cpp — number formats, grid arithmetic and the up-down tables.
#include "steppedsine/TarviFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace tarvi {

namespace {

// Turns numbers into label text and picks round values for axes, grids, fonts and up-down
// controls. The functions depend only on their arguments and on constant tables, so they can be
// called in any order. The public Next functions choose a table by number and leave the search to
// Up and Down, while the two font functions share FontTenths and differ only in their sizes.
std::string Printf(const char* format, double x) {
    char text[64];
    std::snprintf(text, sizeof text, format, x);
    return text;
}

// Like the other step tables it must stay in ascending order, because Up and Down return the first
// match they meet.
std::vector<float> FrequencySteps() {
    std::vector<float> t = {5};
    for (int v = 10; v <= 90; v += 10) t.push_back(v);
    for (int v = 100; v <= 900; v += 100) t.push_back(v);
    for (int v = 1000; v <= 9000; v += 1000) t.push_back(v);
    t.push_back(10000);
    for (int v = 15000; v <= 90000; v += 5000) t.push_back(v);
    return t;
}

std::vector<float> AxisFrequencies() {
    std::vector<float> t;
    // Later decades start at 2, since the one before already ended on their first value: 1 to 10,
    // then 20 to 100, and so on up to 100000.
    for (int decade = 1; decade <= 10000; decade *= 10)
        for (int m = decade == 1 ? 1 : 2; m <= 10; ++m) t.push_back(static_cast<float>(m * decade));
    return t;
}

std::vector<float> DbRanges() {
    std::vector<float> t = {0.1f, 0.2f, 0.5f};
    for (int v = 1; v <= 10; ++v) t.push_back(v);
    for (int v = 15; v <= 50; v += 5) t.push_back(v);
    for (int v = 60; v <= 170; v += 10) t.push_back(v);
    t.push_back(190);
    t.push_back(200);
    return t;
}

// Tables 0 to 3 are frequency steps, axis frequencies, dB ranges and degree ranges. They are built
// on the first call, and the index is not checked.
const std::vector<float>& Table(int which) {
    static const std::vector<float> tables[4] = {FrequencySteps(), AxisFrequencies(), DbRanges(),
                                                 {5, 10, 20, 50, 90, 180, 360, 720}};
    return tables[which];
}

// The comparison is strict, so a value already in the table moves on: in table 0 both 10 and 12
// give 20. At or above the last entry the last entry is returned.
float Up(int which, float x) {
    const auto& t = Table(which);
    for (float v : t)
        if (v > x) return v;
    return t.back();
}

// Searches from the top for the first smaller entry: in table 0, 12 gives 10, while 5 has nothing
// below it and stays 5.
float Down(int which, float x) {
    const auto& t = Table(which);
    for (auto it = t.rbegin(); it != t.rend(); ++it)
        if (*it < x) return *it;
    return t.front();
}

// An entry's place here is its combo index. The count 7, and index 3 for 48000, are written out in
// the two lookups below and must follow any change.
constexpr int kSampleRates[] = {11025, 22050, 44100, 48000, 88200, 96000, 192000};

int FontTenths(int w, int h, int dpi, const int (&sizes)[4]) {
    dpi = std::max(dpi, 96);
    const int wt[3] = {500 * dpi / 96, 800 * dpi / 96, 1200 * dpi / 96};
    const int ht[3] = {350 * dpi / 96, 500 * dpi / 96, 700 * dpi / 96};
    // One short side is enough for the smaller font: at 96 dpi, 1000 x 400 passes the first limits
    // but fails the height limit of 500, so it gets sizes[1].
    for (int k = 0; k < 3; ++k)
        if (w < wt[k] || h < ht[k]) return sizes[k];
    return sizes[3];
}

}  // namespace

std::string FormatAdaptive(float x) {
    const float a = std::fabs(x);
    if (a == 0) return "0.0";
    // The limits lie just under the powers of ten, so a value that rounds up to one takes the
    // shorter form: 0.0995 prints as "0.1", not "0.10".
    if (a >= 0.099f) return Printf("%.1f", x);
    if (a >= 0.0099f) return Printf("%.2f", x);
    if (a >= 0.00099f) return Printf("%.3f", x);
    if (a >= 0.000099f) return Printf("%.4f", x);
    if (a >= 9.9e-6f) return Printf("%.5f", x);
    if (a >= 9.9e-7f) return Printf("%.6f", x);
    return Printf("%g", x);
}

double ComputeGridStep(double range, int* decimals) {
    double step = 1;
    // A zero or negative range skips the search and keeps step 1, with one decimal.
    if (range > 0) {
        static const double candidates[4] = {1, 2, 2.5, 5};
        int k = 0;
        double scale = 1;
        // Each pass moves at most one candidate, so a finite range settles.
        for (int guard = 0; guard < 2000; ++guard) {
            // Walks through 1, 2, 2.5, 5 and on to the next power of ten until 5 to 10 steps fit.
            // A range of 60 gives 60, 30, 24 and 12 divisions, then 6 at step 10, where it stops.
            const double q = range / (candidates[k] * scale);
            if (q > 10) {
                if (++k == 4) { k = 0; scale *= 10; }
            } else if (q < 5) {
                if (--k < 0) { k = 3; scale /= 10; }
            } else {
                break;
            }
        }
        step = candidates[k] * scale;
    }
    int d;
    // One digit more than the leading one needs, so that a 2.5-type step shows in full: 0.025 gets
    // 3 decimals, and 0.05 gets 3 as well.
    if (step < 0.1) d = static_cast<int>(std::ceil(-std::log10(step))) + 1;
    else if (step < 1) d = 2;
    else if (step < 10) d = 1;
    else d = 0;
    if (decimals) *decimals = d;
    if (d == 0) return step;
    // The step is already a round number; the margin keeps binary noise (0.05 x 1000 =
    // 50.000000000000007) from rounding it up a whole unit.
    const double p = std::pow(10.0, d);
    return std::ceil(step * p - 1e-6) / p;
}

int PreferredDivisions(double range) {
    // Ranges below 1 share the whole-number cases: 0.5 is looked up as 5 and gets 5 divisions.
    // Whatever is still not whole gets 10.
    const double r = range < 1 ? range * 10 : range;
    if (r != std::floor(r)) return 10;
    const long v = static_cast<long>(r);
    switch (v) {
    case 9: case 45: case 90: return 9;
    case 4: case 8: case 40: case 80: return 8;
    case 7: case 35: case 70: return 7;
    case 6: case 12: case 30: case 60: return 6;
    case 5: case 15: case 25: case 50: return 5;
    default: return 10;
    }
}

int SubGridDivisions(float step, int cellPixels) {
    static const int table[21] = {2, 2, 2, 3, 4, 5, 3, 2, 4, 3, 5, 2, 4, 2, 2, 5, 4, 2, 3, 2, 5};
    // Brings small steps into the table's span before rounding: 0.25 becomes 2.5, then index 3,
    // hence 3 sub-divisions. Indices beyond 20 get 2.
    const float s = step < 0.1f ? step * 100 : (step < 1 ? step * 10 : step);
    const int i = static_cast<int>(s + 0.5f);
    if (i > 20 || i < 0) return 2;
    int t = table[i];
    if (t == 5 && cellPixels < 25) t = 2;
    if (t == 4 && cellPixels < 20) t = 2;
    return t;
}

// ceil goes towards plus infinity, so with a range of 50, 43 becomes 60 but -43 becomes -40.
float RoundUpByRange(float v, float r) {
    if (r >= 20) return std::ceil(v / 20) * 20;
    if (r >= 10) return std::ceil(v / 10) * 10;
    if (r >= 5) return std::ceil(v / 5) * 5;
    if (r >= 1) return std::ceil(v);
    if (r >= 0.5f) return std::ceil(v * 5) / 5;
    if (r >= 0.1f) return std::ceil(v * 10) / 10;
    if (r >= 0.01f) return std::ceil(v * 100) / 100;
    return std::ceil(v * 1000) / 1000;
}

float RoundUpToDecade(float x) {
    // The slight shrink stops float noise just above a power from jumping a whole decade:
    // 1000.00006 still gives 1000, while 1500 gives 10000. Zero gives the smallest power, 1e-12.
    const float a = std::fabs(x) * 0.9999999f;
    for (int e = -12; e <= 12; ++e) {
        const float p = static_cast<float>(std::pow(10.0, e));
        if (p >= a) return p;
    }
    // Beyond the table the largest power is as far as the axes go.
    return 1e12f;
}

float NextFrequencyStepUp(float x) { return Up(0, x); }
float NextFrequencyStepDown(float x) { return Down(0, x); }
float NextAxisFrequencyUp(float x) { return Up(1, x); }
float NextAxisFrequencyDown(float x) { return Down(1, x); }
float NextDbRangeUp(float x) { return Up(2, x); }
float NextDbRangeDown(float x) { return Down(2, x); }
float NextDegreeRangeUp(float x) { return Up(3, x); }
float NextDegreeRangeDown(float x) { return Down(3, x); }

int SampleRateFromIndex(int index) { return index >= 0 && index < 7 ? kSampleRates[index] : 48000; }

int IndexFromSampleRate(int rate) {
    for (int i = 0; i < 7; ++i)
        if (kSampleRates[i] == rate) return i;
    return 3;
}

// A path that ends in a separator gives an empty name.
std::string FileNameFromPath(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int NormalFontTenths(int width, int height, int dpi) {
    static const int sizes[4] = {80, 100, 125, 160};
    return FontTenths(width, height, dpi, sizes);
}

int LargeFontTenths(int width, int height, int dpi) {
    static const int sizes[4] = {90, 115, 140, 180};
    return FontTenths(width, height, dpi, sizes);
}

}  // namespace tarvi
