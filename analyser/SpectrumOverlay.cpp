// analyser/SpectrumOverlay.cpp — spectrum overlays and their .ovs files.
#include "analyser/SpectrumOverlay.h"

#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>

namespace {

// Written into new files and also the highest version ReadOvs accepts; lower numbers are read with
// the same layout.
constexpr std::int32_t kOvsVersion = 256;
constexpr const char* kNotAnOverlay = "This is not valid spectrum overlay file!";

// Copies the value's bytes as they lie in memory, so the file has the byte order of the machine
// that wrote it.
template <typename T>
void Put(std::ostream& out, T value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
bool Get(std::istream& in, T* value) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(value), sizeof *value));
}

}  // namespace

// N is set only once the buffer exists, so a failed allocation leaves an empty overlay. On success
// all n floats are zero.
bool CSpectrumOverlay::Allocate(int n, const char* failureMessage) {
    Free();
    try {
        Buffer.assign(std::size_t(n), 0.0f);
    } catch (const std::bad_alloc&) {
        Buffer.clear();
        ShowMessage(failureMessage);
        return false;
    }
    N = n;
    return true;
}

// A length below 4 is refused before Allocate, which keeps the previous overlay. With n = 1024 and
// fs = 48000, Df is 46.875 and bins 0 .. 511 are filled. A compensation of 10 dB divides the bin's
// power by 10; bin 0 is left uncompensated.
bool CSpectrumOverlay::SetFromPowerSpectrum(const float* p, int n, float fs, float w, const float* compDb) {
    if (n < 4 || !Allocate(n, "Memory allocation failed!"))
        return false;
    Fs = fs;
    Df = fs / float(n);
    // Power() finds its half through N, so it must be called after Allocate.
    float* power = Power();
    for (int i = 0; i < n / 2; ++i)
        power[i] = w * w * p[i];
    if (compDb)
        for (int j = 1; j < n / 2; ++j)
            power[j] = float(power[j] / std::pow(10.0, compDb[j] / 10.0));
    return true;
}

bool CSpectrumOverlay::SetFromSpectrum(const float* packed, int n, float fs, const float* compDb) {
    if (n < 4 || !Allocate(n, "Memory allocation failed!"))
        return false;
    float* power = Power();
    power[0] = 0;
    for (int k = 1; k < n / 2; ++k) {
        const float re = packed[2 * k], im = packed[2 * k + 1];
        // The floor keeps a silent bin above zero, so its logarithm stays finite: 1e-20 is -200
        // dB.
        power[k] = std::max(re * re + im * im, 1e-20f);
    }
    Fs = fs;
    Df = fs / float(n);
    if (compDb)
        for (int j = 1; j < n / 2; ++j)
            power[j] = float(power[j] / std::pow(10.0, compDb[j] / 10.0));
    return true;
}

void CSpectrumOverlay::Free() {
    N = 0;
    Buffer.clear();
    // clear() alone would keep the memory reserved; this asks for it to be released.
    Buffer.shrink_to_fit();
}

// The signature and eight fields take 36 bytes, followed by N/2 floats of power: 2084 bytes for N
// = 1024. The display levels are not stored. An empty overlay writes the header alone, which
// ReadOvs refuses because N is 0.
bool CSpectrumOverlay::WriteOvs(std::ostream& out) const {
    const char signature[4] = {'O', 'V', 'S', 0};
    out.write(signature, 4);
    Put<std::int32_t>(out, kOvsVersion);
    Put<std::int32_t>(out, N);
    Put<float>(out, Df);
    Put<float>(out, Fs);
    Put<std::int32_t>(out, MicInUse);
    Put<float>(out, MicSensitivity);
    Put<float>(out, FullScale);
    Put<std::int32_t>(out, Source);
    if (Exists())
        out.write(reinterpret_cast<const char*>(Power()), std::streamsize(sizeof(float)) * (N / 2));
    return static_cast<bool>(out.flush());
}

bool CSpectrumOverlay::ReadOvs(std::istream& in) {
    char signature[4] = {};
    if (!in.read(signature, 4) || std::memcmp(signature, "OVS", 3) != 0) {
        ShowMessage(kNotAnOverlay);
        return false;
    }
    std::int32_t version = 0, n = 0;
    if (!Get(in, &version)) {
        ShowMessage(kNotAnOverlay);
        return false;
    }
    if (version > kOvsVersion) {
        ShowMessage("Can't load newer version overlay file!");
        return false;
    }
    std::int32_t mic = 0, source = 0;
    float df = 0, fs = 0, sensitivity = 0, fullScale = 0;
    const bool header = Get(in, &n) && Get(in, &df) && Get(in, &fs) && Get(in, &mic) && Get(in, &sensitivity) &&
                        Get(in, &fullScale) && Get(in, &source);
    // Checked before n is used, so the size of the allocation below is bounded by kMaxOvsLength.
    if (!header || !OvsHeaderUsable(n, df, fs, sensitivity, fullScale)) {
        ShowMessage(kNotAnOverlay);
        return false;
    }
    // The power is read aside, so that a refused file leaves the current overlay as it was.
    std::vector<float> power;
    try {
        power.resize(std::size_t(n / 2));
    } catch (const std::bad_alloc&) {
        ShowMessage("Fail memory allocation!");
        return false;
    }
    if (!in.read(reinterpret_cast<char*>(power.data()), std::streamsize(sizeof(float)) * (n / 2)) ||
        !std::all_of(power.begin(), power.end(), [](float p) { return std::isfinite(p) && p >= 0; })) {
        ShowMessage(kNotAnOverlay);
        return false;
    }
    if (!Allocate(n, "Fail memory allocation!"))
        return false;
    // Only the power half is filled; the display levels stay zero until they are next computed.
    std::copy(power.begin(), power.end(), Power());
    Df = df;
    Fs = fs;
    MicInUse = mic;
    MicSensitivity = sensitivity;
    FullScale = fullScale;
    Source = source;
    return true;
}

// The range test comes first, so n is positive below. 1024 & 1023 is 0 and passes; 1536 & 1535 is
// 1024 and is refused.
bool OvsHeaderUsable(std::int32_t n, float df, float fs, float sensitivity, float fullScale) {
    if (n < kMinOvsLength || n > kMaxOvsLength || (n & (n - 1)) != 0)
        return false;
    // Written as a negated range so that a NaN rate fails too.
    if (!(fs >= kMinOvsRate && fs <= kMaxOvsRate))
        return false;
    if (!(std::isfinite(sensitivity) && sensitivity > 0 && std::isfinite(fullScale) && fullScale > 0))
        return false;
    // The stored bin width is fs/N as the writer computed it in float; a small tolerance
    // lets a file from another writer through.
    const double expected = double(fs) / n;
    // For 48000 / 1024 the stored width may differ from 46.875 by about 0.00047. A NaN width
    // compares false and is refused.
    return std::fabs(double(df) - expected) <= 1e-5 * expected;
}

CSpectrumOverlay& AnalyzerOverlay() {
    static CSpectrumOverlay overlay;
    return overlay;
}
