// steppedsine/VoltageSweepFiles.cpp — reading and writing .vdx, .vsd, .vsl and .spm files.
#include "steppedsine/VoltageSweepFiles.h"

#include "core/ByteFields.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// Turns the four sweep records into binary file images and back, and wraps both directions in the
// records' read and write methods. An image starts with four signature bytes and a version, then
// come the scalar fields and the arrays, whose lengths are given by the counts stored before them.
// A reader fills a copy, checks it and assigns it to the record at the end; a refusal becomes a
// message text. A writer and its reader must handle the same fields in the same order, since
// nothing in the bytes marks where a field begins.
constexpr char kVdxMagic[4] = {'V', 'D', 'X', '\0'};
constexpr char kVsdMagic[4] = {'V', 'S', 'D', '\0'};
constexpr char kVslMagic[4] = {'V', 'S', 'L', '\0'};
constexpr char kSpmMagic[4] = {'M', 'S', 'P', '\0'};

// The floats go out as they lie in memory, so their byte order is the host's. A count of zero or
// below adds nothing, which also keeps a negative n from turning into a huge size_t.
void PutArray(std::string& bytes, const float* values, int n) {
    if (n > 0)
        bytes.append(reinterpret_cast<const char*>(values), sizeof(float) * static_cast<std::size_t>(n));
}

// A NaN or an infinity refuses the array just as missing bytes do, but the target may already be
// overwritten by then, so callers pass a working copy. n must have passed CountFits: the cast
// would turn -1 into an enormous length.
bool ReadFinite(ByteReader& in, float* values, int n) {
    if (!in.ReadArray(values, static_cast<std::size_t>(n)))
        return false;
    return std::all_of(values, values + n, [](float v) { return std::isfinite(v); });
}

bool ReadFinite(ByteReader& in, float* value) { return in.Read(value) && std::isfinite(*value); }

bool CountFits(std::int32_t n) { return n >= 0 && n <= kSweepMaxPoints; }

// With 40 points a stored cursor of 250 becomes 39 and -3 becomes 0. An empty record is handled
// apart because std::clamp must not get an upper bound of -1 below its lower bound of 0.
std::int32_t CursorInRange(std::int32_t cursor, std::int32_t count) {
    return count > 0 ? std::clamp(cursor, 0, count - 1) : 0;
}

// The signature and the version; `anyUpTo256` is the .vdx rule (every version up to 256,
// compared unsigned), the others take 256 only.
SweepReadResult ReadHeader(ByteReader& in, const char (&magic)[4], bool anyUpTo256) {
    char read[4];
    if (!in.ReadArray(read, 4) || !std::equal(read, read + 4, magic))
        return SweepReadResult::BadSignature;
    std::uint32_t version = 0;
    if (!in.Read(&version))
        return SweepReadResult::Damaged;
    // A stored 255 passes for .vdx and is a wrong version for the others. A negative version wraps
    // to a large unsigned number and so is refused as newer.
    if (anyUpTo256)
        return version > static_cast<std::uint32_t>(kSweepFileVersion) ? SweepReadResult::NewerVersion
                                                                        : SweepReadResult::Ok;
    return version == static_cast<std::uint32_t>(kSweepFileVersion) ? SweepReadResult::Ok
                                                                    : SweepReadResult::WrongVersion;
}

std::string Header(const char (&magic)[4]) {
    // The length is given because the fourth signature byte is a zero, at which a plain C-string
    // constructor would stop.
    std::string bytes(magic, 4);
    PutField(bytes, kSweepFileVersion);
    return bytes;
}

bool FileBytes(const std::string& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Reads a whole file into `record` through its byte reader, with the messages of a refusal.
template <typename Record, typename Reader>
bool ReadRecordFile(const std::string& file, Record& record, Reader readBytes) {
    std::string bytes;
    if (!FileBytes(file, bytes)) {
        ShowMessage("Can't create the file");
        return false;
    }
    const SweepReadResult result = readBytes(bytes, record);
    if (result != SweepReadResult::Ok) {
        ShowMessage(SweepRefusalText(result));
        return false;
    }
    // The path is set after the reader has succeeded, so a refused file changes neither the data
    // nor the path.
    record.path = file;
    return true;
}

// An empty record is not written, and no file is made for it.
template <typename Record>
bool WriteRecordFile(const std::string& file, Record& record, const std::string& bytes) {
    // This test stands before the stream is opened, since opening with trunc would already empty
    // an existing file.
    if (record.count <= 0)
        return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush brings out write errors still hidden in the buffer, so that the path below changes
    // only for bytes the stream has accepted.
    if (!out || !out.flush()) {
        ShowMessage("Can't create the file");
        return false;
    }
    record.path = file;
    return true;
}

}  // namespace

