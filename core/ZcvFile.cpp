// core/ZcvFile.cpp — the .zcv codec.
#include "core/ZcvFile.h"

#include "core/LevelLimits.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>

namespace {

constexpr char kCurrentMagic[4] = {'Z', 'C', 'V', '\0'};
constexpr char kOldMagic[4] = {'D', 'U', 'N', 'X'};
constexpr std::int32_t kZcvVersion = 257;

bool ReadExactly(std::istream& in, void* destination, std::size_t bytes) {
    in.read(static_cast<char*>(destination), static_cast<std::streamsize>(bytes));
    return static_cast<std::size_t>(in.gcount()) == bytes;
}

template <typename T>
bool ReadValue(std::istream& in, T& value) {
    return ReadExactly(in, &value, sizeof value);
}

template <typename T>
void WriteValue(std::ostream& out, T value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// The head after the magic of both layouts: count, cursor, FFT size, rate, then the points.
ZcvReadResult ReadCountAndPoints(std::istream& in, ZcvContents& contents) {
    std::int32_t count = 0, cursor = 0, fftSize = 0;
    float rate = 0;
    if (!ReadValue(in, count) || count < 0 || count > kZcvMaxPoints)
        return ZcvReadResult::NotProper;
    if (!ReadValue(in, cursor) || !ReadValue(in, fftSize) || !ReadValue(in, rate))
        return ZcvReadResult::NotProper;
    std::vector<float> points(static_cast<std::size_t>(count) * 3);
    if (!ReadExactly(in, points.data(), points.size() * sizeof(float)))
        return ZcvReadResult::NotProper;
    contents.frequency.resize(count);
    contents.magnitude.resize(count);
    contents.phase.resize(count);
    for (int i = 0; i < count; ++i) {
        contents.frequency[i] = points[3 * i];
        contents.magnitude[i] = points[3 * i + 1];
        contents.phase[i] = points[3 * i + 2];
    }
    // Every axis and readout divides by or takes the logarithm of these, and the cursor
    // search takes the frequencies in order. The FFT size and the rate are only carried along
    // and written back, but every writer stores those of a real measurement: other values
    // mark a damaged file.
    if (!AllUsableFrequencies(contents.frequency.data(), count) ||
        !FrequenciesNeverFall(contents.frequency.data(), count) ||
        !AllValuesPass(contents.magnitude.data(), count, UsableImpedance) ||
        !AllUsablePhases(contents.phase.data(), count) || fftSize <= 0 || !UsableSampleRate(rate))
        return ZcvReadResult::NotProper;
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
        const std::size_t piece = std::min(left, sizeof chunk);
        if (!ReadExactly(in, chunk, piece))
            return ZcvReadResult::NotProper;
        notes.append(chunk, piece);
        left -= piece;
    }
    return ZcvReadResult::Ok;
}

}  // namespace

ZcvReadResult ReadZcvContents(std::istream& in, ZcvContents& result) {
    char magic[4];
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
    if (contents.layout == ZcvLayout::Current)
        if (const ZcvReadResult r = ReadNotes(in, contents.notes); r != ZcvReadResult::Ok)
            return r;
    result = std::move(contents);
    return ZcvReadResult::Ok;
}

bool WriteZcvFile(std::ostream& out, const ZcvContents& contents) {
    const std::size_t count = contents.frequency.size();
    if (count > static_cast<std::size_t>(kZcvMaxPoints) || contents.magnitude.size() != count ||
        contents.phase.size() != count || contents.notes.size() > std::numeric_limits<std::int32_t>::max())
        return false;
    out.write(kCurrentMagic, 4);
    WriteValue<std::int32_t>(out, kZcvVersion);
    WriteValue<std::int32_t>(out, 0);
    WriteValue<std::int32_t>(out, static_cast<std::int32_t>(count));
    WriteValue<std::int32_t>(out, contents.cursor);
    WriteValue<std::int32_t>(out, contents.fftSize);
    WriteValue<float>(out, contents.sampleRate);
    std::vector<float> points(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        points[3 * i] = contents.frequency[i];
        points[3 * i + 1] = contents.magnitude[i];
        points[3 * i + 2] = contents.phase[i];
    }
    out.write(reinterpret_cast<const char*>(points.data()), static_cast<std::streamsize>(points.size() * sizeof(float)));
    WriteValue<std::int32_t>(out, static_cast<std::int32_t>(contents.notes.size()));
    out.write(contents.notes.data(), static_cast<std::streamsize>(contents.notes.size()));
    return static_cast<bool>(out);
}

bool ReadZcvCurveFile(const std::string& path, const std::string& cannotOpen, const std::string& refused,
                      ZcvContents& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowMessage(cannotOpen);
        return false;
    }
    // An old-layout file is the impedance program's own business; a curve without points
    // is nothing to draw or to compare with.
    ZcvContents read;
    if (ReadZcvContents(in, read) != ZcvReadResult::Ok || read.layout != ZcvLayout::Current ||
        read.frequency.empty()) {
        ShowMessage(refused);
        return false;
    }
    contents = std::move(read);
    return true;
}
