// steppedsine/VoltageSweepFiles.h — the binary files of the sweep records: .vdx (distortion
// and displacement), .vsd (distortion against level), .vsl (linearity) and .spm
// (distortion-limited level). Little-endian int32 and float32 fields, then the arrays of the
// stored counts. Each reader works on a copy of the record and hands it over only when the
// whole file was sound, so a refused file leaves the record as it was.
#pragma once

#include "steppedsine/VoltageSweepRecords.h"

#include <string>
#include <string_view>

enum class SweepReadResult {
    Ok,
    BadSignature,
    NewerVersion,  // .vdx above version 256
    WrongVersion,  // the other three: anything but 256
    Damaged,       // a count outside 0..201 or out of order, a value that is not finite, a short file
};

inline constexpr std::int32_t kSweepFileVersion = 256;

// The message shown for a refusal; empty for Ok.
std::string SweepRefusalText(SweepReadResult result);

// The whole file of a record. Fields a file does not hold (name, overlay flags, planned
// count, and in .vdx the arrays its flags leave out) keep their values when read. A stored
// cursor outside the points is brought to the nearest point.
std::string VdxBytes(const DisplacementData& record);
SweepReadResult ReadVdxBytes(std::string_view bytes, DisplacementData& record);
std::string VsdBytes(const DistortionTarviData& record);
SweepReadResult ReadVsdBytes(std::string_view bytes, DistortionTarviData& record);
std::string VslBytes(const LinearityTarviData& record);
SweepReadResult ReadVslBytes(std::string_view bytes, LinearityTarviData& record);
std::string SpmBytes(const SplDistLimitData& record);
SweepReadResult ReadSpmBytes(std::string_view bytes, SplDistLimitData& record);
