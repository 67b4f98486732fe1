// dsp/Random.cpp — lagged rotate-add generator, pink filter, generator level state and block statistics.
//
// All process-wide values here are atomics. The generator and the pink filter are
// stepped with relaxed operations: the real-time noise callbacks and the GUI thread
// never step them at the same time (the engine's posted messages order them), so
// relaxed atomics keep the sequence exactly as a plain single-threaded one while making
// every access race-free. The level values are published with release stores and read
// with acquire loads.
#include "dsp/Random.h"

#include <atomic>
#include <cmath>
#include <cstdint>

#include "dsp/Fft.h"
#include "dsp/SpectrumUtils.h"

namespace {

constexpr int kWords = 11;
constexpr double kScale32 = 1.0 / 4294967296.0;  // 2^-32
constexpr double kScale31 = 1.0 / 2147483648.0;  // 2^-31

std::atomic<std::uint32_t> words[kWords];
std::atomic<int> lagI{0}, lagJ{0};
std::atomic<int> seedNeeded{1};

// x[i] = rotl(x[i] + x[j], 13); both lags step down, 10 after 0.
std::uint32_t Step() {
    const int i = lagI.load(std::memory_order_relaxed);
    const int j = lagJ.load(std::memory_order_relaxed);
    const std::uint32_t sum =
        words[i].load(std::memory_order_relaxed) + words[j].load(std::memory_order_relaxed);
    const std::uint32_t word = (sum << 13) | (sum >> 19);
    words[i].store(word, std::memory_order_relaxed);
    lagI.store(i == 0 ? kWords - 1 : i - 1, std::memory_order_relaxed);
    lagJ.store(j == 0 ? kWords - 1 : j - 1, std::memory_order_relaxed);
    return word;
}

void SeedIfNeeded() {
    if (seedNeeded.load(std::memory_order_relaxed)) SeedRandom(12345);
}

// Continuous pink filter (seven first-order terms over uniform white noise).
std::atomic<double> pinkB0{0}, pinkB1{0}, pinkB2{0}, pinkB3{0}, pinkB4{0}, pinkB5{0}, pinkB6{0};

// Row-update pink state: kept for the row-update pink generator of the impedance program.
struct VossState {
    std::atomic<unsigned> counter{0};
    std::atomic<unsigned> mask{0};
    std::atomic<float> scale{0};
    std::atomic<int> rowCount{0};
    std::atomic<std::int32_t> rows[30];
    std::atomic<std::int32_t> runningSum{0};
};
VossState voss;

std::atomic<float> genAmplitude{0.25f};
std::atomic<float> genPeakLevel{1.0f};
std::atomic<float> targetCrest{3.0f};
std::atomic<float> lastCrest{3.0f};
std::atomic<float> pinkCutoff{20.0f};

}  // namespace

void SeedRandom(unsigned seed) {
    std::uint32_t s = seed == 0 ? 0xFFFFFFFFu : std::uint32_t(seed);
    for (int k = 0; k < kWords; ++k) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        words[k].store(s, std::memory_order_relaxed);
    }
    lagI.store(0, std::memory_order_relaxed);
    lagJ.store(7, std::memory_order_relaxed);
    for (int k = 0; k < 9; ++k) Step();  // leaves i = 2, j = 9
    seedNeeded.store(0, std::memory_order_relaxed);
}

double RandomUniform() {
    SeedIfNeeded();
    return double(Step()) * kScale32;
}

double RandomGaussian8() {
    SeedIfNeeded();
    std::uint32_t sum = 0;
    for (int k = 0; k < 8; ++k) sum += Step() >> 3;
    return double(sum) * kScale31 - 1.0;
}

double RandomSign() {
    return RandomUniform() > 0.5 ? 1.0 : -1.0;
}

float PinkNoiseSample() {
    const double w = RandomUniform() - 0.5;
    constexpr auto relaxed = std::memory_order_relaxed;
    const double b0 = 0.99886 * pinkB0.load(relaxed) + 0.0555179 * w;
    const double b1 = 0.99332 * pinkB1.load(relaxed) + 0.0750759 * w;
    const double b2 = 0.969 * pinkB2.load(relaxed) + 0.153852 * w;
    const double b3 = 0.8665 * pinkB3.load(relaxed) + 0.3104856 * w;
    const double b4 = 0.55 * pinkB4.load(relaxed) + 0.5329522 * w;
    const double b5 = -0.7616 * pinkB5.load(relaxed) - 0.016898 * w;
    const double y = (b0 + b1 + b2 + b3 + b4 + b5 + pinkB6.load(relaxed) + 0.5362 * w) * 0.24;
    pinkB0.store(b0, relaxed);
    pinkB1.store(b1, relaxed);
    pinkB2.store(b2, relaxed);
    pinkB3.store(b3, relaxed);
    pinkB4.store(b4, relaxed);
    pinkB5.store(b5, relaxed);
    pinkB6.store(0.115926 * w, relaxed);
    return float(y);
}

