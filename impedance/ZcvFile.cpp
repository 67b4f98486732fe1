// impedance/ZcvFile.cpp — the .zcv codec.
#include "impedance/ZcvFile.h"

#include "core/LevelLimits.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>

namespace {

// Decodes and encodes .zcv streams. ReadZcvContents picks the layout from the first four bytes,
// then hands the stream to ReadCountAndPoints and, for the current layout, to ReadNotes; each step
// continues where the last one stopped, so their order is the file's order. The data gathers in a
// local record that reaches the caller only after the last check. WriteZcvFile emits the same
// field order, so a change to one side has to be made to the other.
constexpr char kCurrentMagic[4] = {'Z', 'C', 'V', '\0'};
constexpr char kOldMagic[4] = {'D', 'U', 'N', 'X'};
constexpr std::int32_t kZcvVersion = 257;

// Compares the byte count actually read with the request, so a short file gives false. A request
// for 0 bytes passes, which lets a curve of 0 points through.
bool ReadExactly(std::istream& in, void* destination, std::size_t bytes) {
    in.read(static_cast<char*>(destination), static_cast<std::streamsize>(bytes));
    return static_cast<std::size_t>(in.gcount()) == bytes;
}

// Values are stored as their bytes lie in memory, so T has to keep the exact size of the file's
// field: 4 bytes for std::int32_t.
template <typename T>
bool ReadValue(std::istream& in, T& value) {
    return ReadExactly(in, &value, sizeof value);
}

template <typename T>
void WriteValue(std::ostream& out, T value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

bool AllFinite(const std::vector<float>& values) {
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The head after the magic of both layouts: count, cursor, FFT size, rate, then the points.
ZcvReadResult ReadCountAndPoints(std::istream& in, ZcvContents& contents) {
    std::int32_t count = 0, cursor = 0, fftSize = 0;
    float rate = 0;
    if (!ReadValue(in, count) || count < 0 || count > kImpCurveMaxPoints)
        return ZcvReadResult::NotProper;
    if (!ReadValue(in, cursor) || !ReadValue(in, fftSize) || !ReadValue(in, rate))
        return ZcvReadResult::NotProper;
    std::vector<float> points(static_cast<std::size_t>(count) * 3);
    if (!ReadExactly(in, points.data(), points.size() * sizeof(float)))
        return ZcvReadResult::NotProper;
    contents.frequency.resize(count);
    contents.magnitude.resize(count);
    contents.phase.resize(count);
    // The file interleaves the points as frequency, magnitude, phase: point 1 takes floats 3, 4
    // and 5.
    for (int i = 0; i < count; ++i) {
        contents.frequency[i] = points[3 * i];
        contents.magnitude[i] = points[3 * i + 1];
        contents.phase[i] = points[3 * i + 2];
    }
    // Every axis and readout divides by or takes the logarithm of these.
    if (!AllFinite(contents.frequency) || !AllFinite(contents.magnitude) || !AllFinite(contents.phase) ||
        !std::isfinite(rate))
        return ZcvReadResult::NotProper;
    for (float ohm : contents.magnitude)
        if (!UsableImpedance(ohm))
            return ZcvReadResult::NotProper;
    // With 10 points a cursor of 9 stays and 10 becomes 0; with no points it is 0 as well.
    contents.cursor = cursor >= 0 && cursor < count ? cursor : 0;
    contents.fftSize = fftSize;
    contents.sampleRate = rate;
    return ZcvReadResult::Ok;
}

ZcvReadResult ReadNotes(std::istream& in, std::string& notes) {
    std::int32_t length = 0;
    if (!ReadValue(in, length) || length < 0)
        return ZcvReadResult::NotProper;
    notes.clear();
    // Read in pieces, so that a length larger than the file never allocates more than
    // the file holds.
    std::size_t left = static_cast<std::size_t>(length);
    char chunk[4096];
    while (left > 0) {
        // A length of 5000 is read as 4096 bytes and then 904.
        const std::size_t piece = std::min(left, sizeof chunk);
        if (!ReadExactly(in, chunk, piece))
            return ZcvReadResult::NotProper;
        notes.append(chunk, piece);
        left -= piece;
    }
    return ZcvReadResult::Ok;
}

}  // namespace

ZcvReadResult ReadZcvContents(std::istream& in, ZcvContents& result, bool withNotes) {
    char magic[4];
    // Fewer than four bytes cannot hold a magic, so such a file counts as foreign, not as damaged.
    if (!ReadExactly(in, magic, sizeof magic))
        return ZcvReadResult::NotZcv;
    ZcvContents contents;
    if (std::memcmp(magic, kCurrentMagic, 4) == 0) {
        contents.layout = ZcvLayout::Current;
        std::int32_t version = 0, reserved = 0;  // neither is tested: every writer so far wrote 257 and 0
        if (!ReadValue(in, version) || !ReadValue(in, reserved))
            return ZcvReadResult::NotProper;
    } else if (std::memcmp(magic, kOldMagic, 4) == 0) {
        contents.layout = ZcvLayout::Old;
    } else {
        return ZcvReadResult::NotZcv;
    }
    if (const ZcvReadResult r = ReadCountAndPoints(in, contents); r != ZcvReadResult::Ok)
        return r;
    // Without withNotes the stream is left before the notes length, so damaged notes do not refuse
    // the points.
    if (contents.layout == ZcvLayout::Current && withNotes) {
        if (const ZcvReadResult r = ReadNotes(in, contents.notes); r != ZcvReadResult::Ok)
            return r;
        contents.hasNotes = true;
    }
    result = std::move(contents);
    return ZcvReadResult::Ok;
}

bool WriteZcvFile(std::ostream& out, const CImpCurve& curve, const std::string& notes) {
    // Checked before the first byte goes out, since the count drives the loop over the fixed
    // arrays and the notes length is stored in 32 bits.
    if (curve.count < 0 || curve.count > kImpCurveMaxPoints || notes.size() > std::numeric_limits<std::int32_t>::max())
        return false;
    out.write(kCurrentMagic, 4);
    WriteValue<std::int32_t>(out, kZcvVersion);
    WriteValue<std::int32_t>(out, 0);
    WriteValue<std::int32_t>(out, curve.count);
    WriteValue<std::int32_t>(out, curve.cursor);
    WriteValue<std::int32_t>(out, curve.fftSize);
    WriteValue<float>(out, curve.sampleRate);
    // The head before the points takes 28 bytes and each point 12, so 2 points and 5 bytes of
    // notes make 28 + 24 + 4 + 5 = 61 bytes.
    std::vector<float> points(static_cast<std::size_t>(curve.count) * 3);
    for (int i = 0; i < curve.count; ++i) {
        points[3 * i] = curve.frequency[i];
        points[3 * i + 1] = curve.magnitude[i];
        points[3 * i + 2] = curve.phase[i];
    }
    out.write(reinterpret_cast<const char*>(points.data()), static_cast<std::streamsize>(points.size() * sizeof(float)));
    WriteValue<std::int32_t>(out, static_cast<std::int32_t>(notes.size()));
    out.write(notes.data(), static_cast<std::streamsize>(notes.size()));
    // A failed write leaves the stream in a failed state, so one test at the end covers all the
    // writes above.
    return static_cast<bool>(out);
}

// The fixed arrays take as many values as frequency holds. ReadCountAndPoints gives all three
// vectors one length within kImpCurveMaxPoints, and any other source of a record must do so too.
void ApplyZcvContents(const ZcvContents& contents, CImpCurve& curve) {
    const int count = static_cast<int>(contents.frequency.size());
    curve.count = count;
    curve.cursor = contents.cursor;
    curve.fftSize = contents.fftSize;
    curve.sampleRate = contents.sampleRate;
    std::copy_n(contents.frequency.data(), count, curve.frequency);
    std::copy_n(contents.magnitude.data(), count, curve.magnitude);
    std::copy_n(contents.phase.data(), count, curve.phase);
}

bool ReadZcvCurve(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes,
                  std::vector<float>& phases) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowMessage("Can't open: " + path + "!");
        return false;
    }
    ZcvContents contents;
    // The curve's count is bounded like the document's: a count from a damaged file must
    // not size the callers' arrays.
    if (ReadZcvContents(in, contents, false) != ZcvReadResult::Ok || contents.layout != ZcvLayout::Current) {
        ShowMessage("This is not proper ZCV file");
        return false;
    }
    frequencies.insert(frequencies.end(), contents.frequency.begin(), contents.frequency.end());
    magnitudes.insert(magnitudes.end(), contents.magnitude.begin(), contents.magnitude.end());
    phases.insert(phases.end(), contents.phase.begin(), contents.phase.end());
    return true;
}
