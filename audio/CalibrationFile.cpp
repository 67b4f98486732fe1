// audio/CalibrationFile.cpp — reading and writing ".cal" calibration records.
#include "audio/CalibrationFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>

namespace {

// Shifts, not a memory copy, fix the byte order whatever the machine's own: 256 goes out as the
// bytes 0, 1, 0, 0.
void PutU32(unsigned char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t GetU32(const unsigned char* at) {
    std::uint32_t v = 0;
    // Runs from the last byte down, so that at[0], shifted by nothing afterwards, ends as the
    // lowest byte and undoes PutU32.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | at[i];
    return v;
}

void PutFloat(unsigned char* at, float f) {
    std::uint32_t bits;
    // Copies the bit pattern. A cast to an integer would convert the value and lose its fraction,
    // and reading the float through an integer pointer would break the aliasing rules.
    std::memcpy(&bits, &f, 4);
    PutU32(at, bits);
}

float GetFloat(const unsigned char* at) {
    const std::uint32_t bits = GetU32(at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

struct ValueRange {
    // A pointer to member lets one table serve both the lookup by field and the check of a whole
    // record.
    float CalibrationRecord::*value;
    CalibrationRange range;
};

// A float added to the record needs a row here: without one CalibrationInRange passes it unchecked
// and CalibrationRangeOf finds no range for it.
constexpr ValueRange kValueRanges[] = {
    {&CalibrationRecord::LineInFSmV, kInputFullScaleRange},
    {&CalibrationRecord::LineOutFSmV, kOutputFullScaleRange},
    {&CalibrationRecord::LRdiffdB, kChannelDifferenceRange},
    {&CalibrationRecord::ExtLeftGain, kExternalGainRange},
    {&CalibrationRecord::ExtRightGain, kExternalGainRange},
    {&CalibrationRecord::PowerAmpGain, kPowerAmpGainRange},
    {&CalibrationRecord::MicSens, kMicSensitivityRange},
};

}  // namespace

CalibrationRange CalibrationRangeOf(float CalibrationRecord::*value) {
    for (const ValueRange& v : kValueRanges)
        if (v.value == value)
            return v.range;
    // A member without a row yields this range, not an error.
    return {0, 0};
}

// Covers the floats alone and stops at the first one outside its range; ReadCalibrationRecord
// checks the two integers itself.
bool CalibrationInRange(const CalibrationRecord& record) {
    for (const ValueRange& v : kValueRanges)
        if (!v.range.Holds(record.*v.value))
            return false;
    return true;
}

std::string CalibrationFileMessage(CalibrationFileResult result) {
    switch (result) {
    case CalibrationFileResult::Ok: return {};
    case CalibrationFileResult::CannotOpen: return "Can't open the file";
    case CalibrationFileResult::NotCalibrationFile: return "This is not a calibration file!";
    case CalibrationFileResult::NewerVersion: return "Can't read newer version of .cal file!";
    case CalibrationFileResult::TooShort:
    case CalibrationFileResult::ValueOutOfRange: return "Unexpected file format.";
    }
    // Reached only by a number that is none of the enumerators.
    return {};
}

bool WriteCalibrationRecord(std::ostream& out, const CalibrationRecord& r) {
    // 4 signature bytes, 4 of version, 7 * 4 of floats and 2 * 4 of integers make 44, so every
    // byte is set before the write.
    unsigned char bytes[kCalibrationFileSize];
    std::memcpy(bytes, "PCAL", 4);
    PutU32(bytes + 4, kCalibrationFileVersion);
    // This order is the file's layout, and ReadCalibrationRecord picks the same values by fixed
    // offsets. Value i lies at 8 + 4 * i, so MicSens, with i = 6, lies at 32. A change here must
    // be made there too.
    const float values[7] = {r.LineInFSmV, r.LineOutFSmV, r.LRdiffdB, r.ExtLeftGain,
                             r.ExtRightGain, r.PowerAmpGain, r.MicSens};
    for (int i = 0; i < 7; ++i)
        PutFloat(bytes + 8 + 4 * i, values[i]);
    PutU32(bytes + 36, static_cast<std::uint32_t>(r.UseMic));
    PutU32(bytes + 40, static_cast<std::uint32_t>(r.MicChannel));
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return static_cast<bool>(out);
}

CalibrationFileResult WriteCalibrationFile(const std::string& path, const CalibrationRecord& record) {
    // Binary, since text mode on Windows would put a carriage return before a byte of value 10 and
    // shift all that follows.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return CalibrationFileResult::CannotOpen;
    if (!WriteCalibrationRecord(out, record))
        return CalibrationFileResult::CannotOpen;
    // So few bytes may still sit in the stream's buffer after a good write. Closing flushes them,
    // so a full disk may show only now, and the stream is tested again afterwards.
    out.close();
    return out ? CalibrationFileResult::Ok : CalibrationFileResult::CannotOpen;
}

CalibrationFileResult ReadCalibrationRecord(std::istream& in, CalibrationRecord* record) {
    unsigned char bytes[kCalibrationFileSize];
    // The signature and the version are judged before the length, so that a short file of
    // another kind or a newer version is named for what it is.
    in.read(reinterpret_cast<char*>(bytes), 4);
    if (in.gcount() < 4)
        return CalibrationFileResult::TooShort;
    if (std::memcmp(bytes, "PCAL", 4) != 0)
        return CalibrationFileResult::NotCalibrationFile;
    in.read(reinterpret_cast<char*>(bytes + 4), 4);
    // gcount tells how many bytes this last read gave, not the total so far.
    if (in.gcount() < 4)
        return CalibrationFileResult::TooShort;
    if (GetU32(bytes + 4) > kCalibrationFileVersion)
        return CalibrationFileResult::NewerVersion;
    in.read(reinterpret_cast<char*>(bytes + 8), kCalibrationFileSize - 8);
    // 36 bytes remain after the signature and version. Whatever follows byte 44 is not looked at.
    if (in.gcount() < kCalibrationFileSize - 8)
        return CalibrationFileResult::TooShort;

    CalibrationRecord r;
    r.LineInFSmV = GetFloat(bytes + 8);
    r.LineOutFSmV = GetFloat(bytes + 12);
    r.LRdiffdB = GetFloat(bytes + 16);
    r.ExtLeftGain = GetFloat(bytes + 20);
    r.ExtRightGain = GetFloat(bytes + 24);
    r.PowerAmpGain = GetFloat(bytes + 28);
    r.MicSens = GetFloat(bytes + 32);
    r.UseMic = static_cast<int>(GetU32(bytes + 36));
    r.MicChannel = static_cast<int>(GetU32(bytes + 40));
    // The audio devices dialog would show such a value and then refuse its own OK; the two
    // integers are a check box and a choice of "Left Ch" or "Right Ch", which show no other.
    const auto flag = [](int value) { return value == 0 || value == 1; };
    // The integers were read as unsigned and cast, so four bytes of 255 arrive as -1 and are
    // refused here.
    if (!CalibrationInRange(r) || !flag(r.UseMic) || !flag(r.MicChannel))
        return CalibrationFileResult::ValueOutOfRange;
    *record = r;
    return CalibrationFileResult::Ok;
}

CalibrationFileResult ReadCalibrationFile(const std::string& path, CalibrationRecord* record) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return CalibrationFileResult::CannotOpen;
    return ReadCalibrationRecord(in, record);
}
