// spl/ThirdOctSplData.cpp — the third-octave SPL record and its `.oc3` file: a 16-byte
// little-endian header, band centres and levels, time constant before wideband level, the
// weighting, the loudness with its field and its 240 specific values, and the note.
#include "spl/ThirdOctSplData.h"

#include "core/LevelLimits.h"
#include "platform/UserMessages.h"
#include "spl/RecordBytes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Holds one third-octave meter result, computes its loudness and moves it to and from its file.
// Saving builds the byte string first and then writes it in one go; loading reads the file into
// memory, checks it and fills a copy that replaces the record once it passes. ThirdOctSplFileBytes
// and ReadRecord must list the fields in the same order and widths, with kBodyBytes as the sum of
// those between header and note.
constexpr char kSignature[4] = {'O', 'C', '3', '\0'};
constexpr std::uint32_t kVersion = 256;
constexpr std::size_t kHeaderBytes = 16;
// With 30 bands of two doubles and 240 specific values this is 480 + 32 + 1920 = 2432 bytes, so a
// file without a note has 2448.
constexpr std::size_t kBodyBytes = 16 * kThirdOctBands + 8 + 8 + 4 + 8 + 4 + 8 * kSpecificLoudnessValues;
constexpr std::int32_t kLongestNote = 1 << 20;  // typed into a dialog; beyond this is damage

bool Refuse(const char* text) {
    ShowMessage(text);
    return false;
}

bool ReadRecord(const std::string& bytes, CThirdOctSplData* into) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kSignature, 4) != 0)
        return Refuse("Bad .oc3 file signature");
    if (bytes.size() < 8) return Refuse("Unexpected end of .oc3 file");
    std::size_t at = 4;
    // Versions up to 256 are read with this one layout.
    if (TakeField<std::uint32_t>(bytes, at) > kVersion) return Refuse("Wrong .oc3 file version");
    if (bytes.size() < kHeaderBytes) return Refuse("Unexpected end of .oc3 file");
    const std::int32_t bandCount = TakeField<std::int32_t>(bytes, at);
    const std::int32_t noteLength = TakeField<std::int32_t>(bytes, at);
    // A negative length has to be turned away before the cast below: -1 would wrap the sum to 2447
    // and let a file one byte short through.
    if (bandCount != kThirdOctBands || noteLength < 0 || noteLength > kLongestNote)
        return Refuse("Bad .oc3 file data");
    if (bytes.size() < kHeaderBytes + kBodyBytes + std::size_t(noteLength))
        return Refuse("Unexpected end of .oc3 file");
    // Starts from the present record to keep what the file doesn't hold, such as name and
    // colorIndex; *into stays untouched until the checks pass.
    CThirdOctSplData r = *into;
    for (double& f : r.bandFreq) f = TakeField<double>(bytes, at);
    for (double& l : r.bandLevel) l = TakeField<double>(bytes, at);
    r.timeConstant = TakeField<double>(bytes, at);
    r.widebandLevel = TakeField<double>(bytes, at);
    r.weightLetter = TakeField<std::int32_t>(bytes, at);
    r.loudness = TakeField<double>(bytes, at);
    r.diffuseField = TakeField<std::int32_t>(bytes, at);
    for (double& n : r.specificLoudness) n = TakeField<double>(bytes, at);
    r.note = bytes.substr(at, std::size_t(noteLength));
    bool usable = r.weightLetter == 'A' || r.weightLetter == 'C' || r.weightLetter == 'Z';
    usable = usable && std::isfinite(r.timeConstant) && r.timeConstant > 0 && UsableMeterLevel(r.widebandLevel);
    usable = usable && UsableLoudness(r.loudness);
    for (int i = 0; i < kThirdOctBands; ++i)
        usable = usable && UsableFrequency(r.bandFreq[i]) && UsableMeterLevel(r.bandLevel[i]);
    for (double n : r.specificLoudness) usable = usable && UsableSpecificLoudness(n);
    if (!usable) return Refuse("Bad .oc3 file data");
    *into = std::move(r);
    return true;
}

}  // namespace

CThirdOctSplData::CThirdOctSplData() { std::memcpy(bandFreq, kThirdOctCentres, sizeof bandFreq); }

void CThirdOctSplData::UpdateLoudness(int diffuse) {
    diffuseField = diffuse;
    // Starts at the second band, 25 Hz. ComputeLoudness has to come before the copy, which takes
    // the specific values it left in the loudness tables.
    loudness = ComputeLoudness(bandLevel + 1, diffuse);
    std::memcpy(specificLoudness, GetSpecificLoudness(), sizeof specificLoudness);
}

std::string ThirdOctSplFileBytes(const CThirdOctSplData& r) {
    std::string bytes(kSignature, 4);
    PutField(bytes, kVersion);
    PutField(bytes, std::int32_t(kThirdOctBands));
    PutField(bytes, std::int32_t(r.note.size()));
    for (double f : r.bandFreq) PutField(bytes, f);
    for (double l : r.bandLevel) PutField(bytes, l);
    PutField(bytes, r.timeConstant);
    PutField(bytes, r.widebandLevel);
    PutField(bytes, std::int32_t(r.weightLetter));
    PutField(bytes, r.loudness);
    PutField(bytes, std::int32_t(r.diffuseField));
    for (double n : r.specificLoudness) PutField(bytes, n);
    return bytes + r.note;
}

bool CThirdOctSplData::Save(const std::string& file) {
    const std::string bytes = ThirdOctSplFileBytes(*this);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return Refuse("Can't create the file");
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // The stream buffers, so a full disk may show up no earlier than the flush; path changes after
    // that succeeds.
    if (!out.flush()) return Refuse("Can't create the file");
    path = file;
    return true;
}

bool CThirdOctSplData::Load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Refuse("Can't open the file");
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A refused file leaves path and shown as they were, too.
    if (!ReadRecord(bytes, this)) return false;
    path = file;
    shown = 1;
    return true;
}

COverlaySet<CThirdOctSplData>& GetThirdOctSplOverlays() {
    // Constructed on the first call and shared by later callers for the life of the process.
    static COverlaySet<CThirdOctSplData> overlays;
    return overlays;
}