std::string SweepRefusalText(SweepReadResult result) {
    switch (result) {
    case SweepReadResult::BadSignature:
        return "Bad file signature";
    case SweepReadResult::NewerVersion:
        return "File version newer than current program accept!";
    case SweepReadResult::WrongVersion:
        return "Wrong file version";
    case SweepReadResult::Damaged:
        return "The file is damaged or incomplete and cannot be read";
    case SweepReadResult::Ok:
        break;
    }
    return {};
}

// ReadVdxBytes must mirror this order. The 8 header bytes and ten 4-byte fields make 48; with 20
// points, 20 second and 18 third harmonics and both flags set, 138 floats follow, so the file has
// 600 bytes.
std::string VdxBytes(const DisplacementData& r) {
    std::string bytes = Header(kVdxMagic);
    PutField(bytes, r.count);
    PutField(bytes, r.d2Count);
    PutField(bytes, r.d3Count);
    PutField(bytes, r.reserved);
    PutField(bytes, r.f1);
    PutField(bytes, r.f2);
    PutField(bytes, r.displacementMeasured);
    PutField(bytes, r.imdMeasured);
    PutField(bytes, r.cursor);
    // A filler that the reader takes in and drops; leaving it out would shift the arrays by four
    // bytes.
    PutField(bytes, std::int32_t{0});
    PutArray(bytes, r.voltage, r.count);
    PutArray(bytes, r.thd, r.count);
    PutArray(bytes, r.d2, r.d2Count);
    PutArray(bytes, r.d3, r.d3Count);
    // The flags written above tell the reader whether these arrays are there, so both sides must
    // test them alike: nonzero means present.
    if (r.imdMeasured != 0) {
        PutArray(bytes, r.md2, r.count);
        PutArray(bytes, r.md3, r.count);
    }
    if (r.displacementMeasured != 0)
        PutArray(bytes, r.displacement, r.count);
    return bytes;
}

SweepReadResult ReadVdxBytes(std::string_view bytes, DisplacementData& record) {
    ByteReader in(bytes);
    const SweepReadResult header = ReadHeader(in, kVdxMagic, true);
    if (header != SweepReadResult::Ok)
        return header;
    // Starting from the old record also keeps the array elements beyond the new counts.
    DisplacementData r = record;
    std::int32_t unused = 0;
    if (!in.Read(&r.count) || !in.Read(&r.d2Count) || !in.Read(&r.d3Count) || !ReadFinite(in, &r.reserved) ||
        !ReadFinite(in, &r.f1) || !ReadFinite(in, &r.f2) || !in.Read(&r.displacementMeasured) ||
        !in.Read(&r.imdMeasured) || !in.Read(&r.cursor) || !in.Read(&unused))
        return SweepReadResult::Damaged;
    // The 3rd harmonic lies above the 2nd and both are measured only at existing points.
    if (!CountFits(r.count) || !CountFits(r.d2Count) || !CountFits(r.d3Count) || r.d2Count > r.count ||
        r.d3Count > r.d2Count)
        return SweepReadResult::Damaged;
    // The counts were checked above, so these reads stay within the 201 elements. Counts of 20, 20
    // and 18 get here; 18, 20 and 18 do not.
    bool ok = ReadFinite(in, r.voltage, r.count) && ReadFinite(in, r.thd, r.count) &&
              ReadFinite(in, r.d2, r.d2Count) && ReadFinite(in, r.d3, r.d3Count);
    if (ok && r.imdMeasured != 0)
        ok = ReadFinite(in, r.md2, r.count) && ReadFinite(in, r.md3, r.count);
    if (ok && r.displacementMeasured != 0)
        ok = ReadFinite(in, r.displacement, r.count);
    if (!ok)
        return SweepReadResult::Damaged;
    r.cursor = CursorInRange(r.cursor, r.count);
    record = std::move(r);
    return SweepReadResult::Ok;
}

std::string VsdBytes(const DistortionTarviData& r) {
    std::string bytes = Header(kVsdMagic);
    PutField(bytes, r.mode);
    PutField(bytes, r.count);
    PutField(bytes, r.f0);
    PutField(bytes, r.f1);
    PutField(bytes, r.f2);
    PutField(bytes, r.reserved);
    PutField(bytes, r.cursor);
    PutField(bytes, std::int32_t{0});
    // The three arrays share one count: 40 bytes of header and fields, then 12 per point, so 10
    // points make 160 bytes.
    PutArray(bytes, r.setVoltage, r.count);
    PutArray(bytes, r.measuredVoltage, r.count);
    PutArray(bytes, r.distortion, r.count);
    return bytes;
}