void ResetPinkNoiseVoss(int rows) {
    // The state holds at most 30 row words; more would overrun it.
    if (rows < 0) rows = 0;
    if (rows > 30) rows = 30;
    voss.counter.store(0);
    voss.mask.store((1u << rows) - 1u);
    voss.scale.store(float(1.0 / ((rows + 1) * 8388608.0)));
    voss.rowCount.store(rows);
    for (int r = 0; r < rows; ++r) voss.rows[r].store(0);
    voss.runningSum.store(0);
}

void SetGenAmplitude(float scale, float dB) {
    genAmplitude.store(float(double(scale) * std::pow(10.0, double(dB) / 20.0)), std::memory_order_release);
}

float GetGenAmplitude() {
    return genAmplitude.load(std::memory_order_acquire);
}

void SetGenPeakLevel(float dB) {
    genPeakLevel.store(float(std::pow(10.0, double(dB) / 20.0)), std::memory_order_release);
}

float GetGenPeakLevel() {
    return genPeakLevel.load(std::memory_order_acquire);
}

void SetPinkCutoff(float hz) {
    pinkCutoff.store(hz, std::memory_order_release);
}

float GetPinkCutoff() {
    return pinkCutoff.load(std::memory_order_acquire);
}

void SetTargetCrestFactor(float crest) {
    targetCrest.store(crest, std::memory_order_release);
}

float GetTargetCrestFactor() {
    return targetCrest.load(std::memory_order_acquire);
}

float GetLastCrestFactor() {
    return lastCrest.load(std::memory_order_acquire);
}

void SignalStats(const float* x, int n, float* rms, float* peak, float* crest) {
    float maximum = 0, minimum = 0;
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        if (x[k] > maximum) maximum = x[k];
        if (x[k] < minimum) minimum = x[k];
        sum += double(x[k]) * x[k];
    }
    *rms = n > 0 ? float(std::sqrt(sum / n)) : 0.0f;
    *peak = maximum > -minimum ? maximum : -minimum;
    // Silence (or an empty block) has no crest factor; 0 keeps it finite.
    *crest = *rms > 0 ? *peak / *rms : 0.0f;
    lastCrest.store(*crest, std::memory_order_release);
}

void ClipSignal(float* x, float limit, int n) {
    const float bound = std::fabs(limit);
    for (int k = 0; k < n; ++k) {
        if (x[k] > bound)
            x[k] = bound;
        else if (x[k] < -bound)
            x[k] = -bound;
    }
}

// ---- Periodic pseudo-noise ---------------------------------------------------------

namespace {

constexpr float kNoiseLimit = 0.9995f;
constexpr int kCrestRounds = 29;

std::atomic<SpeechLevelCompensation> speechCompensation{nullptr};

// Clipping rounds that lower the crest factor of `signal` while keeping its spectrum
// flat; `peak` and `rms` hold the last measurement and are updated.
void LowerCrest(int n, float* signal, float* peak, float* rms) {
    float crest;
    const float target = GetTargetCrestFactor();
    for (int round = 1; round <= kCrestRounds; ++round) {
        ClipSignal(signal, *peak * (round <= 9 ? 0.85f : 0.9f), n);
        RealFft(signal, n);
        NormalizeSpectrumMagnitude(n, signal);
        RealIfft(signal, n);
        SignalStats(signal, n, rms, peak, &crest);
        if (crest < target) break;
    }
}

void ScaleToAmplitude(int n, const float* signal, float* out, float amplitude, float rms) {
    const float scale = rms > 0 ? amplitude / rms : 0.0f;  // silence stays silence
    for (int k = 0; k < n; ++k) out[k] = signal[k] * scale;
}

void FillUniformNoise(float* work, int n) {
    for (int k = 0; k < n; ++k) work[k] = float(RandomUniform() - 0.5);
}

// Keeps each bin's phase and sets its magnitude to level(k) * g, where g is 1 up to the
// cut-off bin and falls by sqrt(1 - 1/k) per bin from it on (3 dB per octave in power).
// Slot 0 becomes 0 and slot 1 the final g.
template <typename Level>
void ShapeSpectrum(float* S, int n, int cutoffBin, Level level) {
    float g = 1.0f;
    for (int k = 1; k < n / 2; ++k) {
        const double phase = std::atan2(double(S[2 * k + 1]), double(S[2 * k]));
        if (k >= cutoffBin) g = float(g * std::sqrt(1.0 - 1.0 / k));
        const float magnitude = level(k) * g;
        S[2 * k] = float(magnitude * std::cos(phase));
        S[2 * k + 1] = float(magnitude * std::sin(phase));
    }
    S[0] = 0;
    S[1] = g;
}

constexpr int kSpeechBands = 22;
const float kSpeechFrequencies[kSpeechBands] = {80,   100,  125,  160,  200,  250,  315,  400,  500,  630,  800,
                                                1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000};
const float kSpeechLevels[3][kSpeechBands] = {
    {-10, 3.4f, 3.2f, 3.3f, 3.3f, 3.2f, 3.0f, -0.8f, -0.8f, -0.8f, -6.8f, -6.8f, -6.8f, -12.8f, -12.8f, -12.8f,
     -18.8f, -18.8f, -18.8f, -24.8f, -24.8f, -24.8f},  // "Male[2011]"
    {-10, -4.7f, -4.7f, -4.7f, 5.3f, 5.3f, 5.3f, -1.9f, -1.9f, -1.9f, -9.1f, -9.1f, -9.1f, -15.8f, -15.8f, -15.8f,
     -16.7f, -16.7f, -16.7f, -18.0f, -18.0f, -18.0f},  // "Female[2011]"
    {-10, -2.6f, -2.4f, -2.4f, 0.6f, 0.6f, 0.6f, 0.1f, 0.1f, 0.1f, -5.9f, -5.9f, -5.9f, -11.9f, -11.9f, -11.9f,
     -17.9f, -17.9f, -17.9f, -23.9f, -23.9f, -23.9f},  // "Male[2020]"
};

float SpeechLevelDb(float f, const float* levels) {
    if (f <= 80.0f) return levels[0] - 6.0f;
    if (f >= 10000.0f) return levels[kSpeechBands - 1] - 10.0f;
    int m = 1;
    while (kSpeechFrequencies[m] <= f) ++m;
    const float f0 = kSpeechFrequencies[m - 1], f1 = kSpeechFrequencies[m];
    return levels[m - 1] + (levels[m] - levels[m - 1]) * (f - f0) / (f1 - f0);
}

}  // namespace

