// analyser/TfOverlayFile.cpp — .ovf files of transfer-function overlays.
#include "analyser/TfOverlayFile.h"

#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <vector>

namespace {

constexpr std::int32_t kOvfVersion = 257;
constexpr std::int32_t kOvfOldVersion = 256; // without the reserved field
constexpr const char* kNotAnOverlay = "This is not valid spectrum overlay file!";

template <typename T>
void Put(std::ostream& out, T value) {
    // The value goes out as it lies in memory, so the file has the byte order of the machine; the
    // fixed-width types at the calls set the field sizes.
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
bool Get(std::istream& in, T* value) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(value), sizeof *value));
}

// The finite test is there for infinity; a NaN already fails the comparison.
bool Positive(float v) { return std::isfinite(v) && v > 0; }

bool HeaderUsable(std::int32_t n, float df, float fs, float sensitivity, float factor) {
    // A power of two shares no bit with its predecessor: 4096 & 4095 is 0, while 5000 & 4999 is
    // not.
    if (n < kMinOvfLength || n > kMaxOvfLength || (n & (n - 1)) != 0)
        return false;
    // Written as a negated range test so that a NaN rate, for which every comparison is false, is
    // refused too.
    if (!(fs >= kMinOvsRate && fs <= kMaxOvsRate) || !Positive(sensitivity) || !Positive(factor) || !Positive(df))
        return false;
    // The bin width is redundant and must match rate over length within 1e-5 of it: 48000 / 4096
    // gives 11.71875, with a tolerance of about 0.00012.
    const double expected = double(fs) / n;
    return std::fabs(double(df) - expected) <= 1e-5 * expected;
}

}  // namespace

// The order and types of the fields are the file format; ReadOvf reads them back in the same
// sequence.
bool WriteOvf(const CSpectrumOverlay& o, std::ostream& out) {
    if (!o.Exists())
        return false;
    const char signature[4] = {'O', 'V', 'F', 0};
    out.write(signature, 4);
    Put<std::int32_t>(out, kOvfVersion);
    Put<std::int32_t>(out, o.N);
    Put<float>(out, o.Df);
    Put<float>(out, o.Fs);
    Put<std::int32_t>(out, o.MicInUse);
    Put<float>(out, o.MicSensitivity);
    Put<float>(out, o.FullScale);
    Put<std::int32_t>(out, o.Source);
    Put<float>(out, o.Df);
    // Only the power values are stored, N/2 floats or 8192 bytes for N = 4096. The dB levels
    // depend on the view's units and are worked out again by PrepareOverlay.
    out.write(reinterpret_cast<const char*>(o.Power()), std::streamsize(sizeof(float)) * (o.N / 2));
    // Flushing first brings out write errors that were still hidden in the stream's buffer.
    return static_cast<bool>(out.flush());
}

bool ReadOvf(CSpectrumOverlay& overlay, std::istream& in) {
    char signature[4] = {};
    if (!in.read(signature, 4) || std::memcmp(signature, "OVF", 3) != 0) {
        ShowMessage(kNotAnOverlay);
        return false;
    }
    std::int32_t version = 0;
    if (!Get(in, &version)) {
        ShowMessage(kNotAnOverlay);
        return false;
    }
    if (version > kOvfVersion) {
        ShowMessage("Can't load newer version overlay file!");
        return false;
    }
    std::int32_t n = 0, mic = 0, source = 0;
    float df = 0, fs = 0, sensitivity = 0, factor = 0;
    bool header = Get(in, &n) && Get(in, &df) && Get(in, &fs) && Get(in, &mic) && Get(in, &sensitivity) &&
                  Get(in, &factor) && Get(in, &source);
    // A version 256 file has no such field; it takes the bin width, the value WriteOvf puts there.
    float reserved = df;
    if (header && version >= kOvfVersion)
        header = Get(in, &reserved);
    if (!header || !HeaderUsable(n, df, fs, sensitivity, factor)) {
        ShowMessage(kNotAnOverlay);
        return false;
    }
    // Everything is read into a new buffer; the current overlay changes only once the whole
    // file has been accepted.
    std::vector<float> buffer;
    try {
        // One block of n floats serves both halves: the levels in the first, left at zero here,
        // and the power in the second.
        buffer.assign(std::size_t(n), 0.0f);
    } catch (const std::bad_alloc&) {
        ShowMessage("Memory allocation failed!");
        return false;
    }
    float* power = buffer.data() + n / 2;
    if (!in.read(reinterpret_cast<char*>(power), std::streamsize(sizeof(float)) * (n / 2)) ||
        !std::all_of(power, power + n / 2, [](float p) { return std::isfinite(p) && p >= 0; })) {
        ShowMessage(kNotAnOverlay);
        return false;
    }
    // Swapping vectors does not throw and the rest are plain assignments, so the overlay cannot
    // end up half replaced.
    overlay.Buffer.swap(buffer);
    overlay.N = n;
    overlay.Df = df;
    overlay.Fs = fs;
    overlay.MicInUse = mic;
    overlay.MicSensitivity = sensitivity;
    overlay.FullScale = factor;
    overlay.Source = source;
    overlay.Reserved = reserved;
    return true;
}

CSpectrumOverlay& DualChannelOverlay() {
    static CSpectrumOverlay overlay;
    return overlay;
}

CSpectrumOverlay& SingleChannelOverlay() {
    static CSpectrumOverlay overlay;
    return overlay;
}