SweepReadResult ReadVsdBytes(std::string_view bytes, DistortionTarviData& record) {
    ByteReader in(bytes);
    const SweepReadResult header = ReadHeader(in, kVsdMagic, false);
    if (header != SweepReadResult::Ok)
        return header;
    DistortionTarviData r = record;
    std::int32_t unused = 0;
    if (!in.Read(&r.mode) || !in.Read(&r.count) || !ReadFinite(in, &r.f0) || !ReadFinite(in, &r.f1) ||
        !ReadFinite(in, &r.f2) || !ReadFinite(in, &r.reserved) || !in.Read(&r.cursor) || !in.Read(&unused))
        return SweepReadResult::Damaged;
    // CountFits must stay first in the chain: it keeps the array reads from running with a count
    // the arrays cannot hold.
    if (!CountFits(r.count) || !ReadFinite(in, r.setVoltage, r.count) ||
        !ReadFinite(in, r.measuredVoltage, r.count) || !ReadFinite(in, r.distortion, r.count))
        return SweepReadResult::Damaged;
    r.cursor = CursorInRange(r.cursor, r.count);
    record = std::move(r);
    return SweepReadResult::Ok;
}

std::string VslBytes(const LinearityTarviData& r) {
    std::string bytes = Header(kVslMagic);
    PutField(bytes, r.count);
    PutField(bytes, r.frequency);
    PutField(bytes, r.cursor);
    PutField(bytes, std::int32_t{0});
    // Excitation goes before response, the reverse of the order in the struct, and ReadVslBytes
    // relies on it.
    PutArray(bytes, r.excitation, r.count);
    PutArray(bytes, r.response, r.count);
    return bytes;
}

SweepReadResult ReadVslBytes(std::string_view bytes, LinearityTarviData& record) {
    ByteReader in(bytes);
    const SweepReadResult header = ReadHeader(in, kVslMagic, false);
    if (header != SweepReadResult::Ok)
        return header;
    LinearityTarviData r = record;
    std::int32_t unused = 0;
    if (!in.Read(&r.count) || !ReadFinite(in, &r.frequency) || !in.Read(&r.cursor) || !in.Read(&unused))
        return SweepReadResult::Damaged;
    if (!CountFits(r.count) || !ReadFinite(in, r.excitation, r.count) || !ReadFinite(in, r.response, r.count))
        return SweepReadResult::Damaged;
    r.cursor = CursorInRange(r.cursor, r.count);
    record = std::move(r);
    return SweepReadResult::Ok;
}

std::string SpmBytes(const SplDistLimitData& r) {
    std::string bytes = Header(kSpmMagic);
    PutField(bytes, r.count);
    PutField(bytes, r.cursor);
    PutField(bytes, r.thdLimit);
    PutField(bytes, r.levelStep);
    PutField(bytes, r.excitationMeasured);
    PutArray(bytes, r.frequency, r.count);
    PutArray(bytes, r.level, r.count);
    // THD precedes excitation in the file, although the struct has them the other way round.
    PutArray(bytes, r.thd, r.count);
    PutArray(bytes, r.excitation, r.count);
    return bytes;
}

SweepReadResult ReadSpmBytes(std::string_view bytes, SplDistLimitData& record) {
    ByteReader in(bytes);
    const SweepReadResult header = ReadHeader(in, kSpmMagic, false);
    if (header != SweepReadResult::Ok)
        return header;
    // plannedCount survives from the old record, so the limit StorePoint applies after loading is
    // still the one set before.
    SplDistLimitData r = record;
    if (!in.Read(&r.count) || !in.Read(&r.cursor) || !ReadFinite(in, &r.thdLimit) || !ReadFinite(in, &r.levelStep) ||
        !in.Read(&r.excitationMeasured))
        return SweepReadResult::Damaged;
    if (!CountFits(r.count) || !ReadFinite(in, r.frequency, r.count) || !ReadFinite(in, r.level, r.count) ||
        !ReadFinite(in, r.thd, r.count) || !ReadFinite(in, r.excitation, r.count))
        return SweepReadResult::Damaged;
    r.cursor = CursorInRange(r.cursor, r.count);
    record = std::move(r);
    return SweepReadResult::Ok;
}

// The bytes are built before WriteRecordFile looks at the count; for an empty record PutArray adds
// nothing and the result is dropped.
bool DisplacementData::WriteVdx(const std::string& file) { return WriteRecordFile(file, *this, VdxBytes(*this)); }
bool DisplacementData::ReadVdx(const std::string& file) { return ReadRecordFile(file, *this, ReadVdxBytes); }
bool DistortionTarviData::WriteVsd(const std::string& file) { return WriteRecordFile(file, *this, VsdBytes(*this)); }
bool DistortionTarviData::ReadVsd(const std::string& file) { return ReadRecordFile(file, *this, ReadVsdBytes); }
bool LinearityTarviData::WriteVsl(const std::string& file) { return WriteRecordFile(file, *this, VslBytes(*this)); }
bool LinearityTarviData::ReadVsl(const std::string& file) { return ReadRecordFile(file, *this, ReadVslBytes); }
bool SplDistLimitData::WriteSpm(const std::string& file) { return WriteRecordFile(file, *this, SpmBytes(*this)); }
bool SplDistLimitData::ReadSpm(const std::string& file) { return ReadRecordFile(file, *this, ReadSpmBytes); }