void SetSpeechLevelCompensation(SpeechLevelCompensation compensation) {
    speechCompensation.store(compensation, std::memory_order_release);
}

void FinishPnSignal(int n, float* spectrum, float* out, int lowerCrest) {
    float rms, peak, crest;
    RealIfft(spectrum, n);
    SignalStats(spectrum, n, &rms, &peak, &crest);
    if (lowerCrest) LowerCrest(n, spectrum, &peak, &rms);
    ScaleToAmplitude(n, spectrum, out, GetGenAmplitude(), rms);
}

int GenerateWhitePn(int n, float* out, float* work) {
    FillUniformNoise(work, n);
    RealFft(work, n);
    NormalizeSpectrumMagnitude(n, work);
    FinishPnSignal(n, work, out, 1);
    ClipSignal(out, kNoiseLimit, n);
    return 1;
}

int GenerateWhitePnLowCrest(int n, float* out, float* work) {
    for (int k = 0; k < n; ++k) work[k] = RandomUniform() > 0.5 ? 1.0f : -1.0f;
    RealFft(work, n);
    NormalizeSpectrumMagnitude(n, work);
    RealIfft(work, n);
    float rms, peak, crest;
    SignalStats(work, n, &rms, &peak, &crest);
    LowerCrest(n, work, &peak, &rms);
    ScaleToAmplitude(n, work, out, GetGenAmplitude(), rms);
    return 1;
}

int GeneratePinkPn(int n, float* out, float fs, float* work) {
    int cutoffBin = int(GetPinkCutoff() / (fs / float(n)));
    if (cutoffBin < 2) cutoffBin = 2;
    auto flat = [](int) { return 1.0f; };
    FillUniformNoise(work, n);
    RealFft(work, n);
    ShapeSpectrum(work, n, cutoffBin, flat);
    RealIfft(work, n);
    ClipSignal(work, kNoiseLimit, n);
    RealFft(work, n);
    ShapeSpectrum(work, n, cutoffBin, flat);
    FinishPnSignal(n, work, out, 0);
    ClipSignal(out, kNoiseLimit, n);
    return 1;
}

int GenerateSpeechPn(int n, float* out, int fs, int speechType, float* work) {
    const float df = float(fs) / float(n);
    int cutoffBin = int(62.5f / df);
    if (cutoffBin < 2) cutoffBin = 2;
    float levels[kSpeechBands];
    const float* table = kSpeechLevels[speechType == 0 ? 0 : speechType == 1 ? 1 : 2];
    for (int b = 0; b < kSpeechBands; ++b) levels[b] = table[b];
    if (SpeechLevelCompensation compensate = speechCompensation.load(std::memory_order_acquire))
        compensate(kSpeechFrequencies, levels, kSpeechBands);

    FillUniformNoise(work, n);
    RealFft(work, n);
    ShapeSpectrum(work, n, cutoffBin, [&](int k) {
        return float(std::pow(10.0, SpeechLevelDb(float(k) * df, levels) / 20.0));
    });
    RealIfft(work, n);
    float rms, peak, crest;
    SignalStats(work, n, &rms, &peak, &crest);
    ScaleToAmplitude(n, work, out, 0.8f * GetGenAmplitude(), rms);
    ClipSignal(out, kNoiseLimit, n);
    return 1;
}
