// steppedsine/HswFile.cpp — .hsw reading of every version and writing of the current one.
#include "steppedsine/HswFile.h"

#include "core/ByteFields.h"
#include "core/LevelLimits.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <iterator>
#include <ostream>

namespace {

constexpr char kMagic[4] = {'H', 'S', 'W', '\0'};

// Each harmonic array a version stores, after d2 and d3, besides thd.
bool StoresD4(std::int32_t version) { return version >= 259; }
bool StoresD5AndD6(std::int32_t version) { return version >= 260; }

bool CountInRange(std::int32_t n) { return n >= 0 && n <= kTarviMaxPoints; }

HswReadResult ReadRecord(ByteReader& in, std::int32_t version, TarviData& r) {
    if (!in.Read(&r.count) || !in.Read(&r.nD2) || !in.Read(&r.nD3))
        return HswReadResult::Damaged;
    r.nD4 = r.nD5 = r.nD6plus = 0;
    if (StoresD4(version) && !in.Read(&r.nD4))
        return HswReadResult::Damaged;
    if (StoresD5AndD6(version) && (!in.Read(&r.nD5) || !in.Read(&r.nD6plus)))
        return HswReadResult::Damaged;
    // The arrays hold 1024 values and the record at most 1023 points; a harmonic is
    // measured only at a point that exists.
    if (!CountInRange(r.count))
        return HswReadResult::Damaged;
    for (int h = 0; h < 5; ++h)
        if (!CountInRange(r.HarmonicCount(h)) || r.HarmonicCount(h) > r.count)
            return HswReadResult::Damaged;
    if (!in.Read(&r.numChannels) || !in.Read(&r.resolution) || !in.Read(&r.smoothing) || !in.Read(&r.cursor) ||
        !in.Read(&r.micPosition) || !in.Read(&r.micSensitivity))
        return HswReadResult::Damaged;
    r.frCompState = -1;
    if (version >= 261 && !in.Read(&r.frCompState))
        return HswReadResult::Damaged;
    // The sensitivity's logarithm offsets every level when the record is in pascals, and the
    // file information shows it whenever a microphone was used. The step is 1/resolution
    // octave and sizes the smoothing window; smoothing is 1/k octave, k 1..3, or none.
    const bool micUsed = r.micPosition == 1 || r.micPosition == 2;
    if (!std::isfinite(r.micSensitivity) || (micUsed && !UsableSensitivity(r.micSensitivity)))
        return HswReadResult::Damaged;
    if (r.resolution < 1 || r.resolution > kHswMaxResolution || r.smoothing < 0 || r.smoothing > 3)
        return HswReadResult::Damaged;

    bool ok = in.ReadArray(r.frequency, r.count) && in.ReadArray(r.magnitude, r.count) &&
              in.ReadArray(r.phase, r.count) && in.ReadArray(r.d2, r.nD2) && in.ReadArray(r.d3, r.nD3);
    if (ok && StoresD4(version))
        ok = in.ReadArray(r.d4, r.nD4);
    if (ok && StoresD5AndD6(version))
        ok = in.ReadArray(r.d5, r.nD5) && in.ReadArray(r.d6plus, r.nD6plus);
    // Version 256 has no THD: it is rebuilt from the 2nd and 3rd harmonics. (Below 256
    // the layout is 256's, and THD is neither read nor rebuilt.)
    if (ok && version >= 257)
        ok = in.ReadArray(r.thd, r.nD2);
    if (!ok)
        return HswReadResult::Damaged;
    if (version == 256)
        for (int i = 0; i < r.nD2; ++i) {
            double p = std::pow(10.0, r.d2[i] / 10.0);
            if (i < r.nD3)
                p += std::pow(10.0, r.d3[i] / 10.0);
            r.thd[i] = static_cast<float>(10 * std::log10(p));
        }
    // The levels go through powers of ten into the distortion percentages and the exports:
    // one beyond any measurement's range comes out of them as "inf".
    // The graph's logarithmic axis and the cursor search need usable frequencies that do not
    // fall (equal neighbours pass, as in every curve file).
    if (!AllUsableFrequencies(r.frequency, r.count) || !FrequenciesNeverFall(r.frequency, r.count) ||
        !AllUsableLevels(r.magnitude, r.count) || !AllUsablePhases(r.phase, r.count) || !AllUsableLevels(r.thd, r.nD2))
        return HswReadResult::Damaged;
    for (int h = 0; h < 5; ++h)
        if (!AllUsableLevels(r.Harmonic(h), r.HarmonicCount(h)))
            return HswReadResult::Damaged;
    // A cursor outside the points (a damaged or foreign file) goes to the nearest one.
    r.cursor = r.count > 0 ? std::clamp(r.cursor, 0, r.count - 1) : 0;
    return HswReadResult::Ok;
}

}  // namespace

HswReadResult ReadHswContents(std::istream& stream, HswContents& contents, bool withInfo) {
    const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    ByteReader in(bytes);
    char magic[4];
    std::int32_t version = 0;
    if (!in.ReadArray(magic, 4) || !std::equal(magic, magic + 4, kMagic))
        return HswReadResult::NotHsw;
    if (!in.Read(&version))
        return HswReadResult::Damaged;
    if (version > kHswVersion)
        return HswReadResult::Newer;
    HswContents read;
    const HswReadResult result = ReadRecord(in, version, read.record);
    if (result != HswReadResult::Ok)
        return result;
    if (withInfo && version >= 258) {
        std::int32_t length = 0;
        if (!in.Read(&length) || length < 0 || static_cast<std::size_t>(length) > in.Left())
            return HswReadResult::Damaged;
        read.info = in.ReadText(static_cast<std::size_t>(length));
    }
    contents = std::move(read);
    return HswReadResult::Ok;
}

std::string HswRefusalText(HswReadResult result) {
    switch (result) {
    case HswReadResult::NotHsw:
        return "This is not valid .hsw file";
    case HswReadResult::Newer:
        return "Can't read this .hsw file\nIt was made with newer TARVI version!";
    case HswReadResult::Damaged:
        return "This .hsw file is damaged or incomplete and cannot be read";
    case HswReadResult::Ok:
        break;
    }
    return {};
}

bool WriteHswFile(std::ostream& out, const TarviData& r, const std::string& info) {
    std::string bytes(kMagic, 4);
    PutField(bytes, kHswVersion);
    for (std::int32_t v : {r.count, r.nD2, r.nD3, r.nD4, r.nD5, r.nD6plus, r.numChannels, r.resolution, r.smoothing,
                           r.cursor, r.micPosition})
        PutField(bytes, v);
    PutField(bytes, r.micSensitivity);
    PutField(bytes, r.frCompState);
    auto putArray = [&bytes](const float* values, int n) {
        if (n > 0)
            bytes.append(reinterpret_cast<const char*>(values), sizeof(float) * static_cast<std::size_t>(n));
    };
    putArray(r.frequency, r.count);
    putArray(r.magnitude, r.count);
    putArray(r.phase, r.count);
    putArray(r.d2, r.nD2);
    putArray(r.d3, r.nD3);
    putArray(r.d4, r.nD4);
    putArray(r.d5, r.nD5);
    putArray(r.d6plus, r.nD6plus);
    putArray(r.thd, r.nD2);
    PutField(bytes, static_cast<std::int32_t>(info.size()));
    bytes += info;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
